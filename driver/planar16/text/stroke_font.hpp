#pragma once
// The stroke font: every glyph a list of relative pen moves from its origin, the left
// end of its baseline; where the last move leaves the pen is the next glyph's origin.
#include "planar16/base/array.hpp"
#include "planar16/base/span.hpp"
#include "planar16/base/types.hpp"

namespace planar16 {

// Stroke word: bits 0–7 dx (8-bit two's complement), bits 8–14 dy (7-bit two's
// complement, positive downwards), bit 15 set = draw a line over the move. The word
// 0000h ends the glyph, so a pen-up move of (0, 0) cannot be written.
inline constexpr uint16_t kEndOfGlyph = 0x0000;
inline constexpr uint16_t kPenDown = 0x8000;

struct StrokeMove {
  int16_t dx;
  int16_t dy;
  bool pen_down;
  friend constexpr bool operator==(StrokeMove, StrokeMove) = default;
};

constexpr StrokeMove decode_stroke(uint16_t word) {
  const auto dx = static_cast<int8_t>(word & 0xFF);
  const int dy7 = (word >> 8) & 0x7F;
  const auto dy = static_cast<int16_t>(dy7 >= 0x40 ? dy7 - 0x80 : dy7);
  return {dx, dy, (word & kPenDown) != 0};
}

inline constexpr int kPrimaryGlyphCount = 128;   // codes 00h–7Fh
inline constexpr int kAlternateGlyphCount = 32;  // codes 00h–1Fh, selected by the escape
inline constexpr int kMaxGlyphMoves = 17;

struct StrokeFontTables {
  // Index into `words` of each code's first stroke word.
  Array<uint16_t, kPrimaryGlyphCount> primary;
  Array<uint16_t, kAlternateGlyphCount> alternate;
  // All glyphs' stroke words, each glyph ending with kEndOfGlyph.
  Span<const uint16_t> words;
};

extern const StrokeFontTables StrokeFont;

// The stroke words from the glyph of `code` (< 80h) on; its end word comes before the
// span ends.
Span<const uint16_t> primary_glyph(uint8_t code);
// The same in the alternate table (`code` < 20h).
Span<const uint16_t> alternate_glyph(uint8_t code);

}  // namespace planar16
