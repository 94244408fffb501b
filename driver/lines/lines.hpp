#pragma once
// Clipped solid and dashed lines, their rasterizers, wide lines and rectangles.
#include <array>
#include <cstdint>

namespace tvga {

struct Driver;

// Logical-coordinate operations; each moves the current position to the unclipped end.
void line(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void line_rel(Driver& d, int16_t dx, int16_t dy);
void dashed_line(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void dashed_line_rel(Driver& d, int16_t dx, int16_t dy);
void wide_line(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void wide_line_rel(Driver& d, int16_t dx, int16_t dy);

// Rectangles, corners (x1, y1) ≤ (x2, y2), logical; the current position stays.
void clear_rect(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void fill_rect(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void invert_rect(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// Device-coordinate rasterizers.
void rasterize_solid_line(Driver& d, int16_t xa, int16_t ya, int16_t xb, int16_t yb);
void rasterize_dashed_line(Driver& d, int16_t xa, int16_t ya, int16_t xb, int16_t yb);

}  // namespace tvga
