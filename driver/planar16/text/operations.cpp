/*
 * Passes the text calls from the Frame to the text routines, with a far address taking one
 * argument index just as a word does.
 */
#include "planar16/driver.hpp"
#include "planar16/entry/frame.hpp"
#include "planar16/entry/operation_handlers.hpp"
#include "planar16/text/text.hpp"

// Text.
namespace planar16 {

void op_show_identification(Driver& d, Frame&) { show_identification(d); }

// A limit of 9 lets up to 10 characters through, since make_counted_string scans limit + 1 bytes
// unless a zero byte comes sooner.
void op_text(Driver& d, Frame& f) {
  text(d, f.signed_word(0), f.far_address(1), f.signed_word(2), f.signed_word(3));
}

// The last two words are steps from the current position, which moves even when the divisor is not
// 1 and nothing is drawn.
void op_text_rel(Driver& d, Frame& f) {
  text_rel(d, f.signed_word(0), f.far_address(1), f.signed_word(2), f.signed_word(3));
}

void op_scaled_text(Driver& d, Frame& f) {
  scaled_text(d, f.signed_word(0), f.far_address(1), f.signed_word(2), f.signed_word(3),
              f.signed_word(4));
}

void op_scaled_text_rel(Driver& d, Frame& f) {
  scaled_text_rel(d, f.signed_word(0), f.far_address(1), f.signed_word(2), f.signed_word(3),
                  f.signed_word(4));
}

// The string's first byte gives its length, so no limit is passed and the coordinates start at
// index 1.
void op_text_p(Driver& d, Frame& f) { text_p(d, f.far_address(0), f.signed_word(1), f.signed_word(2)); }

void op_text_p_rel(Driver& d, Frame& f) {
  text_p_rel(d, f.far_address(0), f.signed_word(1), f.signed_word(2));
}

void op_scaled_text_p(Driver& d, Frame& f) {
  scaled_text_p(d, f.far_address(0), f.signed_word(1), f.signed_word(2), f.signed_word(3));
}

void op_scaled_text_p_rel(Driver& d, Frame& f) {
  scaled_text_p_rel(d, f.far_address(0), f.signed_word(1), f.signed_word(2), f.signed_word(3));
}

}  // namespace planar16
