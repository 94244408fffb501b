#pragma once
// The byte sequence that marks a native entry point in the driver's image: an opcode
// pair that no 8086 program uses, followed by the gate number as a little-endian word.
#include "planar16/base/types.hpp"

namespace planar16 {
inline constexpr uint8_t kNativeGateOpcode0 = 0x0F, kNativeGateOpcode1 = 0xFF;
}  // namespace planar16
