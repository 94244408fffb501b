#pragma once
// The processor state a far call into the driver sees. The driver's entry points are
// native-call gates in its image (see entry/image.hpp); whoever runs the host's code
// (the emulated PC here, or an emulator that embeds the driver) hands the registers to
// the driver when its processor reaches a gate, and the driver returns with the far
// return already made (CS:IP popped, parameters removed).
#include "planar16/base/types.hpp"

namespace planar16 {

struct CpuState {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  uint16_t si = 0, di = 0, bp = 0, sp = 0;
  uint16_t cs = 0, ip = 0, ds = 0, es = 0, ss = 0;
};

}  // namespace planar16
