#include "planar16/pc/memory_bus.hpp"

namespace planar16::pc {
namespace {

bool in_windows(uint32_t linear) { return linear - kWindowsStart < kWindowsBytes; }

// Whether a far pointer into `segment` can reach the windows: its 64 KB (the part past
// 1 MB wraps to the bottom of memory, far below them) meet A0000h–BFFFFh.
bool segment_meets_windows(uint16_t segment) {
  const uint32_t base = uint32_t{segment} << 4;
  return base < kWindowsStart + kWindowsBytes && base + 0x10000 > kWindowsStart;
}

}  // namespace

uint8_t MemoryBus::read8(planar16::FarAddress at) const {
  const uint32_t linear = at.linear();
  if (!in_windows(linear)) return ram_.read8(at);
  const planar16::FarAddress window = window_address(linear - kWindowsStart);
  return adapter_.read_memory(window.segment, window.offset);
}

void MemoryBus::write8(planar16::FarAddress at, uint8_t value) {
  const uint32_t linear = at.linear();
  if (!in_windows(linear)) return ram_.write8(at, value);
  const planar16::FarAddress window = window_address(linear - kWindowsStart);
  adapter_.write_memory(window.segment, window.offset, value);
}

void MemoryBus::read_block(planar16::FarAddress at, planar16::Span<uint8_t> bytes) const {
  if (segment_meets_windows(at.segment)) return RealModeMemory::read_block(at, bytes);
  ram_.read_block(at, bytes);
}

void MemoryBus::write_block(planar16::FarAddress at, planar16::Span<const uint8_t> bytes) {
  if (segment_meets_windows(at.segment)) return RealModeMemory::write_block(at, bytes);
  ram_.write_block(at, bytes);
}

}  // namespace planar16::pc
