#pragma once
// One handler per slot: it takes the parameters from the frame, performs the operation
// and sets the result. Each subsystem defines its handlers in its operations.cpp.
namespace tvga {

struct Driver;
class Frame;

#define TVGA_HANDLER(name) void op_##name(Driver& d, Frame& f)
// entry/
TVGA_HANDLER(enter_graphics); TVGA_HANDLER(leave_graphics);
TVGA_HANDLER(acquire_buffers); TVGA_HANDLER(release_buffers);
// state/
TVGA_HANDLER(get_extent); TVGA_HANDLER(get_colour); TVGA_HANDLER(set_colour);
TVGA_HANDLER(get_scale); TVGA_HANDLER(set_scale); TVGA_HANDLER(set_clip);
TVGA_HANDLER(set_origin); TVGA_HANDLER(save_state); TVGA_HANDLER(restore_state);
TVGA_HANDLER(move_to); TVGA_HANDLER(move_rel);
TVGA_HANDLER(highlight_mode); TVGA_HANDLER(normal_mode); TVGA_HANDLER(xor_mode);
// lines/
TVGA_HANDLER(reserved_op); TVGA_HANDLER(wide_line); TVGA_HANDLER(wide_line_rel);
TVGA_HANDLER(dashed_line); TVGA_HANDLER(dashed_line_rel);
TVGA_HANDLER(line); TVGA_HANDLER(line_rel);
TVGA_HANDLER(clear_rect); TVGA_HANDLER(fill_rect); TVGA_HANDLER(invert_rect);
// shapes/
TVGA_HANDLER(fill_sector); TVGA_HANDLER(circle); TVGA_HANDLER(circle_rel);
TVGA_HANDLER(dot_grid); TVGA_HANDLER(dot_grid_offset); TVGA_HANDLER(point_list);
TVGA_HANDLER(thick_line); TVGA_HANDLER(thick_line_rel);
// text/
TVGA_HANDLER(show_identification);
TVGA_HANDLER(text); TVGA_HANDLER(text_rel);
TVGA_HANDLER(scaled_text); TVGA_HANDLER(scaled_text_rel);
TVGA_HANDLER(text_p); TVGA_HANDLER(text_p_rel);
TVGA_HANDLER(scaled_text_p); TVGA_HANDLER(scaled_text_p_rel);
// screen/
TVGA_HANDLER(get_scratch_buffer); TVGA_HANDLER(place_cursor); TVGA_HANDLER(set_cursor_style);
TVGA_HANDLER(draw_bitmap); TVGA_HANDLER(save_region); TVGA_HANDLER(restore_region);
TVGA_HANDLER(read_band);
#undef TVGA_HANDLER

}  // namespace tvga
