// planar16_random_script SEED CALLS: a seeded random call script of all 52 operations
// (the image tests' generator) on standard output, for the DOS tests. Its
// leave_graphics lines are left out: a real BIOS's mode set clears video memory as the
// emulated PC's does not, so the planes after one would differ for that alone.
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "random_scripts.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: planar16_random_script SEED CALLS\n";
    return 2;
  }
  const auto seed = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
  std::istringstream script(planar16::image_test::RandomScript(seed).make(std::atoi(argv[2])));
  for (std::string line; std::getline(script, line);) {
    if (line != "leave_graphics") std::cout << line << '\n';
  }
  return std::cout.flush() ? 0 : 1;
}
