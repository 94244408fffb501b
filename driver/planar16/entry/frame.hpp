#pragma once
// The calling frame every operation shares. The host pushes the parameters in source
// order, each as a word (a far address as two, segment first), then far-calls; so at
// SS:SP lie the return offset and segment, and above them the parameters, the last
// one nearest. The operation reads them here, sets its result registers, and the
// far return removes exactly the operation's parameter bytes.
#include <cstdint>

#include "planar16/entry/operation_table.hpp"
#include "planar16/platform/cpu.hpp"
#include "planar16/platform/far_address.hpp"
#include "planar16/platform/memory.hpp"

namespace planar16 {

class Frame {
 public:
  Frame(RealModeMemory& memory, CpuState& cpu, const OperationInfo& op);

  // Parameter `index` in source order.
  uint16_t word(int index) const;
  int16_t signed_word(int index) const { return static_cast<int16_t>(word(index)); }
  uint8_t low_byte(int index) const { return static_cast<uint8_t>(word(index)); }
  FarAddress far_address(int index) const;

  void return_word(uint16_t value) { cpu_.ax = value; }
  void return_byte(uint8_t value) { cpu_.ax = static_cast<uint16_t>((cpu_.ax & 0xFF00) | value); }
  void return_far(FarAddress value) {  // DX:AX = segment:offset
    cpu_.dx = value.segment;
    cpu_.ax = value.offset;
  }

  // The far return: pops CS:IP and removes the parameter bytes.
  void far_return();

 private:
  // Address of the word that source-order word `w` occupies.
  FarAddress stack_word(int w) const;

  RealModeMemory& memory_;
  CpuState& cpu_;
  const OperationInfo& op_;
  uint16_t entry_sp_;
};

}  // namespace planar16
