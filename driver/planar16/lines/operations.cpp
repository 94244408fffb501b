/*
 * Unpacks the signed coordinate words of a call's frame and passes them on unchanged to the line
 * and rectangle routines, which do the clipping, mapping and drawing.
 */
#include "planar16/driver.hpp"
#include "planar16/entry/frame.hpp"
#include "planar16/entry/operation_handlers.hpp"
#include "planar16/lines/lines.hpp"

// Lines and rectangles.
namespace planar16 {

// Takes three words and does nothing with them.
void op_reserved_op(Driver&, Frame&) {}

void op_wide_line(Driver& d, Frame& f) {
  wide_line(d, f.signed_word(0), f.signed_word(1), f.signed_word(2), f.signed_word(3));
}
// Words 0 and 1 are a displacement, dx then dy, so the line's start comes from the driver's state,
// not the frame.
void op_wide_line_rel(Driver& d, Frame& f) { wide_line_rel(d, f.signed_word(0), f.signed_word(1)); }

void op_dashed_line(Driver& d, Frame& f) {
  dashed_line(d, f.signed_word(0), f.signed_word(1), f.signed_word(2), f.signed_word(3));
}
void op_dashed_line_rel(Driver& d, Frame& f) { dashed_line_rel(d, f.signed_word(0), f.signed_word(1)); }

void op_line(Driver& d, Frame& f) {
  line(d, f.signed_word(0), f.signed_word(1), f.signed_word(2), f.signed_word(3));
}
void op_line_rel(Driver& d, Frame& f) { line_rel(d, f.signed_word(0), f.signed_word(1)); }

// Corners are not put in order here: the frame must hold (x1, y1) ≤ (x2, y2). Unlike the line
// operations, rectangles leave the current position alone.
void op_clear_rect(Driver& d, Frame& f) {
  clear_rect(d, f.signed_word(0), f.signed_word(1), f.signed_word(2), f.signed_word(3));
}
void op_fill_rect(Driver& d, Frame& f) {
  fill_rect(d, f.signed_word(0), f.signed_word(1), f.signed_word(2), f.signed_word(3));
}
void op_invert_rect(Driver& d, Frame& f) {
  invert_rect(d, f.signed_word(0), f.signed_word(1), f.signed_word(2), f.signed_word(3));
}

}  // namespace planar16
