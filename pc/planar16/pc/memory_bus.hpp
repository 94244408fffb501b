#pragma once
// Real-mode memory as a program on the PC reaches it: the 1 MB of RAM, but for the
// 128 KB of windows at A0000h–BFFFFh, where the adapter answers instead, as a real PC's
// bus routes them: a read there loads the latches and gives what the read mode makes
// of the planes, and a write goes through the write mode, whatever the RAM beneath
// holds. The driver's platform memory, so that a string, a point list or a bitmap a
// host passes in the windows reads as it does on a real PC.
#include <cstdint>
#include "planar16/base/span.hpp"

#include "planar16/pc/memory.hpp"
#include "planar16/pc/vga.hpp"
#include "planar16/platform/memory.hpp"

namespace planar16::pc {

inline constexpr uint32_t kWindowsStart = 0xA0000;
inline constexpr uint32_t kWindowsBytes = 0x20000;

// The window and offset of byte `offset` of the windows (0 to 1FFFFh): A000h below 64 KB,
// B000h above.
constexpr planar16::FarAddress window_address(uint32_t offset) {
  return {offset < 0x10000 ? planar16::kWindowA : planar16::kWindowB, static_cast<uint16_t>(offset)};
}

class MemoryBus final : public planar16::RealModeMemory {
 public:
  MemoryBus(Memory& ram, EmulatedAdapter& adapter) : ram_(ram), adapter_(adapter) {}

  uint8_t read8(planar16::FarAddress at) const override;
  void write8(planar16::FarAddress at, uint8_t value) override;
  // The RAM's own block copies where the segment's 64 KB lie clear of the windows.
  void read_block(planar16::FarAddress at, planar16::Span<uint8_t> bytes) const override;
  void write_block(planar16::FarAddress at, planar16::Span<const uint8_t> bytes) override;

 private:
  Memory& ram_;
  EmulatedAdapter& adapter_;
};

}  // namespace planar16::pc
