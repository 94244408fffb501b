/*
 * Declares one function per slot, all with the signature of OperationHandler, so that each takes
 * its input from the Frame and leaves its result there. The definitions for graphics mode and
 * buffers call the plain function of the same name and put a returned word in AX through the
 * Frame.
 */
#pragma once
// One handler per slot: it takes the parameters from the frame, performs the operation
// and sets the result. Each subsystem defines its handlers in its operations.cpp.
namespace planar16 {

// Incomplete types are enough here because the declarations only take references; a file that
// defines a handler needs the full types.
struct Driver;
class Frame;

// PLANAR16_HANDLER(move_to) becomes void op_move_to(Driver& d, Frame& f), and the prefix lets it
// stand beside a plain move_to in the same namespace.
#define PLANAR16_HANDLER(name) void op_##name(Driver& d, Frame& f)
// entry/
PLANAR16_HANDLER(enter_graphics); PLANAR16_HANDLER(leave_graphics);
PLANAR16_HANDLER(acquire_buffers); PLANAR16_HANDLER(release_buffers);
// state/
PLANAR16_HANDLER(get_extent); PLANAR16_HANDLER(get_colour); PLANAR16_HANDLER(set_colour);
PLANAR16_HANDLER(get_scale); PLANAR16_HANDLER(set_scale); PLANAR16_HANDLER(set_clip);
PLANAR16_HANDLER(set_origin); PLANAR16_HANDLER(save_state); PLANAR16_HANDLER(restore_state);
PLANAR16_HANDLER(move_to); PLANAR16_HANDLER(move_rel);
PLANAR16_HANDLER(highlight_mode); PLANAR16_HANDLER(normal_mode); PLANAR16_HANDLER(xor_mode);
// lines/
PLANAR16_HANDLER(reserved_op); PLANAR16_HANDLER(wide_line); PLANAR16_HANDLER(wide_line_rel);
PLANAR16_HANDLER(dashed_line); PLANAR16_HANDLER(dashed_line_rel);
PLANAR16_HANDLER(line); PLANAR16_HANDLER(line_rel);
PLANAR16_HANDLER(clear_rect); PLANAR16_HANDLER(fill_rect); PLANAR16_HANDLER(invert_rect);
// shapes/
PLANAR16_HANDLER(fill_sector); PLANAR16_HANDLER(circle); PLANAR16_HANDLER(circle_rel);
PLANAR16_HANDLER(dot_grid); PLANAR16_HANDLER(dot_grid_offset); PLANAR16_HANDLER(point_list);
PLANAR16_HANDLER(thick_line); PLANAR16_HANDLER(thick_line_rel);
// text/
PLANAR16_HANDLER(show_identification);
PLANAR16_HANDLER(text); PLANAR16_HANDLER(text_rel);
PLANAR16_HANDLER(scaled_text); PLANAR16_HANDLER(scaled_text_rel);
PLANAR16_HANDLER(text_p); PLANAR16_HANDLER(text_p_rel);
PLANAR16_HANDLER(scaled_text_p); PLANAR16_HANDLER(scaled_text_p_rel);
// screen/
PLANAR16_HANDLER(get_scratch_buffer); PLANAR16_HANDLER(place_cursor); PLANAR16_HANDLER(set_cursor_style);
PLANAR16_HANDLER(draw_bitmap); PLANAR16_HANDLER(save_region); PLANAR16_HANDLER(restore_region);
PLANAR16_HANDLER(read_band);
#undef PLANAR16_HANDLER

}  // namespace planar16
