#include "driver.hpp"
#include "entry/frame.hpp"
#include "entry/operation_handlers.hpp"

// Bitmaps, cursor, region save and band readback: these slots take and remove their parameters and do nothing yet.
namespace planar16 {

void op_get_scratch_buffer(Driver&, Frame&) {}
void op_place_cursor(Driver&, Frame&) {}
void op_set_cursor_style(Driver&, Frame&) {}
void op_draw_bitmap(Driver&, Frame&) {}
void op_save_region(Driver&, Frame&) {}
void op_restore_region(Driver&, Frame&) {}
void op_read_band(Driver&, Frame&) {}

}  // namespace planar16
