// planar16_random_script SEED CALLS [--far-addresses]: a seeded random call script of all
// 52 operations (the image tests' generator) on standard output, for the DOS tests. Its
// leave_graphics lines are left out: a real BIOS's mode set clears video memory as the
// emulated PC's does not, so the planes after one would differ from the native driver's
// for that alone. So are the calls with a far address written as it is (@SSSS:OOOO),
// whose bytes are whatever the machine holds there, unless --far-addresses keeps them.
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "random_scripts.hpp"

int main(int argc, char** argv) {
  const bool far_addresses = argc == 4 && std::string_view(argv[3]) == "--far-addresses";
  if (argc != 3 && !far_addresses) {
    std::cerr << "usage: planar16_random_script SEED CALLS [--far-addresses]\n";
    return 2;
  }
  const auto seed = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
  std::istringstream script(planar16::image_test::RandomScript(seed).make(std::atoi(argv[2])));
  for (std::string line; std::getline(script, line);) {
    const bool kept = line != "leave_graphics" && (far_addresses || line.find('@') == std::string::npos);
    if (kept) std::cout << line << '\n';
  }
  return std::cout.flush() ? 0 : 1;
}
