// The page's build has no libpng: the runner's PNGs (`.png` lines) are written
// uncompressed, the same image as the native runner's.
#include <stdexcept>

#include "planar16/runner/png_encoding.hpp"
#include "stored_png.hpp"

namespace planar16::runner {

std::vector<uint8_t> screen_png(std::span<const uint8_t> pixels) {
  std::vector<uint8_t> palette;
  for (const Rgb& c : DefaultPalette) palette.insert(palette.end(), {c.red, c.green, c.blue});
  try {
    return web::stored_png(pixels, kScreenWidth, kScreenHeight, palette);
  } catch (const std::invalid_argument& e) {
    throw OutputFileError(std::string("cannot encode the PNG: ") + e.what());
  }
}

}  // namespace planar16::runner
