/*
 * Gives the line and rectangle handlers their definitions; each body is empty, so a call leaves
 * the driver and the frame untouched.
 */
#include "entry/driver.hpp"
#include "entry/frame.hpp"
#include "entry/operation_handlers.hpp"

// Lines and rectangles.
namespace tvga {

// The parameter list must match TVGA_HANDLER's, or this becomes a separate overload and the
// declared handler stays undefined.
void op_reserved_op(Driver&, Frame&) {}
void op_wide_line(Driver&, Frame&) {}
void op_wide_line_rel(Driver&, Frame&) {}
void op_dashed_line(Driver&, Frame&) {}
void op_dashed_line_rel(Driver&, Frame&) {}
void op_line(Driver&, Frame&) {}
void op_line_rel(Driver&, Frame&) {}
void op_clear_rect(Driver&, Frame&) {}
void op_fill_rect(Driver&, Frame&) {}
void op_invert_rect(Driver&, Frame&) {}

}  // namespace tvga
