#pragma once
// The 8 × 8 bitmap font: one glyph for each code 20h to 7Fh.
#include "planar16/base/array.hpp"
#include "planar16/base/types.hpp"

namespace planar16 {

inline constexpr uint8_t kFirstBitmapCode = 0x20;
inline constexpr int kBitmapGlyphCount = 96;
inline constexpr int kGlyphRows = 8;

// A glyph's rows, bottom row first: byte 0 lies on the string's baseline row, byte 7
// seven rows above it. Bit 7 is the leftmost pixel; a 1 bit takes the current colour,
// a 0 bit leaves the screen as it is.
using BitmapGlyph = Array<uint8_t, kGlyphRows>;

// Glyph of code c at index c − 20h.
extern const Array<BitmapGlyph, kBitmapGlyphCount> BitmapFont;

}  // namespace planar16
