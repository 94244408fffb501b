// planar16_gallery SOURCE_DIR [--check]: renders the example gallery and the guide's
// pictures into SOURCE_DIR/docs, or with --check says what in docs/ is out of date.
#include <iostream>
#include <string_view>

#include "planar16/gallery/gallery.hpp"

int main(int argc, char** argv) {
  using planar16::gallery::Mode;
  const bool check = argc == 3 && std::string_view(argv[2]) == "--check";
  if (argc != 2 && !check) {
    std::cerr << "usage: planar16_gallery SOURCE_DIR [--check]\n";
    return 2;
  }
  try {
    return planar16::gallery::update(argv[1], check ? Mode::check : Mode::write, std::cout);
  } catch (const std::exception& e) {
    std::cerr << "planar16_gallery: " << e.what() << '\n';
    return 1;
  }
}
