/*
 * Hands the arguments after the program's name to the runner and returns its status.
 */
#include <iostream>
#include <string_view>
#include <vector>

#include "runner/runner.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  return planar16::runner::run_command_line(args, std::cin, std::cout, std::cerr);
}
