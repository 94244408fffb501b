#include "planar16/entry/frame.hpp"

namespace planar16 {
namespace {

// Source-order word index of parameter `index`.
int first_word_of(const OperationInfo& op, int index) {
  int w = 0;
  for (int i = 0; i < index; ++i) w += stack_bytes(op.params[i].kind) / 2;
  return w;
}

}  // namespace

Frame::Frame(RealModeMemory& memory, CpuState& cpu, const OperationInfo& op)
    : memory_(memory), cpu_(cpu), op_(op), entry_sp_(cpu.sp) {}

FarAddress Frame::stack_word(int w) const {
  const int words = op_.bytes / 2;
  const auto above_return = static_cast<uint16_t>(4 + 2 * (words - 1 - w));
  return {cpu_.ss, static_cast<uint16_t>(entry_sp_ + above_return)};
}

uint16_t Frame::word(int index) const {
  return memory_.read16(stack_word(first_word_of(op_, index)));
}

// Pushed segment first, so the offset lies in the lower word.
FarAddress Frame::far_address(int index) const {
  const int w = first_word_of(op_, index);
  return {memory_.read16(stack_word(w)), memory_.read16(stack_word(w + 1))};
}

void Frame::far_return() {
  const FarAddress top{cpu_.ss, entry_sp_};
  cpu_.ip = memory_.read16(top);
  cpu_.cs = memory_.read16(top.plus(2));
  cpu_.sp = static_cast<uint16_t>(entry_sp_ + 4 + op_.bytes);
}

}  // namespace planar16
