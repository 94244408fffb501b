#pragma once
// Filled shapes and point patterns: ring sectors, circles and ovals, thick lines, dot
// grids and point lists. All take logical coordinates and draw in the current colour
// and raster function; sectors, circles and thick lines draw through `line`,
// `fill_rect` and the SpanBuffer (span_buffer.hpp), so every stroke is clipped and
// mapped as a host's line would be.
//
// The driver's arithmetic is 16-bit and wraps, as each routine below says. Where the
// inputs leave a routine's domain the call is refused: nothing is drawn, nothing in
// the ScratchBuffer changes, and the current position is left where a rejected shape
// of that kind leaves it.
#include "planar16/base/types.hpp"
#include "planar16/platform/far_address.hpp"
#include "planar16/platform/word16.hpp"

namespace planar16 {

struct Driver;

// --- Ring sectors -----------------------------------------------------------------
// fill_sector: the part of the ring of radii inner .. inner + width − 1 (width made
// odd) between the rays from the centre through two direction points, which must lie
// in one half of the circle (left or right of the centre's column). Its outline is
// recorded in the SpanBuffer and each row drawn with `line`; the current position is
// left at the right end of the last row drawn, or unchanged when nothing is drawn.
// Refused: an outer radius above 32767, and a direction vector (direction point minus
// centre) longer than 32767, the largest the sector root takes; without a
// ScratchBuffer the sector draws nothing. The SpanBuffer (span_buffer.hpp) holds at
// most SpanBuffer::kCapacity rows, all the ScratchBuffer has, so a taller row range is
// cut there, and its empty marker stops at the 16-bit limits instead of wrapping into
// the window.
void fill_sector(Driver& d, Point16 centre, Point16 first, Point16 second, int16_t inner_radius, int16_t width);

// The sector root of n (n ≤ 32767²): the largest g ≥ 1 with g × (g − 1) ≤ n, the
// nearest integer to √n, found by at most 14 halving steps from a guess by n's size.
uint16_t sector_root(uint32_t n);
// |a| × b / c rounded half up, with a's sign (b ≥ 0, c > 0).
int16_t scaled_coordinate(int16_t a, int16_t b, int16_t c);

// --- Circles and ovals ------------------------------------------------------------
// circle, circle_rel: a circle, or an oval (two half-circles of the smaller radius
// joined by straight sides), as an outline (low byte of `fill` 0) or filled. The
// current position is the centre afterwards, except after a filled shape: the right
// end of the last span for a circle, the band's second end for an oval.
// Radii are 1 .. 32767 units; a zero radius draws nothing, and one above 32767 is
// refused the same way (the current position is the centre). The decision value of
// the midpoint walk is kept in 32 bits, so every radius draws its circle. A filled
// oval's band, of width 2 × small + 1, is refused where thick_line refuses the width.
void circle(Driver& d, int16_t centre_x, int16_t centre_y, uint16_t x_radius, uint16_t y_radius,
            uint8_t fill);
void circle_rel(Driver& d, int16_t dx, int16_t dy, uint16_t x_radius, uint16_t y_radius, uint8_t fill);
// circle(cx, cy, r, r, 1) as a band's round end, after which the band sets the current
// position: the walk stops once none of its rows to come lies in the clip window.
void round_end(Driver& d, int16_t centre_x, int16_t centre_y, uint16_t radius);

// --- Thick lines ------------------------------------------------------------------
// thick_line, thick_line_rel: the band of width `width` (made odd) whose centre line
// runs from (x1, y1) to (x2, y2): its outline (mode's low byte 0), filled with square
// ends (any other mode), or filled with round ends (2). The current position is
// (x2, y2) afterwards in every case.
// Refused: widths above 32767 (0 counts as 1), and ends more than 32767 units apart on
// either axis. The band root sums its guess and quotient in 32 bits, where a 16-bit
// sum would wrap for the longest bands near 45° and give a wrong width; wherever it
// does not wrap the two agree. The side walks keep their decision values in 32 bits,
// and the general fill's device columns are formed without 16-bit wrap, so a row that
// reaches far past the window is still cut to the screen instead of vanishing. Without a ScratchBuffer a filled band that is neither
// axis-parallel nor at 45° draws nothing, its round ends included.
void thick_line(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t width, uint8_t mode);
void thick_line_rel(Driver& d, int16_t dx, int16_t dy, uint16_t width, uint8_t mode);

// The band root of n from the guess g: at most 8 steps g ← (g + n / g) / 2 with the
// quotient rounded half up; the limit decides where guesses alternate.
uint16_t band_root(uint32_t n, uint16_t guess);

// --- Dot grids and point lists ----------------------------------------------------
// dot_grid, dot_grid_offset: the clip window covered by dots `spacing` logical units
// apart from (clip_xmin + x_offset, clip_ymin + y_offset), computed in device pixels;
// the current position is not used. Refused: spacing 0 and negative offsets. Dots
// that fall off the screen are not written, and the grid finds the dots on the screen
// from the first dot and the step, so a grid of a billion dots costs only those on
// the screen. When the step is 0 every dot lands on the first one's pixel: it is
// written once when the count is odd and twice when even, which under OR and XOR is
// what that many writes leave.
void dot_grid(Driver& d, uint16_t spacing);
void dot_grid_offset(Driver& d, uint16_t spacing, int16_t x_offset, int16_t y_offset);

// point_list: the PointList at `list` (pairs of words x, y: a base point, then offsets
// from it), up to `count` pairs or the first (0, 0) offset; the base point is plotted
// whatever the count. The current position is unchanged. Refused: counts above
// kMostPointListPairs.
void point_list(Driver& d, int16_t count, FarAddress list);
inline constexpr int16_t kMostPointListPairs = 8190;

}  // namespace planar16
