/*
 * Gives the drawing-state and colour operations their handlers. Each body is empty, so a call
 * returns at once, reads nothing from the Frame and leaves the Driver's drawing state and colours
 * as they were.
 */
#include "entry/driver.hpp"
#include "entry/frame.hpp"
#include "entry/operation_handlers.hpp"

// Drawing state and colours.
namespace tvga {

void op_get_extent(Driver&, Frame&) {}
void op_get_colour(Driver&, Frame&) {}
void op_set_colour(Driver&, Frame&) {}
void op_get_scale(Driver&, Frame&) {}
void op_set_scale(Driver&, Frame&) {}
void op_set_clip(Driver&, Frame&) {}
void op_set_origin(Driver&, Frame&) {}
void op_save_state(Driver&, Frame&) {}
void op_restore_state(Driver&, Frame&) {}
void op_move_to(Driver&, Frame&) {}
void op_move_rel(Driver&, Frame&) {}
void op_highlight_mode(Driver&, Frame&) {}
void op_normal_mode(Driver&, Frame&) {}
void op_xor_mode(Driver&, Frame&) {}

}  // namespace tvga
