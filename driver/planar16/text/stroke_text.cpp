#include "planar16/driver.hpp"
#include "planar16/lines/stroke.hpp"
#include "planar16/platform/word16.hpp"
#include "planar16/text/stroke_font.hpp"
#include "planar16/text/text.hpp"

namespace planar16 {
namespace {

constexpr int16_t kAdvance = 8;        // the standard advance, and the overbar's length and height
constexpr int16_t kColumnPitch = 10;   // rows between characters at a negative size
constexpr uint8_t kEscapeMarker = 0xFF;
constexpr uint8_t kLastSymbolCode = 0x20;  // a lone character up to here stays a stroke glyph

bool is_escape(const CountedString& s) { return s[0] == 0 && s[1] == kEscapeMarker; }

// Size 1 at scale divisor 1 is the bitmap font's, but for a lone symbol, which it lacks.
bool goes_to_bitmap_font(const Driver& d, const CountedString& s, int16_t size) {
  const bool lone_symbol = s[0] == 1 && s[1] <= kLastSymbolCode;
  return size == 1 && d.drawing.scale == 1 && !lone_symbol;
}

// The string from the current position, in whichever font draws it.
void draw_scaled(Driver& d, const CountedString& s, int16_t size) {
  if (goes_to_bitmap_font(d, s, size)) {
    draw_counted_text(d, s);
    d.text.alternate_pending = 0;
    return;
  }
  draw_stroke_text(d, s, size);
}

// A line 8·s units long, 8·s units above the character's origin; the current position
// comes back to the origin.
void draw_overbar(Driver& d, int16_t s) {
  const int16_t x = d.drawing.cp_x;
  const int16_t y = d.drawing.cp_y;
  const int16_t length = wrap(kAdvance * s);
  move_to(d, x, wrap(y - length));
  draw_stroke(d, length, 0);
  move_to(d, x, y);
}

// The glyph's moves times s from the current position; pen-down moves are lines.
void draw_glyph(Driver& d, Span<const uint16_t> words, int16_t s) {
  for (const uint16_t word : words) {
    if (word == kEndOfGlyph) return;
    const StrokeMove m = decode_stroke(word);
    const int16_t ddx = wrap(m.dx * s);
    const int16_t ddy = wrap(m.dy * s);
    if (m.pen_down) {
      draw_stroke(d, ddx, ddy);
    } else {
      move_rel(d, ddx, ddy);
    }
  }
}

// The escape selects the alternate glyph for the next character drawn, whatever its
// code, but only a code below 20h has one.
Span<const uint16_t> glyph_for(Driver& d, uint8_t g) {
  const bool alternate = d.text.alternate_pending != 0;
  d.text.alternate_pending = 0;
  return alternate && g < kAlternateGlyphCount ? alternate_glyph(g) : primary_glyph(g);
}

}  // namespace

// |size| of 32768 stays 8000h and sizes whose products leave 16 bits wrap (8000h times
// a move is the same word taken as −32768 or as 32768); neither is a size a host uses,
// and every stroke is still clipped as line_rel clips it.
void draw_stroke_text(Driver& d, const CountedString& s, int16_t size) {
  const int16_t x0 = d.drawing.cp_x;
  const int16_t y0 = d.drawing.cp_y;
  const uint8_t n = s[0];
  if (n != 0 && size != 0) {
    const int16_t size_magnitude = magnitude(size);
    // At a negative size each character after the first starts where the previous one
    // ended, back one advance and down one pitch: a column under P0.
    int16_t ex = 0;
    int16_t ey = 0;
    if (size < 0) {
      ex = wrap(-kAdvance * size_magnitude);
      ey = wrap(kColumnPitch * size_magnitude);
    }
    for (int k = 1; k <= n; ++k) {
      if (k > 1) move_rel(d, ex, ey);
      const uint8_t c = s[k];
      if ((c & kOverbar) != 0) draw_overbar(d, size_magnitude);
      draw_glyph(d, glyph_for(d, static_cast<uint8_t>(c & 0x7F)), size_magnitude);
    }
  }
  move_to(d, x0, y0);
  d.text.alternate_pending = 0;
}

// A converted string is never the escape: a NUL-terminated string cannot hold one, and
// the byte after an empty conversion is only what an earlier conversion left there.
void scaled_text(Driver& d, int16_t limit, FarAddress str, int16_t x, int16_t y, int16_t size) {
  move_to(d, x, y);
  make_counted_string(d, limit, str);
  draw_scaled(d, d.text.conversion_buffer, size);
}

void scaled_text_rel(Driver& d, int16_t limit, FarAddress str, int16_t dx, int16_t dy, int16_t size) {
  move_rel(d, dx, dy);
  make_counted_string(d, limit, str);
  draw_scaled(d, d.text.conversion_buffer, size);
}

void scaled_text_p(Driver& d, FarAddress str, int16_t x, int16_t y, int16_t size) {
  const CountedString s = read_counted_string(d, str);
  if (is_escape(s)) {
    d.text.alternate_pending = 1;
    return;
  }
  move_to(d, x, y);
  draw_scaled(d, s, size);
}

void scaled_text_p_rel(Driver& d, FarAddress str, int16_t dx, int16_t dy, int16_t size) {
  move_rel(d, dx, dy);
  draw_scaled(d, read_counted_string(d, str), size);
}

}  // namespace planar16
