#pragma once
// Reading back the screen PNGs the runner writes: 8-bit indexed images, one byte per
// pixel. Used to compare a committed picture with what a script renders now.
#include <cstdint>
#include <string>
#include <vector>

#include "planar16/runner/screen_files.hpp"

namespace planar16::runner {

struct PngImage {
  uint32_t width = 0;
  uint32_t height = 0;
  int colour_type = -1;  // libpng's PNG_COLOR_TYPE_*
  int bit_depth = 0;
  std::vector<Rgb> palette;
  // One palette index per pixel, row after row; empty unless the image is 8-bit indexed
  // and not interlaced (the only kind the runner writes).
  std::vector<uint8_t> pixels;
};

// The image in `path`; a file that cannot be read or decoded gives width 0.
PngImage read_png(const std::string& path);

}  // namespace planar16::runner
