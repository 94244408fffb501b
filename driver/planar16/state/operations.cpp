/*
 * Hands each drawing-state and colour call to the routine that does the work, taking arguments
 * from the Frame by position and returning the colour or the divisor through it.
 */
#include "planar16/driver.hpp"
#include "planar16/entry/frame.hpp"
#include "planar16/entry/operation_handlers.hpp"
#include "planar16/state/colours.hpp"
#include "planar16/state/drawing_state.hpp"

// Drawing state and colours.
namespace planar16 {

// Both results go to memory at the caller's addresses, the largest column through argument 0 and
// the largest row through argument 1.
void op_get_extent(Driver& d, Frame& f) { get_extent(d, f.far_address(0), f.far_address(1)); }
void op_get_colour(Driver& d, Frame& f) { f.return_byte(get_colour(d)); }
void op_set_colour(Driver& d, Frame& f) { set_colour(d, f.low_byte(0)); }
void op_get_scale(Driver& d, Frame& f) { f.return_word(get_scale(d)); }
// Taken unsigned: FFFFh arrives as 65535, which set_scale refuses, leaving the divisor as it was.
void op_set_scale(Driver& d, Frame& f) { set_scale(d, f.word(0)); }
void op_set_clip(Driver& d, Frame& f) {
  set_clip(d, f.signed_word(0), f.signed_word(1), f.signed_word(2), f.signed_word(3));
}
void op_set_origin(Driver& d, Frame& f) { set_origin(d, f.signed_word(0), f.signed_word(1)); }
void op_save_state(Driver& d, Frame&) { save_state(d); }
void op_restore_state(Driver& d, Frame&) { restore_state(d); }
void op_move_to(Driver& d, Frame& f) { move_to(d, f.signed_word(0), f.signed_word(1)); }
void op_move_rel(Driver& d, Frame& f) { move_rel(d, f.signed_word(0), f.signed_word(1)); }
void op_highlight_mode(Driver& d, Frame&) { highlight_mode(d); }
void op_normal_mode(Driver& d, Frame&) { normal_mode(d); }
void op_xor_mode(Driver& d, Frame&) { xor_mode(d); }

}  // namespace planar16
