#pragma once
// What the real-mode image keeps and uses of its memory, read from its own records.
#include <cstdint>

#include "planar16/pc/memory.hpp"

namespace planar16::image_test {

// How much of its stack the image has used so far, from the record at the data
// segment's start and the paint the first handshake leaves on the stack, and what it
// keeps: its static data (constant, initialised and .bss, below the stack) and its code.
struct DataUse {
  uint16_t stack_used = 0, stack_bytes = 0;
  uint16_t static_bytes = 0;
  uint32_t code_bytes = 0;
  uint16_t resident_paragraphs = 0;
};
DataUse data_use(const pc::Memory& memory, uint16_t code_segment);

}  // namespace planar16::image_test
