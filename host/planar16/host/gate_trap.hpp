#pragma once
// Recognising the driver's gates where a processor stops. A gate is the invalid opcode
// pair 0F FF and a gate number, at the gate's own offset in the image, so a processor
// that meets 0F FF elsewhere (in the host's code, or mid-image) has met a real invalid
// instruction and must raise its exception as usual.
#include <cstdint>
#include <optional>

#include "planar16/entry/image.hpp"
#include "planar16/platform/far_address.hpp"
#include "planar16/platform/memory.hpp"
#include "planar16/platform/native_gate.hpp"

namespace planar16::host {

// The number of the gate at CS:IP = `at`, or nothing when no gate of the image is there.
inline std::optional<uint16_t> gate_at(const RealModeMemory& memory, FarAddress at) {
  if (memory.read8(at) != kNativeGateOpcode0 || memory.read8(at.plus(1)) != kNativeGateOpcode1) {
    return std::nullopt;
  }
  const uint16_t gate = memory.read16(at.plus(2));
  if (gate > kDriverEntryGate || at.offset != gate_offset(gate)) return std::nullopt;
  return gate;
}

}  // namespace planar16::host
