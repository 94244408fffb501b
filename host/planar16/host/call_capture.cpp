/*
 * Runs the driver's gates and writes each handshake or operation as one line of call script. An
 * operation's arguments, and the records its far addresses point at, become text before the driver
 * runs, because the call may overwrite them; the outcome is read from the registers and output
 * variables afterwards. The record functions work out how many bytes a parameter stands for and
 * fetch them through read_bytes, then choose a text, number or byte form. The script stream is
 * held by reference, so it must outlive the capture.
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
#include "planar16/host/call_report.hpp"

namespace planar16::host {
namespace {

constexpr uint32_t kMaxRecordBytes = 0xFFFF;  // all a far pointer reaches in its segment
constexpr uint16_t kMaxStringScan = 255;       // the most text conversion reads
constexpr std::string_view kScriptHeader =
    "# Host calls captured as they reached the driver. Replay: planar16 run FILE --png FILE\n";

// The cap keeps each index within 16 bits, so the cast below loses nothing. A count of 0 gives an
// empty vector.
std::vector<uint8_t> read_bytes(const RealModeMemory& memory, FarAddress at, uint32_t count) {
  std::vector<uint8_t> bytes(std::min(count, kMaxRecordBytes));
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
    // Room for a space, two digits and the NUL; the first byte goes without the space, so 0 and
    // 255 become {00 FF}.
    char hex[4];
    std::snprintf(hex, sizeof hex, i == 0 ? "%02X" : " %02X", bytes[i]);
    text += hex;
  }
  return text + '}';
}

std::string signed_word_list(const std::vector<uint8_t>& bytes) {
  std::string text = "[";
  // Words are stored low byte first, so the bytes FE FF come out as -2. An odd byte at the end is
  // dropped.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    if (i != 0) text += ' ';
    text += std::to_string(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
  }
  return text + ']';
}

// Parameter `index` of `op`, as a signed word.
int32_t signed_param(const OperationInfo& op, const Frame& f, int index) {
  return static_cast<int16_t>(f.word(op.first_word(index)));
}

// Keeps a negative count from turning into a huge unsigned one.
uint32_t at_least_zero(int32_t n) { return n > 0 ? static_cast<uint32_t>(n) : 0; }

std::string string_record(const RealModeMemory& memory, FarAddress at) {
  std::vector<uint8_t> bytes = read_bytes(memory, at, kMaxStringScan);
  const auto nul = std::find(bytes.begin(), bytes.end(), uint8_t{0});
  if (nul == bytes.end()) return byte_list(bytes);
  bytes.erase(nul, bytes.end());
  return quoted(bytes);
}

// An empty string is read with the byte after its count (0 FFh is the stroke font's
// escape), which a "text" literal cannot hold.
std::string counted_string_record(const RealModeMemory& memory, FarAddress at) {
  const uint8_t count = memory.read8(at);
  return count == 0 ? byte_list(read_bytes(memory, at, 2)) : quoted(read_bytes(memory, at.plus(1), count));
}

std::string point_list_record(const RealModeMemory& memory, const OperationInfo& op, const Frame& f,
                              FarAddress at) {
  // A point is two words, so a count of 3 reads 12 bytes and prints six numbers.
  return signed_word_list(read_bytes(memory, at, 4 * at_least_zero(signed_param(op, f, op.record_length.count))));
}

std::string bitmap_record(const RealModeMemory& memory, const OperationInfo& op, const Frame& f, FarAddress at) {
  const RecordLength& n = op.record_length;
  uint32_t bytes = 0;
  // Only the low byte of the orientation word decides; whatever the high byte holds is masked off.
  if ((signed_param(op, f, n.orientation) & 0xFF) == 0) {
    bytes = at_least_zero(signed_param(op, f, n.rows)) * at_least_zero(signed_param(op, f, n.bytes_per_row));
  } else {
    const int32_t last_col = signed_param(op, f, n.last_col);
    const int32_t last_row = signed_param(op, f, n.last_row);
    // The test for negatives is needed because -1 / 8 is 0 in C++, so a last column of -1 would
    // otherwise count as one byte a row. With last_col 9 and last_row 3 the size is 4 x 2 = 8
    // bytes.
    if (last_col >= 0 && last_row >= 0) bytes = static_cast<uint32_t>((last_row + 1) * (last_col / 8 + 1));
  }
  return byte_list(read_bytes(memory, at, bytes));
}

std::string far_argument(const Driver& d, const OperationInfo& op, const Frame& f, int index) {
  const FarAddress at = f.far_address(op.first_word(index));
  const FarAddress scratch = d.graphics.scratch_start;
  // While the scratch address is still 0000:0000, a null argument would equal it, so that case is
  // not written as scratch.
  if (at == scratch && scratch != FarAddress{}) return "scratch";
  const RealModeMemory& memory = d.platform.memory;
  switch (op.params[index].kind) {
    case Param::string: return string_record(memory, at);
    case Param::counted_string: return counted_string_record(memory, at);
    case Param::point_list: return point_list_record(memory, op, f, at);
    default: return bitmap_record(memory, op, f, at);
  }
}

}  // namespace

CallCapture::CallCapture(std::ostream& script) : script_(script) {
  script_ << kScriptHeader;
  script_.flush();
}

bool CallCapture::execute_gate(Driver& driver, CpuState& cpu, uint16_t gate) {
  if (gate == kDriverEntryGate) {
    capture_handshake(driver, cpu);
    return true;
  }
  // Lower gate numbers index OperationTable directly, so this test has to come before
  // capture_operation.
  if (gate >= kOperationCount) return driver.execute_gate(cpu, gate);
  capture_operation(driver, cpu, gate);
  return true;
}

void CallCapture::capture_handshake(Driver& driver, CpuState& cpu) {
  RealModeMemory& m = driver.platform.memory;
  // The block's far address lies above the return address, offset first.
  const FarAddress block{m.read16({cpu.ss, static_cast<uint16_t>(cpu.sp + 6)}),
                         m.read16({cpu.ss, static_cast<uint16_t>(cpu.sp + 4)})};
  char call[24];
  // The request is the block's fourth word, at offset 6. It is read before the driver runs, so the
  // line holds what the host asked for.
  std::snprintf(call, sizeof call, "driver_entry 0x%04X", m.read16(block.plus(6)));
  driver.execute_gate(cpu, kDriverEntryGate);
  std::array<uint16_t, 5> words{};
  for (size_t i = 0; i < words.size(); ++i) words[i] = m.read16(block.plus(static_cast<uint16_t>(2 * i)));
  const std::string outcome = handshake_outcome(cpu.ax, words);
  // The call has already run by now; only the form of its line differs. Behind the "# " it stays
  // readable with its outcome but is no longer a call to replay.
  if (!first_call_) {
    write_line(std::string("# ") + call + ": a handshake after other calls, which a call script cannot hold",
               outcome);
    return;
  }
  first_call_ = false;
  write_line(call, outcome);
}

void CallCapture::capture_operation(Driver& driver, CpuState& cpu, uint16_t slot) {
  const OperationInfo& op = OperationTable[slot];
  // The frame is built on a copy of the registers, so it keeps describing the stack at entry while
  // the driver changes cpu.
  CpuState before = cpu;
  const Frame f(driver.platform.memory, before, op.bytes);
  std::string call(op.name);
  std::vector<FarAddress> outputs;
  for (int i = 0; i < op.param_count; ++i) {
    const Param kind = op.params[i].kind;
    if (is_output(kind)) {
      // Kept in source order, since call_outcome finds an output by its position among the
      // outputs. The addresses are taken now, while the frame is known to be intact.
      outputs.push_back(f.far_address(op.first_word(i)));
      continue;
    }
    call += ' ';
    call += is_far(kind) ? far_argument(driver, op, f, i) : std::to_string(signed_param(op, f, i));
  }
  driver.execute_gate(cpu, slot);
  first_call_ = false;
  write_line(call, call_outcome(op, cpu, outputs, driver.platform.memory));
}

void CallCapture::write_line(const std::string& call, const std::string& outcome) {
  script_ << call;
  if (!outcome.empty()) script_ << "  # -> " << outcome;
  script_ << '\n';
  script_.flush();
}

}  // namespace planar16::host
