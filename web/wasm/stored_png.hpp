#pragma once
// An indexed PNG without compression: what the page's build writes for `.png` lines, as
// it has no libpng. The image is the runner's (8-bit indexed, the default palette); its
// pixel data goes into the zlib stream as stored blocks, so it is about as large as the
// pixels themselves.
#include <cstdint>
#include <span>
#include <vector>

namespace planar16::web {

// `pixels`: width x height palette indices, row after row; `palette`: red, green, blue
// bytes, up to 256 entries.
std::vector<uint8_t> stored_png(std::span<const uint8_t> pixels, uint32_t width, uint32_t height,
                                std::span<const uint8_t> palette);

}  // namespace planar16::web
