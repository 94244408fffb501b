/*
 * Builds the help line of one operation from three sources: its table entry gives the name and
 * parameters, a constant note table gives the remarks in parentheses, and host::printed_fields
 * gives what follows the arrow. Notes are joined to operations and parameters by comparing name
 * strings, so a name changed on one side only loses its note with no error here. The note table is
 * built at compile time and never changes, so calls share no mutable state and may come in any
 * order.
 */
#include "planar16/runner/operation_help.hpp"

#include <algorithm>
#include <array>

#include "planar16/host/call_report.hpp"

namespace planar16::runner {
namespace {

// Coordinates are logical (mapped through the scale divisor, the clip window and the
// origin) unless a note says device pixels; an _rel operation's offsets start at the
// current position.
constexpr std::array kNotes = std::to_array<ArgumentNote>({
    {"enter_graphics", "max_scale", "the largest set_scale divisor to come; 0: any"},
    {"leave_graphics", "", "the earlier mode back; frees the buffers"},
    {"acquire_buffers", "max_scale", "as enter_graphics, which also sets the mode"},
    {"release_buffers", "", "frees the scale table and the ScratchBuffer"},
    {"show_identification", "", "draws the driver's name and version"},
    {"set_colour", "host_colour", "0..15; a larger one is ignored"},
    {"set_scale", "divisor", "logical units per device pixel, up to max_scale"},
    {"set_clip", "", "the clip window, logical; nothing is drawn outside it"},
    {"set_origin", "", "the device pixel where xmin,ymin of the clip window lands"},
    {"place_cursor", "show", "0 hide, else show"},
    {"place_cursor", "y", "logical"},
    {"set_cursor_style", "style", "0 arrow, else crosshair"},
    {"set_cursor_style", "size", "crosshair arm length, logical"},
    {"save_state", "", "copies the drawing state"},
    {"restore_state", "", "back to that copy"},
    {"fill_sector", "second_y", "the edges point at both"},
    {"fill_sector", "width", "of the ring, made odd"},
    {"reserved_op", "", "does nothing"},
    {"wide_line", "", "three pixels wide at divisors 1 and 2"},
    {"wide_line_rel", "", "as wide_line, from the current position"},
    {"circle", "y_radius", "unequal: an oval"},
    {"circle", "fill", "0 outline, else filled"},
    {"circle_rel", "dy", "to the centre from the current position"},
    {"circle_rel", "fill", "0 outline, else filled"},
    {"dashed_line", "", "the current position ends at x2,y2"},
    {"dashed_line_rel", "", "from the current position"},
    {"dot_grid", "spacing", "logical, over the clip window"},
    {"dot_grid_offset", "y_offset", "of the first dot from xmin,ymin"},
    {"point_list", "list", "count x y pairs: a base point, then offsets from it; 0 0 ends"},
    {"line", "", "the current position ends at x2,y2"},
    {"line_rel", "", "from the current position"},
    {"move_to", "", "the current position"},
    {"move_rel", "", "the current position moves by dx,dy"},
    {"draw_bitmap", "bits", "top bit leftmost"},
    {"draw_bitmap", "dy", "from the current position"},
    {"draw_bitmap", "src_last_row", "stored size, read if orientation > 0"},
    {"draw_bitmap", "orientation", "0 as stored, 1-3 turned, 4-7 mirrored"},
    {"text", "limit", "draws limit+1 bytes at most"},
    {"text", "y", "left end of the baseline; bitmap font, divisor 1 only"},
    {"text_rel", "limit", "as text"},
    {"text_rel", "dy", "from the current position"},
    {"scaled_text", "limit", "as text"},
    {"scaled_text", "size", "stroke font, capitals 7*size high; negative: a column"},
    {"scaled_text_rel", "limit", "as text"},
    {"scaled_text_rel", "size", "as scaled_text"},
    {"text_p", "str", "counted: \"text\" gets its count byte"},
    {"text_p", "y", "as text"},
    {"text_p_rel", "str", "counted, as text_p"},
    {"text_p_rel", "dy", "from the current position"},
    {"scaled_text_p", "str", "counted, as text_p"},
    {"scaled_text_p", "size", "as scaled_text"},
    {"scaled_text_p_rel", "str", "counted, as text_p"},
    {"scaled_text_p_rel", "size", "as scaled_text"},
    {"thick_line", "mode", "0 outline, 1 square ends, 2 round ends"},
    {"thick_line_rel", "dy", "from the current position"},
    {"thick_line_rel", "mode", "0 outline, 1 square ends, 2 round ends"},
    {"clear_rect", "", "to colour 0"},
    {"fill_rect", "", "in the current colour"},
    {"invert_rect", "", "each colour c becomes 15-c"},
    {"highlight_mode", "", "XOR, every colour but 0 as 15"},
    {"normal_mode", "", "colours ORed in"},
    {"xor_mode", "", "colours XORed in"},
    {"save_region", "", "device pixels, corners included, widened to whole bytes"},
    {"restore_region", "", "the saved rectangle back, once"},
    {"read_band", "row_count", "device rows, 1..128, into the ScratchBuffer"},
});

// Column, counted from 0, where "->" starts when the text before it is short enough; longer text
// pushes it right.
constexpr size_t kOutputColumn = 44;

// Scans the whole table without stopping at a match, so two entries for the same pair would both
// be appended, in table order. With no match the line stays as it is. For "circle" and "fill" it
// adds " (0 outline, else filled)".
void append_note(std::string& line, std::string_view operation, std::string_view parameter) {
  for (const ArgumentNote& n : kNotes) {
    if (n.operation == operation && n.parameter == parameter) {
      line += " (";
      line += n.note;
      line += ')';
    }
  }
}

}  // namespace

// A namespace-scope const is local to its file by default; the extern declaration in the header
// makes this one visible elsewhere. The span owns nothing and views kNotes, whose static storage
// lasts as long as the program.
const std::span<const ArgumentNote> kArgumentNotes = kNotes;

std::string operation_help(const OperationInfo& op) {
  std::string line = "  " + std::string(op.name);
  for (int i = 0; i < op.param_count; ++i) {
    const ParamInfo& p = op.params[i];
    // Skipping here also skips the note lookup below, so a note entered for an output parameter
    // would never be shown.
    if (is_output(p.kind)) continue;
    // The brackets enclose the name alone; the note is appended after the closing one, as in
    // "<name> (note)".
    line += is_far(p.kind) ? " <" : " ";
    line += p.name;
    if (is_far(p.kind)) line += '>';
    append_note(line, op.name, p.name);
  }
  // The empty name matches the entries about the operation as a whole. Coming after the loop, such
  // a note follows the last written parameter, or the operation's name when there is none.
  append_note(line, op.name, "");
  const std::string printed = host::printed_fields(op);
  // Returning before the padding keeps trailing spaces off a line that has no arrow.
  if (printed.empty()) return line + "\n";
  // The larger of the two lengths always exceeds the current one, so this only pads, never cuts,
  // and leaves at least one space before the arrow. A 30-character line grows to 44, while one of
  // 44 grows to 45.
  line.resize(std::max(line.size() + 1, kOutputColumn), ' ');
  line += "-> ";
  line += printed;
  line += '\n';
  return line;
}

}  // namespace planar16::runner
