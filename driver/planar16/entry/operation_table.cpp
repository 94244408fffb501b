/*
 * Lists the operations once, in OperationTable, and derives two smaller tables from it at compile
 * time: OperationGates, which execute_gate uses to run a slot, and RecordLayouts, which
 * record_layout hands out. All three are indexed by slot, so a row's position has to equal its
 * slot number, and the static_assert holds that. To run an operation, execute_gate builds a Frame
 * over the CPU state and memory, lets the handler work from it, and then makes the far return. The
 * driver-entry gate uses no table row.
 */
#include "planar16/entry/operation_table.hpp"

#include "planar16/driver.hpp"
#include "planar16/entry/frame.hpp"
#include "planar16/entry/image_layout.hpp"
#include "planar16/entry/operation_handler.hpp"
#include "planar16/lines/lines.hpp"
#include "planar16/lines/rectangles.hpp"
#include "planar16/mode/graphics_mode.hpp"
#include "planar16/screen/screen.hpp"
#include "planar16/shapes/shapes.hpp"
#include "planar16/state/colours.hpp"
#include "planar16/state/drawing_state.hpp"
#include "planar16/text/text.hpp"
#include "planar16/video/frame_buffer.hpp"

namespace planar16 {
namespace {

using P = Param;
using R = Result;

// W is a full word and B a word whose low byte alone counts; both take two stack bytes, so
// changing one to the other leaves a row's byte count as it is.
constexpr ParamInfo W(StringView name) { return {P::word, name}; }
constexpr ParamInfo B(StringView name) { return {P::byte_in_word, name}; }

// The reserved slot takes three words and does nothing with them.
void reserved_op(Driver&, UnusedWord, UnusedWord, UnusedWord) {}

}  // namespace

// A row's byte count has to match its parameters, two for a word or byte and four for a far
// address: draw_bitmap has one far address and seven words, 4 + 7 × 2 = 18. The last argument,
// where present, gives indices into the parameter list, counted from 0. The header's extern
// declaration gives this constexpr array external linkage, which it would otherwise lack.
constexpr Array<OperationInfo, kOperationCount> OperationTable = {{
    operation<&enter_graphics>(0, "enter_graphics", {{P::word_out, "scratch_segment_out"}, W("max_scale"), {P::byte_out, "status_out"}}, 10, R::word),
    operation<&leave_graphics>(1, "leave_graphics", {}, 0, R::none),
    operation<&acquire_buffers>(2, "acquire_buffers", {{P::word_out, "scratch_segment_out"}, W("max_scale"), {P::byte_out, "status_out"}}, 10, R::word),
    operation<&release_buffers>(3, "release_buffers", {}, 0, R::none),
    operation<&get_scratch_buffer>(4, "get_scratch_buffer", {}, 0, R::far_address),
    operation<&show_identification>(5, "show_identification", {}, 0, R::none),
    operation<&get_extent>(6, "get_extent", {{P::word_out, "max_x_out"}, {P::word_out, "max_y_out"}}, 8, R::none),
    operation<&get_colour>(7, "get_colour", {}, 0, R::byte),
    operation<&set_colour>(8, "set_colour", {B("host_colour")}, 2, R::none),
    operation<&get_scale>(9, "get_scale", {}, 0, R::word),
    operation<&set_scale>(10, "set_scale", {W("divisor")}, 2, R::none),
    operation<&set_clip>(11, "set_clip", {W("xmin"), W("ymin"), W("xmax"), W("ymax")}, 8, R::none),
    operation<&set_origin>(12, "set_origin", {W("x"), W("y")}, 4, R::none),
    operation<&place_cursor>(13, "place_cursor", {B("show"), W("x"), W("y")}, 6, R::none),
    operation<&set_cursor_style>(14, "set_cursor_style", {B("style"), W("size")}, 4, R::none),
    operation<&save_state>(15, "save_state", {}, 0, R::none),
    operation<&restore_state>(16, "restore_state", {}, 0, R::none),
    operation<&fill_sector>(17, "fill_sector", {W("centre_x"), W("centre_y"), W("first_x"), W("first_y"), W("second_x"), W("second_y"), W("inner_radius"), W("width")}, 16, R::none),
    operation<&reserved_op>(18, "reserved_op", {W("unused1"), W("unused2"), W("unused3")}, 6, R::none),
    operation<&wide_line>(19, "wide_line", {W("x1"), W("y1"), W("x2"), W("y2")}, 8, R::none),
    operation<&wide_line_rel>(20, "wide_line_rel", {W("dx"), W("dy")}, 4, R::none),
    operation<&circle>(21, "circle", {W("centre_x"), W("centre_y"), W("x_radius"), W("y_radius"), B("fill")}, 10, R::none),
    operation<&circle_rel>(22, "circle_rel", {W("dx"), W("dy"), W("x_radius"), W("y_radius"), B("fill")}, 10, R::none),
    operation<&dashed_line>(23, "dashed_line", {W("x1"), W("y1"), W("x2"), W("y2")}, 8, R::none),
    operation<&dashed_line_rel>(24, "dashed_line_rel", {W("dx"), W("dy")}, 4, R::none),
    operation<&dot_grid>(25, "dot_grid", {W("spacing")}, 2, R::none),
    operation<&dot_grid_offset>(26, "dot_grid_offset", {W("spacing"), W("x_offset"), W("y_offset")}, 6, R::none),
    operation<&point_list>(27, "point_list", {W("count"), {P::point_list, "list"}}, 6, R::none, {.count = 0}),
    operation<&line>(28, "line", {W("x1"), W("y1"), W("x2"), W("y2")}, 8, R::none),
    operation<&line_rel>(29, "line_rel", {W("dx"), W("dy")}, 4, R::none),
    operation<&move_to>(30, "move_to", {W("x"), W("y")}, 4, R::none),
    operation<&move_rel>(31, "move_rel", {W("dx"), W("dy")}, 4, R::none),
    operation<&draw_bitmap>(32, "draw_bitmap", {{P::bitmap, "bits"}, W("rows"), W("bytes_per_row"), W("dx"), W("dy"), W("src_last_col"), W("src_last_row"), B("orientation")}, 18, R::none, {.rows = 1, .bytes_per_row = 2, .last_col = 5, .last_row = 6, .orientation = 7}),
    operation<&text>(33, "text", {W("limit"), {P::string, "str"}, W("x"), W("y")}, 10, R::none),
    operation<&text_rel>(34, "text_rel", {W("limit"), {P::string, "str"}, W("dx"), W("dy")}, 10, R::none),
    operation<&scaled_text>(35, "scaled_text", {W("limit"), {P::string, "str"}, W("x"), W("y"), W("size")}, 12, R::none),
    operation<&scaled_text_rel>(36, "scaled_text_rel", {W("limit"), {P::string, "str"}, W("dx"), W("dy"), W("size")}, 12, R::none),
    operation<&text_p>(37, "text_p", {{P::counted_string, "str"}, W("x"), W("y")}, 8, R::none),
    operation<&text_p_rel>(38, "text_p_rel", {{P::counted_string, "str"}, W("dx"), W("dy")}, 8, R::none),
    operation<&scaled_text_p>(39, "scaled_text_p", {{P::counted_string, "str"}, W("x"), W("y"), W("size")}, 10, R::none),
    operation<&scaled_text_p_rel>(40, "scaled_text_p_rel", {{P::counted_string, "str"}, W("dx"), W("dy"), W("size")}, 10, R::none),
    operation<&thick_line>(41, "thick_line", {W("x1"), W("y1"), W("x2"), W("y2"), W("width"), B("mode")}, 12, R::none),
    operation<&thick_line_rel>(42, "thick_line_rel", {W("dx"), W("dy"), W("width"), B("mode")}, 8, R::none),
    operation<&clear_rect>(43, "clear_rect", {W("x1"), W("y1"), W("x2"), W("y2")}, 8, R::none),
    operation<&fill_rect>(44, "fill_rect", {W("x1"), W("y1"), W("x2"), W("y2")}, 8, R::none),
    operation<&invert_rect>(45, "invert_rect", {W("x1"), W("y1"), W("x2"), W("y2")}, 8, R::none),
    operation<&highlight_mode>(46, "highlight_mode", {}, 0, R::none),
    operation<&normal_mode>(47, "normal_mode", {}, 0, R::none),
    operation<&xor_mode>(48, "xor_mode", {}, 0, R::none),
    operation<&save_region>(49, "save_region", {W("x1"), W("y1"), W("x2"), W("y2")}, 8, R::none),
    operation<&restore_region>(50, "restore_region", {}, 0, R::none),
    operation<&read_band>(51, "read_band", {W("first_row"), W("row_count"), {P::band_out, "band"}}, 8, R::none),
}};

// The slots are in order, and the parameters that give a record's length are the ones
// so named.
static_assert([] {
  for (int i = 0; i < kOperationCount; ++i) {
    const OperationInfo& op = OperationTable[i];
    // The tables are read by position while find_operation returns the slot field; if the two
    // differed, a name would lead to another operation's handler.
    if (op.slot != i) return false;
    const RecordLength& n = op.record_length;
    for (int p = 0; p < op.param_count; ++p) {
      if (op.params[p].kind == Param::point_list && op.params[n.count].name != "count") return false;
      // Adding a parameter to draw_bitmap shifts the indices after it: with one put in before
      // rows, index 1 would no longer name rows and the build would stop here.
      if (op.params[p].kind == Param::bitmap &&
          (op.params[n.rows].name != "rows" || op.params[n.bytes_per_row].name != "bytes_per_row" ||
           op.params[n.last_col].name != "src_last_col" || op.params[n.last_row].name != "src_last_row" ||
           op.params[n.orientation].name != "orientation")) {
        return false;
      }
    }
  }
  return true;
}());

namespace {

// What running a slot needs of its row: the image keeps only this, and the names and
// parameter descriptions, which only the native tools read, stay out of it.
struct OperationGate {
  OperationHandler handler;
  // The parameter bytes the Frame is made with, such as 8 for the four words of fill_rect.
  uint8_t bytes;
};

constexpr Array<OperationGate, kOperationCount> OperationGates = [] {
  Array<OperationGate, kOperationCount> gates{};
  for (size_t slot = 0; slot < gates.size(); ++slot) gates[slot] = {OperationTable[slot].handler, OperationTable[slot].bytes};
  return gates;
}();

constexpr Array<RecordLayout, kOperationCount> RecordLayouts = [] {
  Array<RecordLayout, kOperationCount> layouts{};
  for (size_t slot = 0; slot < layouts.size(); ++slot) {
    const OperationInfo& op = OperationTable[slot];
    // The empty braces zero kinds, so the entries from param_count on read as Param::word; only
    // param_count tells where the list ends.
    layouts[slot] = {op.bytes, op.param_count, {}, op.record_length};
    for (int i = 0; i < op.param_count; ++i) layouts[slot].kinds[i] = op.params[i].kind;
  }
  return layouts;
}();

}  // namespace

// The slot indexes the table directly and must lie in 0 to 51, so the −1 of find_operation has to
// be caught before it gets here. The reference is to static storage and stays valid.
const RecordLayout& record_layout(int slot) { return RecordLayouts[slot]; }

// Goes through the rows in order and compares whole names: "fill_rect" gives 44, and "fill"
// matches nothing and gives −1.
int find_operation(StringView name) {
  for (const OperationInfo& info : OperationTable) {
    if (info.name == name) return info.slot;
  }
  return -1;
}

bool Driver::execute_gate(CpuState& cpu, uint16_t gate) {
  // Tested ahead of the range check, so the entry gate's number needs no row in the table.
  if (gate == kDriverEntryGate) {
    // Stored first, so that it is already set when driver_entry runs.
    code_segment = cpu.cs;
    Frame f(platform.memory, cpu, 4);  // the far address of the InterfaceBlock
    f.return_word(driver_entry(*this, f.far_address(0)));
    f.far_return();
    return true;
  }
  // Leaves before a Frame is made, so cpu is unchanged and false tells the caller that nothing was
  // run.
  if (gate >= kOperationCount) return false;
  const OperationGate& op = OperationGates[gate];
  Frame f(platform.memory, cpu, op.bytes);
  // The lambda holds op and f by reference, so it may be called only while this function is
  // active.
  run_operation(*this, [&] { op.handler(*this, f); });
  // Comes after the handler, which still needs the frame for its parameters.
  f.far_return();
  return true;
}

}  // namespace planar16
