#pragma once
// The capturing image (planar16c.drv): the driver of planar16.drv, drawing as it does,
// that also records every call that reaches it as a record of CAPTURE.BIN
// (entry/capture_format.hpp) in a buffer of its own, a segment above the data
// segment that the resident size includes. The buffer is written through DOS at
// leave_graphics, after a call that leaves it half full and when it fills (never while
// DOS is busy), to the file PLANAR16_CAPTURE names in the program's environment, or
// CAPTURE.BIN in the current folder; the file is opened and closed around each write.
// When DOS cannot write it, capturing stops: the call goes on unchanged, and once the
// driver's mode is off, one line says why.
#include "planar16/base/types.hpp"
#include "planar16/driver.hpp"
#include "planar16/platform/cpu.hpp"

namespace planar16::realmode {

// Runs `gate` (a slot or the handshake) as Driver::execute_gate does, and records it.
void capture_gate(Driver& d, CpuState& cpu, uint16_t gate);

}  // namespace planar16::realmode
