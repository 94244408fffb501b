/*
 * Puts into words what a call gave back. fields_of lays out the fields of an operation once, and
 * both the list of names and the list of values are built from it, so the two agree in order. The
 * values come from the registers after the call and from the variables at the addresses the caller
 * collected. The handshake has a fixed set of fields and is formatted apart.
 */
#include "planar16/host/call_report.hpp"

#include <cstdio>
#include <vector>

namespace planar16::host {
namespace {

constexpr std::string_view kOutSuffix = "_out";

// A band output is one parameter but three fields, all read through the same address.
enum class FieldKind : uint8_t { result, byte_out, word_out, band_offset, band_segment, band_bytes_per_row };

struct Field {
  FieldKind kind;
  std::string_view name;
  int output = 0;  // which output parameter, counted in source order
};

// The name an output parameter is reported under: its own without "_out".
std::string_view reported_name(std::string_view name) {
  return name.ends_with(kOutSuffix) ? name.substr(0, name.size() - kOutSuffix.size()) : name;
}

// The result, then the status byte, then the word and band outputs in source order.
std::vector<Field> fields_of(const OperationInfo& op) {
  std::vector<Field> fields;
  if (op.result != Result::none) fields.push_back({FieldKind::result, "result"});
  // The first pass takes the byte outputs, the second the others. The output counter restarts in
  // each pass and also counts skipped outputs, so an index stays the place in source order: for a
  // word output followed by a status byte, the status is listed first with index 1, then the word
  // with index 0.
  for (int pass = 0; pass < 2; ++pass) {
    int output = 0;
    for (int i = 0; i < op.param_count; ++i) {
      const ParamInfo& p = op.params[i];
      if (!is_output(p.kind)) continue;
      const int index = output++;
      if ((p.kind == Param::byte_out) != (pass == 0)) continue;
      switch (p.kind) {
        case Param::byte_out: fields.push_back({FieldKind::byte_out, reported_name(p.name), index}); break;
        case Param::word_out: fields.push_back({FieldKind::word_out, reported_name(p.name), index}); break;
        default:
          fields.push_back({FieldKind::band_offset, "offset", index});
          fields.push_back({FieldKind::band_segment, "segment", index});
          fields.push_back({FieldKind::band_bytes_per_row, "bytes_per_row", index});
          break;
      }
    }
  }
  return fields;
}

std::string result_text(Result kind, const CpuState& after) {
  switch (kind) {
    // A word result is in AX, a byte in its low half, and a far address in DX:AX with the segment
    // in DX.
    case Result::word: return std::to_string(after.ax);
    case Result::byte: return std::to_string(after.ax & 0xFF);
    case Result::far_address: return far_text({after.dx, after.ax});
    case Result::none: break;
  }
  return {};
}

std::string value_text(const Field& f, const OperationInfo& op, const CpuState& after,
                       std::span<const FarAddress> outputs, const RealModeMemory& memory) {
  if (f.kind == FieldKind::result) return result_text(op.result, after);
  // The caller must pass one address for each output parameter of the operation; the index is not
  // checked here.
  const FarAddress at = outputs[static_cast<size_t>(f.output)];
  switch (f.kind) {
    case FieldKind::byte_out: return std::to_string(memory.read8(at));
    case FieldKind::band_segment: return std::to_string(memory.read16(at.plus(2)));
    case FieldKind::band_bytes_per_row: return std::to_string(memory.read16(at.plus(4)));
    // Covers word outputs and a band's offset, both of which lie at the start of the variable.
    default: return std::to_string(memory.read16(at));
  }
}

}  // namespace

std::string printed_fields(const OperationInfo& op) {
  std::string text;
  for (const Field& f : fields_of(op)) {
    if (!text.empty()) text += ' ';
    text += f.name;
  }
  return text;
}

std::string call_outcome(const OperationInfo& op, const CpuState& after, std::span<const FarAddress> outputs,
                         const RealModeMemory& memory) {
  std::string text;
  for (const Field& f : fields_of(op)) {
    if (!text.empty()) text += ' ';
    text += f.name;
    text += '=';
    text += value_text(f, op, after, outputs, memory);
  }
  return text;
}

// The fourth word, block[3], is left out: it is the host's own request, not an answer.
std::string handshake_outcome(uint16_t result, const std::array<uint16_t, 5>& block) {
  return "result=" + std::to_string(result) + " interface_code=" + std::to_string(block[0]) +
         " table_offset=" + std::to_string(block[1]) + " table_segment=" + std::to_string(block[2]) +
         " colour_count=" + std::to_string(block[4]);
}

std::string far_text(FarAddress at) {
  // Four digits, a colon, four digits and the NUL fill the ten bytes exactly.
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", at.segment, at.offset);
  return text;
}

}  // namespace planar16::host
