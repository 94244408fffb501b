/*
 * Turns a recorded binary capture into call-script text. Records carry no length or marker, so one
 * RecordReader walks them front to back and CaptureConverter must take the fields in exactly the
 * stored order. For each record, memory is first rebuilt as the call found it, to word the call's
 * line, then overlaid with what the call left, to word its outcome. The command line gathers the
 * whole script in memory before writing it, so a capture refused halfway leaves no partial output.
 */
#include "planar16/runner/capture_file.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "planar16/entry/capture_format.hpp"
#include "planar16/entry/frame.hpp"
#include "planar16/entry/image_layout.hpp"
#include "planar16/entry/operation_table.hpp"
#include "planar16/host/call_capture.hpp"
#include "planar16/host/call_report.hpp"
#include "planar16/runner/output_file.hpp"
#include "planar16/runner/runner.hpp"
#include "planar16/runner/script.hpp"

namespace planar16::runner {
namespace {

constexpr std::string_view kCaptureUsage = "usage: planar16 capture CAPTURE.BIN [-o SCRIPT]\n";

// The memory a call saw, as far as its record holds it: the pushed words and the
// records. What the record does not hold reads 0; the driver never read it.
class RecordedMemory final : public RealModeMemory {
 public:
  uint8_t read8(FarAddress at) const override {
    const auto found = bytes_.find(at.linear());
    return found == bytes_.end() ? 0 : found->second;
  }
  void write8(FarAddress at, uint8_t value) override { bytes_[at.linear()] = value; }
  void clear() { bytes_.clear(); }

 private:
  // Keyed by linear address, so two far pointers to one byte agree: 1000:0010 and 1001:0000 are
  // both 10010h.
  std::unordered_map<uint32_t, uint8_t> bytes_;
};

// Thrown where a record ends before its last byte.
struct CutShort {};

// A forward cursor over bytes it does not own. Every read goes through byte(), the one place that
// throws, so a cut anywhere in a record surfaces as CutShort.
class RecordReader {
 public:
  explicit RecordReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool at_end() const { return next_ == bytes_.size(); }
  uint8_t byte() {
    if (next_ >= bytes_.size()) throw CutShort{};
    return bytes_[next_++];
  }
  uint16_t word() {
    // Read in a statement of its own, because the operands of | have no fixed order of evaluation.
    // Bytes 34 12 give 1234h.
    const uint8_t low = byte();
    return static_cast<uint16_t>(low | (byte() << 8));
  }
  FarAddress far() {
    // The offset is stored before the segment: 10 00 00 20 is 2000:0010.
    const uint16_t offset = word();
    return {word(), offset};
  }
  // `count` bytes into `memory` from `at` on, as a far pointer walks them.
  void bytes_into(RealModeMemory& memory, FarAddress at, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) memory.write8(at.plus(i), byte());
  }
  // A record (far address, count, bytes) into `memory`.
  void record_into(RealModeMemory& memory) {
    const FarAddress at = far();
    bytes_into(memory, at, word());
  }
  void records_into(RealModeMemory& memory) {
    for (uint8_t n = byte(); n > 0; --n) record_into(memory);
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t next_ = 0;
};

class CaptureConverter {
 public:
  explicit CaptureConverter(std::ostream& script) : script_(script) {}

  // One record: the call's line and what it gave back.
  void convert(RecordReader& in) {
    memory_.clear();
    // Gates below kDriverEntryGate index OperationTable and that number itself is the handshake,
    // so anything above is refused before the lookup.
    const uint16_t gate = in.word();
    if (gate > kDriverEntryGate) throw CaptureFileError("a record names gate " + std::to_string(gate) + ", which no call has");
    CpuState cpu;
    cpu.ss = in.word();
    cpu.sp = in.word();
    const FarAddress scratch = in.far();
    const uint16_t pushed = in.word();
    const bool handshake = gate == kDriverEntryGate;
    // For the handshake this binds entry 0 merely to have an object; op is used only on the other
    // path.
    const OperationInfo& op = OperationTable[handshake ? 0 : gate];
    if (pushed != (handshake ? 4 : op.bytes)) {
      throw CaptureFileError("a record of " + std::string(handshake ? "driver_entry" : op.name) + " holds " +
                             std::to_string(pushed) + " pushed bytes");
    }
    // SP points at the far return address, which the record leaves out. The parameters start 4
    // bytes above it: SP 0FF0h puts them at 0FF4h.
    in.bytes_into(memory_, {cpu.ss, static_cast<uint16_t>(cpu.sp + 4)}, pushed);
    in.records_into(memory_);
    if (handshake) {
      const FarAddress block = host::handshake_block(memory_, cpu);
      // Worded before after() runs, since the records read there may overwrite the block with what
      // the driver left in it.
      const std::string call = host::handshake_line(memory_.read16(block.plus(6)));
      const uint16_t ax = after(in, cpu);
      std::array<uint16_t, 5> words{};
      for (size_t i = 0; i < words.size(); ++i) words[i] = memory_.read16(block.plus(static_cast<uint16_t>(2 * i)));
      script_.handshake(call, host::handshake_outcome(ax, words));
      return;
    }
    const Frame f(memory_, cpu, op.bytes);
    // The text comes from memory as the call found it, so this must precede after(). line.outputs
    // is kept for call_outcome, which reads memory as the call left it.
    const host::CallLine line = host::call_line(op, f, memory_, scratch);
    after(in, cpu);
    script_.call(line.text, host::call_outcome(op, cpu, line.outputs, memory_));
  }

  // convert() writes to the script only after its last read, so a cut record leaves no
  // half-finished line before this comment.
  void cut_short() {
    script_.comment("the capture ends here, in the middle of a call: capturing stopped, or the program ended "
                    "before the driver wrote its buffer out");
  }

 private:
  // The registers and output variables after the call; returns AX.
  uint16_t after(RecordReader& in, CpuState& cpu) {
    cpu.ax = in.word();
    cpu.dx = in.word();
    in.records_into(memory_);
    return cpu.ax;
  }

  host::CaptureScript script_;
  RecordedMemory memory_;
};

std::vector<uint8_t> read_capture_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CaptureFileError("cannot open it");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw CaptureFileError("cannot read it");
  return bytes;
}

}  // namespace

bool is_capture_file(std::span<const uint8_t> bytes) {
  return bytes.size() >= kCaptureMagic.size() && std::equal(kCaptureMagic.begin(), kCaptureMagic.end(), bytes.begin());
}

int write_capture_script(std::span<const uint8_t> bytes, std::ostream& script) {
  if (!is_capture_file(bytes)) throw CaptureFileError("not a capture of planar16c.drv (it does not start with P16CAPT)");
  RecordReader in(bytes.subspan(kCaptureMagic.size()));
  CaptureConverter converter(script);
  int calls = 0;
  while (!in.at_end()) {
    try {
      converter.convert(in);
    } catch (const CutShort&) {
      converter.cut_short();
      break;
    }
    // A cut record breaks out above and is not counted; handshakes are.
    ++calls;
  }
  return calls;
}

int capture_command_line(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  std::optional<std::string> input, output;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      out << kCaptureUsage;
      return kExitOk;
    }
    // A trailing -o without a value fails this test and ends in the error branch, as does a second
    // input file. A repeated -o replaces the earlier one.
    if (args[i] == "-o" && i + 1 < args.size()) {
      output = std::string(args[++i]);
    } else if (!input && !args[i].starts_with('-')) {
      input = std::string(args[i]);
    } else {
      err << "planar16: capture takes one CAPTURE.BIN and -o SCRIPT, got " << quoted(args[i]) << '\n' << kCaptureUsage;
      return kExitBadInput;
    }
  }
  if (!input) {
    err << "planar16: capture needs a CAPTURE.BIN\n" << kCaptureUsage;
    return kExitBadInput;
  }
  if (output) {
    // Compared before the capture is read or anything is written. An empty identity counts as no
    // match.
    const std::string identity = disk_files().identity(*output);
    if (!identity.empty() && identity == disk_files().identity(*input)) {
      err << "planar16: the script " << quoted(*output) << " would replace the capture " << quoted(*input) << '\n';
      return kExitBadInput;
    }
  }
  std::ostringstream script;
  try {
    write_capture_script(read_capture_file(*input), script);
  } catch (const CaptureFileError& e) {
    err << "planar16: " << *input << ": " << e.what() << '\n';
    return kExitBadInput;
  }
  if (!output) {
    out << script.str();
    return out.flush() ? kExitOk : kExitOutputFailed;
  }
  const std::string text = script.str();
  try {
    disk_files().write("script", *output, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  } catch (const OutputFileError& e) {
    err << "planar16: " << e.what() << '\n';
    return kExitOutputFailed;
  }
  return kExitOk;
}

}  // namespace planar16::runner
