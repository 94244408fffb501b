/*
 * Adapters that read each operation's arguments from its call frame by index and pass them to the
 * screen functions, which do the range checks.
 */
#include "planar16/driver.hpp"
#include "planar16/entry/frame.hpp"
#include "planar16/entry/operation_handlers.hpp"
#include "planar16/screen/screen.hpp"

// Bitmaps, cursor, region save and band readback.
namespace planar16 {

// Segment 0 means no ScratchBuffer is held.
void op_get_scratch_buffer(Driver& d, Frame& f) { f.return_far(get_scratch_buffer(d)); }

void op_place_cursor(Driver& d, Frame& f) { place_cursor(d, f.low_byte(0), f.signed_word(1), f.signed_word(2)); }

void op_set_cursor_style(Driver& d, Frame& f) { set_cursor_style(d, f.low_byte(0), f.signed_word(1)); }

// Indices count arguments, not words: the far address takes only index 0.
void op_draw_bitmap(Driver& d, Frame& f) {
  draw_bitmap(d, f.far_address(0), f.signed_word(1), f.signed_word(2), f.signed_word(3), f.signed_word(4),
              f.signed_word(5), f.signed_word(6), f.low_byte(7));
}

void op_save_region(Driver& d, Frame& f) {
  save_region(d, f.signed_word(0), f.signed_word(1), f.signed_word(2), f.signed_word(3));
}

// The rectangle comes from the last accepted save, which one restore uses up.
void op_restore_region(Driver& d, Frame&) { restore_region(d); }

void op_read_band(Driver& d, Frame& f) { read_band(d, f.signed_word(0), f.signed_word(1), f.far_address(2)); }

}  // namespace planar16
