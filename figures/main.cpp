// planar16_doc_figures SOURCE_DIR IMAGE ELF [--capture IMAGE ELF] [--check]: measures the
// figures that README.md and docs/ show (the image's sizes and stack, its instructions
// per call, and with --capture what the capturing image keeps beside it) and writes
// them into their marked regions, or with --check says which regions are out of date.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "measured.hpp"
#include "planar16/figures/regions.hpp"

int main(int argc, char** argv) {
  using namespace planar16::figures;
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool check = !args.empty() && args.back() == "--check";
  if (check) args.pop_back();
  std::optional<ImageFiles> capture;
  if (args.size() == 6 && args[3] == "--capture") capture = ImageFiles{args[4], args[5]};
  if (args.size() != 3 && !capture) {
    std::cerr << "usage: planar16_doc_figures SOURCE_DIR IMAGE ELF [--capture IMAGE ELF] [--check]\n";
    return 2;
  }
  try {
    const Figures figures = measured_figures(args[0], {args[1], args[2]}, capture);
    return update(args[0], figures, check ? Mode::check : Mode::write, std::cout);
  } catch (const std::exception& e) {
    std::cerr << "planar16_doc_figures: " << e.what() << '\n';
    return 1;
  }
}
