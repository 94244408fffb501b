#pragma once
// Host-call capture: every call that reaches the driver's gates, written as one line of
// a call script that `planar16 run` replays to the same screen. It sits between a
// processor and Driver::execute_gate, so it sees any host: the harness here, the C
// interface, an emulator's own processor.
//
// Each line holds the operation, its parameter words (signed) and the host records its
// far addresses point at, read before the call, and after a "# ->" comment what the
// call gave back, as the runner prints it. The handshake is the `driver_entry` line.
// Records are written as much of them as the driver reads (entry/record_extent.hpp):
//
//   NUL-terminated string   "text"; {..} when no NUL comes within 255 bytes
//   CountedString           "text"; an empty one as {00 HH} with the byte after the
//                           count (00 FF is the stroke font's escape)
//   PointList               [x y ...]
//   bitmap                  {..}
//
// A far address equal to the ScratchBuffer's is written `scratch`, so that a call
// reading the buffer it writes does so again in the replay. Output parameters are left
// out, as a script leaves them. Records longer than a segment are cut at 65535 bytes;
// the runner places at most what its host's record area holds.
//
// What a replay cannot repeat: a handshake after other calls (written as a comment),
// and a DOS
// with less free memory than the runner's (replay with --free-paragraphs).
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "planar16/driver.hpp"
#include "planar16/entry/frame.hpp"
#include "planar16/entry/operation_table.hpp"
#include "planar16/platform/cpu.hpp"
#include "planar16/platform/far_address.hpp"
#include "planar16/platform/memory.hpp"

namespace planar16::host {

// A call of `op` as a script line, its records read from `memory` through the frame
// `f` before the call; a far address equal to `scratch` (not 0:0) is written
// `scratch`. `outputs`: the far addresses of its output parameters, in source order.
struct CallLine {
  std::string text;
  std::vector<FarAddress> outputs;
};
CallLine call_line(const OperationInfo& op, const Frame& f, const RealModeMemory& memory, FarAddress scratch);

// The handshake's InterfaceBlock, whose far address lies above the return address of
// the call at `cpu` (offset first); and its line, "driver_entry 0xA55B".
FarAddress handshake_block(const RealModeMemory& memory, const CpuState& cpu);
std::string handshake_line(uint16_t host_request);

// The script a capture writes: a comment that says how to replay it, then a line a
// call, what it gave back after "# ->". Each line is flushed, so a capture survives the
// emulator that crashes after it.
class CaptureScript {
 public:
  explicit CaptureScript(std::ostream& script);

  // A script's driver_entry line comes first or not at all: a later handshake is
  // written as a comment.
  void handshake(const std::string& call, const std::string& outcome);
  void call(const std::string& call, const std::string& outcome);
  void comment(const std::string& text);

 private:
  void write_line(const std::string& call, const std::string& outcome);

  std::ostream& script_;
  bool first_call_ = true;
};

class CallCapture {
 public:
  // Starts the script with a comment that says how to replay it.
  explicit CallCapture(std::ostream& script) : script_(script) {}

  // Runs `gate` for `cpu` as Driver::execute_gate does, and writes the call's line.
  // An unknown gate writes nothing and returns false.
  bool execute_gate(Driver& driver, CpuState& cpu, uint16_t gate);

 private:
  void capture_handshake(Driver& driver, CpuState& cpu);
  void capture_operation(Driver& driver, CpuState& cpu, uint16_t slot);

  CaptureScript script_;
};

}  // namespace planar16::host
