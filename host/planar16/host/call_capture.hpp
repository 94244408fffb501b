#pragma once
// Host-call capture: every call that reaches the driver's gates, written as one line of
// a call script that `planar16 run` replays to the same screen. It sits between a
// processor and Driver::execute_gate, so it sees any host: the harness here, the C
// interface, an emulator's own processor.
//
// Each line holds the operation, its parameter words (signed) and the host records its
// far addresses point at, read before the call, and after a "# ->" comment what the
// call gave back, as the runner prints it. The handshake is the `driver_entry` line.
// Records are written as much of them as the driver reads:
//
//   NUL-terminated string   "text": up to its NUL; 255 bytes as {..} when no NUL comes
//                           first (no call reads more)
//   CountedString           "text": the count byte's worth of bytes; an empty one as
//                           {00 HH} with the byte after the count, which the driver
//                           reads (00 FF is the stroke font's escape)
//   PointList               [x y ...]: `count` pairs (none for a count below 1)
//   bitmap                  {..}: rows x bytes_per_row bytes, or for a turned bitmap
//                           (src_last_row + 1) x (src_last_col / 8 + 1)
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

#include "planar16/driver.hpp"
#include "planar16/platform/cpu.hpp"

namespace planar16::host {

class CallCapture {
 public:
  // Starts the script with a comment that says how to replay it.
  explicit CallCapture(std::ostream& script);

  // Runs `gate` for `cpu` as Driver::execute_gate does, and writes the call's line.
  // An unknown gate writes nothing and returns false.
  bool execute_gate(Driver& driver, CpuState& cpu, uint16_t gate);

 private:
  void capture_handshake(Driver& driver, CpuState& cpu);
  void capture_operation(Driver& driver, CpuState& cpu, uint16_t slot);
  // Each line is flushed, so a capture survives the emulator that crashes after it.
  void write_line(const std::string& call, const std::string& outcome);

  std::ostream& script_;
  bool first_call_ = true;  // a script's driver_entry line comes first or not at all
};

}  // namespace planar16::host
