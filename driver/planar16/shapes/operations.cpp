/*
 * Reads each operation's arguments from numbered frame slots, signed or unsigned as the shape
 * function takes them, and leaves range checks to that function.
 */
#include "planar16/driver.hpp"
#include "planar16/entry/frame.hpp"
#include "planar16/entry/operation_handlers.hpp"
#include "planar16/shapes/shapes.hpp"

// Sectors, circles, thick lines and point patterns.
namespace planar16 {

void op_fill_sector(Driver& d, Frame& f) {
  fill_sector(d, f.signed_word(0), f.signed_word(1), f.signed_word(2), f.signed_word(3), f.signed_word(4),
              f.signed_word(5), f.signed_word(6), f.signed_word(7));
}

void op_circle(Driver& d, Frame& f) {
  // The radii are unsigned, so 8000h arrives as 32768 and circle refuses it, though the current
  // position has by then moved to the centre.
  circle(d, f.signed_word(0), f.signed_word(1), f.word(2), f.word(3), f.low_byte(4));
}
void op_circle_rel(Driver& d, Frame& f) {
  circle_rel(d, f.signed_word(0), f.signed_word(1), f.word(2), f.word(3), f.low_byte(4));
}

void op_dot_grid(Driver& d, Frame& f) { dot_grid(d, f.word(0)); }
void op_dot_grid_offset(Driver& d, Frame& f) {
  dot_grid_offset(d, f.word(0), f.signed_word(1), f.signed_word(2));
}
// A count of zero or less still plots the first point, because point_list raises it to 1.
void op_point_list(Driver& d, Frame& f) { point_list(d, f.signed_word(0), f.far_address(1)); }

void op_thick_line(Driver& d, Frame& f) {
  thick_line(d, f.signed_word(0), f.signed_word(1), f.signed_word(2), f.signed_word(3), f.word(4), f.low_byte(5));
}
void op_thick_line_rel(Driver& d, Frame& f) {
  thick_line_rel(d, f.signed_word(0), f.signed_word(1), f.word(2), f.low_byte(3));
}

}  // namespace planar16
