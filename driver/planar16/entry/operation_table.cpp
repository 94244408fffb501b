#include "planar16/entry/operation_table.hpp"

#include "planar16/entry/operation_handlers.hpp"

namespace planar16 {
namespace {

using P = Param;
using R = Result;

constexpr OperationInfo op(uint8_t slot, std::string_view name, std::initializer_list<ParamInfo> params,
                           uint8_t bytes, Result result, OperationHandler handler) {
  OperationInfo info{slot, name, static_cast<uint8_t>(params.size()), {}, bytes, result, handler};
  int i = 0;
  for (const ParamInfo& p : params) info.params[i++] = p;
  return info;
}

constexpr ParamInfo W(std::string_view name) { return {P::word, name}; }
constexpr ParamInfo B(std::string_view name) { return {P::byte_in_word, name}; }

}  // namespace

constexpr std::array<OperationInfo, kOperationCount> OperationTable = {{
    op(0, "enter_graphics", {{P::word_out, "scratch_segment_out"}, W("max_scale"), {P::byte_out, "status_out"}}, 10, R::word, op_enter_graphics),
    op(1, "leave_graphics", {}, 0, R::none, op_leave_graphics),
    op(2, "acquire_buffers", {{P::word_out, "scratch_segment_out"}, W("max_scale"), {P::byte_out, "status_out"}}, 10, R::word, op_acquire_buffers),
    op(3, "release_buffers", {}, 0, R::none, op_release_buffers),
    op(4, "get_scratch_buffer", {}, 0, R::far_address, op_get_scratch_buffer),
    op(5, "show_identification", {}, 0, R::none, op_show_identification),
    op(6, "get_extent", {{P::word_out, "max_x_out"}, {P::word_out, "max_y_out"}}, 8, R::none, op_get_extent),
    op(7, "get_colour", {}, 0, R::byte, op_get_colour),
    op(8, "set_colour", {B("host_colour")}, 2, R::none, op_set_colour),
    op(9, "get_scale", {}, 0, R::word, op_get_scale),
    op(10, "set_scale", {W("divisor")}, 2, R::none, op_set_scale),
    op(11, "set_clip", {W("xmin"), W("ymin"), W("xmax"), W("ymax")}, 8, R::none, op_set_clip),
    op(12, "set_origin", {W("x"), W("y")}, 4, R::none, op_set_origin),
    op(13, "place_cursor", {B("show"), W("x"), W("y")}, 6, R::none, op_place_cursor),
    op(14, "set_cursor_style", {B("style"), W("size")}, 4, R::none, op_set_cursor_style),
    op(15, "save_state", {}, 0, R::none, op_save_state),
    op(16, "restore_state", {}, 0, R::none, op_restore_state),
    op(17, "fill_sector", {W("centre_x"), W("centre_y"), W("first_x"), W("first_y"), W("second_x"), W("second_y"), W("inner_radius"), W("width")}, 16, R::none, op_fill_sector),
    op(18, "reserved_op", {W("unused1"), W("unused2"), W("unused3")}, 6, R::none, op_reserved_op),
    op(19, "wide_line", {W("x1"), W("y1"), W("x2"), W("y2")}, 8, R::none, op_wide_line),
    op(20, "wide_line_rel", {W("dx"), W("dy")}, 4, R::none, op_wide_line_rel),
    op(21, "circle", {W("centre_x"), W("centre_y"), W("x_radius"), W("y_radius"), B("fill")}, 10, R::none, op_circle),
    op(22, "circle_rel", {W("dx"), W("dy"), W("x_radius"), W("y_radius"), B("fill")}, 10, R::none, op_circle_rel),
    op(23, "dashed_line", {W("x1"), W("y1"), W("x2"), W("y2")}, 8, R::none, op_dashed_line),
    op(24, "dashed_line_rel", {W("dx"), W("dy")}, 4, R::none, op_dashed_line_rel),
    op(25, "dot_grid", {W("spacing")}, 2, R::none, op_dot_grid),
    op(26, "dot_grid_offset", {W("spacing"), W("x_offset"), W("y_offset")}, 6, R::none, op_dot_grid_offset),
    op(27, "point_list", {W("count"), {P::point_list, "list"}}, 6, R::none, op_point_list),
    op(28, "line", {W("x1"), W("y1"), W("x2"), W("y2")}, 8, R::none, op_line),
    op(29, "line_rel", {W("dx"), W("dy")}, 4, R::none, op_line_rel),
    op(30, "move_to", {W("x"), W("y")}, 4, R::none, op_move_to),
    op(31, "move_rel", {W("dx"), W("dy")}, 4, R::none, op_move_rel),
    op(32, "draw_bitmap", {{P::bitmap, "bits"}, W("rows"), W("bytes_per_row"), W("dx"), W("dy"), W("src_last_col"), W("src_last_row"), B("orientation")}, 18, R::none, op_draw_bitmap),
    op(33, "text", {W("limit"), {P::string, "str"}, W("x"), W("y")}, 10, R::none, op_text),
    op(34, "text_rel", {W("limit"), {P::string, "str"}, W("dx"), W("dy")}, 10, R::none, op_text_rel),
    op(35, "scaled_text", {W("limit"), {P::string, "str"}, W("x"), W("y"), W("size")}, 12, R::none, op_scaled_text),
    op(36, "scaled_text_rel", {W("limit"), {P::string, "str"}, W("dx"), W("dy"), W("size")}, 12, R::none, op_scaled_text_rel),
    op(37, "text_p", {{P::counted_string, "str"}, W("x"), W("y")}, 8, R::none, op_text_p),
    op(38, "text_p_rel", {{P::counted_string, "str"}, W("dx"), W("dy")}, 8, R::none, op_text_p_rel),
    op(39, "scaled_text_p", {{P::counted_string, "str"}, W("x"), W("y"), W("size")}, 10, R::none, op_scaled_text_p),
    op(40, "scaled_text_p_rel", {{P::counted_string, "str"}, W("dx"), W("dy"), W("size")}, 10, R::none, op_scaled_text_p_rel),
    op(41, "thick_line", {W("x1"), W("y1"), W("x2"), W("y2"), W("width"), B("mode")}, 12, R::none, op_thick_line),
    op(42, "thick_line_rel", {W("dx"), W("dy"), W("width"), B("mode")}, 8, R::none, op_thick_line_rel),
    op(43, "clear_rect", {W("x1"), W("y1"), W("x2"), W("y2")}, 8, R::none, op_clear_rect),
    op(44, "fill_rect", {W("x1"), W("y1"), W("x2"), W("y2")}, 8, R::none, op_fill_rect),
    op(45, "invert_rect", {W("x1"), W("y1"), W("x2"), W("y2")}, 8, R::none, op_invert_rect),
    op(46, "highlight_mode", {}, 0, R::none, op_highlight_mode),
    op(47, "normal_mode", {}, 0, R::none, op_normal_mode),
    op(48, "xor_mode", {}, 0, R::none, op_xor_mode),
    op(49, "save_region", {W("x1"), W("y1"), W("x2"), W("y2")}, 8, R::none, op_save_region),
    op(50, "restore_region", {}, 0, R::none, op_restore_region),
    op(51, "read_band", {W("first_row"), W("row_count"), {P::band_out, "band"}}, 8, R::none, op_read_band),
}};

// The slots are in order, and each Bytes figure agrees with its parameters.
static_assert([] {
  for (int i = 0; i < kOperationCount; ++i) {
    if (OperationTable[i].slot != i) return false;
    if (OperationTable[i].bytes != OperationTable[i].counted_bytes()) return false;
  }
  return true;
}());

int find_operation(std::string_view name) {
  for (const OperationInfo& info : OperationTable) {
    if (info.name == name) return info.slot;
  }
  return -1;
}

}  // namespace planar16
