#pragma once
// Text: strings in the 8 × 8 bitmap font (drawn only at scale divisor 1, a cell whole
// or not at all), strings in the stroke font (each stroke drawn as line_rel draws it,
// at any size and scale), and the identification banner. Every text operation leaves the current
// position at the string's start.
#include "planar16/base/array.hpp"
#include "planar16/base/types.hpp"
#include "planar16/platform/far_address.hpp"

namespace planar16 {

struct Driver;

// A CountedString as the driver works on it: the count byte, the characters, and the
// bytes after them as they lay in memory (the escape test reads the byte after an
// empty string's count).
using CountedString = Array<uint8_t, 256>;

// Bit 7 of a character code, in either font: a bar over the character.
inline constexpr uint8_t kOverbar = 0x80;

// Copies the host's CountedString at `str`: its count byte and max(count, 1) bytes
// after it, each read within `str`'s segment.
CountedString read_counted_string(const Driver& d, FarAddress str);

// Bitmap-font operations.
void text(Driver& d, int16_t limit, FarAddress str, int16_t x, int16_t y);
void text_rel(Driver& d, int16_t limit, FarAddress str, int16_t dx, int16_t dy);
void text_p(Driver& d, FarAddress str, int16_t x, int16_t y);
void text_p_rel(Driver& d, FarAddress str, int16_t dx, int16_t dy);
void show_identification(Driver& d);

// Stroke-font operations.
void scaled_text(Driver& d, int16_t limit, FarAddress str, int16_t x, int16_t y, int16_t size);
void scaled_text_rel(Driver& d, int16_t limit, FarAddress str, int16_t dx, int16_t dy, int16_t size);
void scaled_text_p(Driver& d, FarAddress str, int16_t x, int16_t y, int16_t size);
void scaled_text_p_rel(Driver& d, FarAddress str, int16_t dx, int16_t dy, int16_t size);

// Converts the NUL-terminated string at `str` into `conversion_buffer`: at most limit + 1
// characters, never more than 255. A negative limit gives an empty string and one
// whose limit + 1 passes 32767 scans 255 bytes, as any limit of 254 or more does.
void make_counted_string(Driver& d, int16_t limit, FarAddress str);

// Draws `s` in the bitmap font from the current position, with the clip tests of
// bitmap text (the whole string's rows, then each character's columns).
void draw_counted_text(Driver& d, const CountedString& s);

// One character cell with its baseline row on device row `y`, from device column `x`,
// without clip tests: colour_setup, the glyph of the code's low seven bits (none below
// 20h), and for bit 7 a bar above the cell. Bytes off the screen (reachable only by a
// clip window and origin that map outside it, or by the bar of a cell in the top rows)
// are not written.
void put_glyph(Driver& d, uint8_t code, int16_t x, int16_t y);

// Draws `s` in the stroke font from the current position at `size` (negative: in a
// column), then puts the current position back and clears alternate_pending.
void draw_stroke_text(Driver& d, const CountedString& s, int16_t size);

}  // namespace planar16
