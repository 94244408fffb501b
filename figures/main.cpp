// planar16_doc_figures SOURCE_DIR IMAGE ELF [--check]: measures the figures that README.md
// and docs/ show (the image's sizes, stack, instructions per call) and writes
// them into their marked regions, or with --check says which regions are out of date.
#include <iostream>
#include <string_view>

#include "measured.hpp"
#include "planar16/figures/regions.hpp"

int main(int argc, char** argv) {
  using planar16::figures::Mode;
  const bool check = argc == 5 && std::string_view(argv[4]) == "--check";
  if (argc != 4 && !check) {
    std::cerr << "usage: planar16_doc_figures SOURCE_DIR IMAGE ELF [--check]\n";
    return 2;
  }
  try {
    const planar16::figures::Figures figures = planar16::figures::measured_figures(argv[1], argv[2], argv[3]);
    return planar16::figures::update(argv[1], figures, check ? Mode::check : Mode::write, std::cout);
  } catch (const std::exception& e) {
    std::cerr << "planar16_doc_figures: " << e.what() << '\n';
    return 1;
  }
}
