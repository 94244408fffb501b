#include "driver.hpp"
#include "entry/frame.hpp"
#include "entry/operation_handlers.hpp"

// Sectors, circles, thick lines and point patterns: these slots take and remove their parameters and draw nothing yet.
namespace planar16 {

void op_fill_sector(Driver&, Frame&) {}
void op_circle(Driver&, Frame&) {}
void op_circle_rel(Driver&, Frame&) {}
void op_dot_grid(Driver&, Frame&) {}
void op_dot_grid_offset(Driver&, Frame&) {}
void op_point_list(Driver&, Frame&) {}
void op_thick_line(Driver&, Frame&) {}
void op_thick_line_rel(Driver&, Frame&) {}

}  // namespace planar16
