/*
 * Turns each call that arrives at a driver gate into one line of replayable script. CallCapture
 * builds the call's text from the stack and the host's records, lets the driver run the gate, then
 * builds the outcome from the registers and output variables. The order matters: the driver may
 * overwrite what the text is read from. CaptureScript joins both strings into a line and remembers
 * whether a call has been written, which decides if a handshake can still be replayed.
 */
#include "planar16/host/call_capture.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "planar16/entry/frame.hpp"
#include "planar16/entry/image.hpp"
#include "planar16/entry/operation_table.hpp"
#include "planar16/entry/record_extent.hpp"
#include "planar16/host/call_report.hpp"

namespace planar16::host {
namespace {

constexpr std::string_view kScriptHeader =
    "# Host calls captured as they reached the driver. Replay: planar16 run FILE --png FILE\n";

std::vector<uint8_t> read_bytes(const RealModeMemory& memory, FarAddress at, uint32_t count) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = memory.read8(at.plus(static_cast<uint16_t>(i)));
  return bytes;
}

// A "text" literal; quotes, backslashes and every byte outside printable ASCII escaped.
std::string quoted(const std::vector<uint8_t>& bytes) {
  std::string text = "\"";
  for (uint8_t b : bytes) {
    if (b == '"' || b == '\\') {
      text += '\\';
      text += static_cast<char>(b);
    } else if (b >= 0x20 && b < 0x7F) {
      text += static_cast<char>(b);
    } else {
      // Five chars hold the backslash, the x, two digits and the NUL: byte 0A becomes \x0A.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      text += hex;
    }
  }
  return text + '"';
}

std::string byte_list(const std::vector<uint8_t>& bytes) {
  std::string text = "{";
  for (size_t i = 0; i < bytes.size(); ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, i == 0 ? "%02X" : " %02X", bytes[i]);
    text += hex;
  }
  return text + '}';
}

std::string signed_word_list(const std::vector<uint8_t>& bytes) {
  std::string text = "[";
  // Words are stored low byte first, so FE FF reads as 0xFFFE and prints as -2. A last odd byte
  // has no partner and is left out.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    if (i != 0) text += ' ';
    text += std::to_string(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
  }
  return text + ']';
}

// A string's bytes end with its NUL, unless none came within the scan.
std::string string_record(std::vector<uint8_t> bytes) {
  // The quoted form stands for text plus its NUL, so 41 42 00 becomes "AB", while 41 42 alone must
  // stay {41 42} or the replay would add a terminator.
  if (bytes.empty() || bytes.back() != 0) return byte_list(bytes);
  bytes.pop_back();
  return quoted(bytes);
}

// An empty string is read with the byte after its count, which a "text" literal cannot
// hold.
std::string counted_string_record(const std::vector<uint8_t>& bytes) {
  // Needs at least the count byte. 02 48 49 becomes "HI", the count being implied by the literal's
  // length.
  if (bytes[0] == 0) return byte_list(bytes);
  return quoted(std::vector<uint8_t>(bytes.begin() + 1, bytes.end()));
}

std::string far_argument(const OperationInfo& op, const Frame& f, int index, const RealModeMemory& memory,
                         FarAddress scratch) {
  const FarAddress at = f.far_address(op.first_word(index));
  // Tested before any record is read, so the buffer's contents are not written out. A scratch
  // address of 0:0 matches nothing, which keeps a null argument from being written as the buffer.
  if (at == scratch && scratch != FarAddress{}) return "scratch";
  std::vector<uint8_t> bytes = read_bytes(memory, at, record_extent(record_layout(op.slot), f, index, memory));
  switch (op.params[index].kind) {
    case Param::string: return string_record(std::move(bytes));
    case Param::counted_string: return counted_string_record(bytes);
    case Param::point_list: return signed_word_list(bytes);
    default: return byte_list(bytes);
  }
}

}  // namespace

CallLine call_line(const OperationInfo& op, const Frame& f, const RealModeMemory& memory, FarAddress scratch) {
  CallLine line{std::string(op.name), {}};
  for (int i = 0; i < op.param_count; ++i) {
    const Param kind = op.params[i].kind;
    if (is_output(kind)) {
      // Outputs stay out of the text, but their addresses are kept in parameter order so that
      // call_outcome can read the variables after the call.
      line.outputs.push_back(f.far_address(op.first_word(i)));
      continue;
    }
    line.text += ' ';
    line.text += is_far(kind) ? far_argument(op, f, i, memory, scratch)
                              : std::to_string(static_cast<int16_t>(f.word(op.first_word(i))));
  }
  return line;
}

FarAddress handshake_block(const RealModeMemory& memory, const CpuState& cpu) {
  // At the gate SP points at the return offset, with the return segment at SP+2. The pushed block
  // address follows, its offset at SP+4 and its segment at SP+6.
  return {memory.read16({cpu.ss, static_cast<uint16_t>(cpu.sp + 6)}),
          memory.read16({cpu.ss, static_cast<uint16_t>(cpu.sp + 4)})};
}

std::string handshake_line(uint16_t host_request) {
  char call[24];
  std::snprintf(call, sizeof call, "driver_entry 0x%04X", host_request);
  return call;
}

CaptureScript::CaptureScript(std::ostream& script) : script_(script) {
  script_ << kScriptHeader;
  script_.flush();
}

void CaptureScript::handshake(const std::string& call, const std::string& outcome) {
  if (!first_call_) {
    write_line("# " + call + ": a handshake after other calls, which a call script cannot hold", outcome);
    return;
  }
  // Any call written clears this flag, here or in call(), so only a handshake that opens the
  // script stays a live line.
  first_call_ = false;
  write_line(call, outcome);
}

void CaptureScript::call(const std::string& call, const std::string& outcome) {
  first_call_ = false;
  write_line(call, outcome);
}

void CaptureScript::comment(const std::string& text) { write_line("# " + text, ""); }

void CaptureScript::write_line(const std::string& call, const std::string& outcome) {
  script_ << call;
  if (!outcome.empty()) script_ << "  # -> " << outcome;
  script_ << '\n';
  script_.flush();
}

bool CallCapture::execute_gate(Driver& driver, CpuState& cpu, uint16_t gate) {
  if (gate == kDriverEntryGate) {
    capture_handshake(driver, cpu);
    return true;
  }
  // Operation gates are numbered by their slot in OperationTable, so this bound also guards the
  // table lookup in capture_operation.
  if (gate >= kOperationCount) return driver.execute_gate(cpu, gate);
  capture_operation(driver, cpu, gate);
  return true;
}

void CallCapture::capture_handshake(Driver& driver, CpuState& cpu) {
  RealModeMemory& m = driver.platform.memory;
  const FarAddress block = handshake_block(m, cpu);
  // The request is the block's fourth word, at byte 6. It is read before the gate runs, because
  // the driver may write to the block.
  const std::string call = handshake_line(m.read16(block.plus(6)));
  driver.execute_gate(cpu, kDriverEntryGate);
  std::array<uint16_t, 5> words{};
  for (size_t i = 0; i < words.size(); ++i) words[i] = m.read16(block.plus(static_cast<uint16_t>(2 * i)));
  script_.handshake(call, handshake_outcome(cpu.ax, words));
}

void CallCapture::capture_operation(Driver& driver, CpuState& cpu, uint16_t slot) {
  const OperationInfo& op = OperationTable[slot];
  // The frame reads the parameters through this copy of the registers, since execute_gate changes
  // cpu.
  CpuState before = cpu;
  const Frame f(driver.platform.memory, before, op.bytes);
  const CallLine line = call_line(op, f, driver.platform.memory, driver.graphics.scratch_start);
  driver.execute_gate(cpu, slot);
  script_.call(line.text, call_outcome(op, cpu, line.outputs, driver.platform.memory));
}

}  // namespace planar16::host
