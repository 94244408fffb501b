#pragma once
// 16-bit wrap for the shapes' arithmetic.
#include <cstdint>

namespace planar16::shapes {

constexpr int16_t wrap(int32_t value) { return static_cast<int16_t>(value); }

}  // namespace planar16::shapes
