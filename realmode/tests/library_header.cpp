// Compiled with the image's flags, this must not compile: the image finds no library
// header, only the core's own.
#include <cstdint>

uint16_t word;
