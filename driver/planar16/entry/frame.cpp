#include "planar16/entry/frame.hpp"

namespace planar16 {

Frame::Frame(RealModeMemory& memory, CpuState& cpu, uint8_t param_bytes)
    : memory_(memory), cpu_(cpu), param_bytes_(param_bytes), entry_sp_(cpu.sp) {}

// The last word lies just above the return address; the offset wraps in the stack
// segment as SP does.
uint16_t Frame::word(int w) const {
  const auto above_return = static_cast<uint16_t>(4 + param_bytes_ - 2 - 2 * w);
  return memory_.read16({cpu_.ss, static_cast<uint16_t>(entry_sp_ + above_return)});
}

FarAddress Frame::far_address(int w) const { return {word(w), word(w + 1)}; }

void Frame::far_return() {
  const FarAddress top{cpu_.ss, entry_sp_};
  cpu_.ip = memory_.read16(top);
  cpu_.cs = memory_.read16(top.plus(2));
  cpu_.sp = static_cast<uint16_t>(entry_sp_ + 4 + param_bytes_);
}

}  // namespace planar16
