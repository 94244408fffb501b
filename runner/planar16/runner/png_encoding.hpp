#pragma once
// The screen's pixels as the runner's PNG: 8-bit indexed, 1024 x 768, in the default
// 16-colour palette. Native builds encode it with libpng; the WebAssembly build of the
// page has an encoder of its own (web/wasm/), as libpng is not there.
#include <cstdint>
#include <span>
#include <vector>

#include "planar16/runner/screen_files.hpp"

namespace planar16::runner {

// `pixels`: kScreenWidth x kScreenHeight values 0 to 15, row after row, as
// screen_pixels gives them. Throws OutputFileError when it cannot be encoded.
std::vector<uint8_t> screen_png(std::span<const uint8_t> pixels);

}  // namespace planar16::runner
