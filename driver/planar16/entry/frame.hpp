#pragma once
// The calling frame every operation shares. The host pushes the parameters in source
// order, each as a word (a far address as two, segment first), then far-calls; so at
// SS:SP lie the return offset and segment, and above them the parameters, the last
// one nearest. The operation reads them here, sets its result registers, and the
// far return removes exactly the operation's parameter bytes.
#include "planar16/base/types.hpp"
#include "planar16/platform/cpu.hpp"
#include "planar16/platform/far_address.hpp"
#include "planar16/platform/memory.hpp"

namespace planar16 {

class Frame {
 public:
  // A frame of `param_bytes` bytes of parameters (an even number).
  Frame(RealModeMemory& memory, CpuState& cpu, uint8_t param_bytes);

  // Source-order word `w` of the parameters (a far address takes two words).
  uint16_t word(int w) const;
  // The far address in source-order words `w` and w + 1: pushed segment first, so the
  // offset lies in the lower word.
  FarAddress far_address(int w) const;

  void return_word(uint16_t value) { cpu_.ax = value; }
  void return_byte(uint8_t value) { cpu_.ax = static_cast<uint16_t>((cpu_.ax & 0xFF00) | value); }
  void return_far(FarAddress value) {  // DX:AX = segment:offset
    cpu_.dx = value.segment;
    cpu_.ax = value.offset;
  }

  // The far return: pops CS:IP and removes the parameter bytes.
  void far_return();

 private:
  RealModeMemory& memory_;
  CpuState& cpu_;
  uint8_t param_bytes_;
  uint16_t entry_sp_;
};

}  // namespace planar16
