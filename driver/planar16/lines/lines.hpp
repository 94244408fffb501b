#pragma once
// Clipped solid and dashed lines, their rasterizers and wide lines. The rectangles,
// which share their clip window and mapping, are in rectangles.hpp.
//
// Out of contract (a host whose clip window, origin and scale map points off the
// 1024 × 768 screen, or whose end points lie more than 32767 units apart) the
// routines stay inside video memory's screen area and always end:
// - the clip rejects a segment whose intersection quotient does not fit in 16 bits
//   (where the adapter's processor would fault) or that still lies outside after four
//   moves (which a segment of 16-bit differences never needs); the current position
//   still moves to the unclipped end;
// - the rasterizers write exactly the pixels of the same walk that lie on the screen,
//   and nothing for a span or run given in the wrong order; a stepping walk passes the
//   steps before the screen in one move and stops at its edge, so no call steps
//   through pixels it cannot draw, and keeps its decision value in full width
//   (docs/out-of-contract.md says where that differs from a 16-bit one).
// Inside the contract every point is on the screen and none of this changes a pixel.
//
// A clip window stored with a minimum above its maximum holds no point, so nothing is
// drawn in it: the general clip rejects every segment by itself, and the range tests of
// axis-parallel lines reject the crossed ends their clamps would give.
#include "planar16/base/array.hpp"
#include "planar16/base/bounded_list.hpp"
#include "planar16/base/optional.hpp"
#include "planar16/base/types.hpp"
#include "planar16/lines/stroke.hpp"
#include "planar16/platform/word16.hpp"
#include "planar16/state/drawing_state.hpp"

namespace planar16 {

struct Driver;
struct FrameBuffer;

// Logical-coordinate operations; each moves the current position to the unclipped end.
void line(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// The pen's stroke itself, so that its gate calls the stroke with nothing between.
inline void line_rel(Driver& d, int16_t dx, int16_t dy) { draw_stroke(d, dx, dy); }
void dashed_line(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void dashed_line_rel(Driver& d, int16_t dx, int16_t dy);
void wide_line(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void wide_line_rel(Driver& d, int16_t dx, int16_t dy);

// What line(x1, y1, x2, y2) draws, without drawing it or moving the current position:
// its clipped ends mapped to the device and ordered as it hands them to
// rasterize_solid_line, or none when nothing of it lies in the clip window.
struct DeviceSegment {
  DevicePoint a, b;
  friend constexpr bool operator==(const DeviceSegment&, const DeviceSegment&) = default;
};
Optional<DeviceSegment> solid_line_segment(const Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Draws it as line does: one pixel when its ends coincide, else the rasterized line.
void draw_solid_segment(Driver& d, DeviceSegment s);

// The device columns of the level segment from x0 to x1 as line clips and maps them,
// left ≤ right, or none when nothing of them lies in the clip window's columns (also
// when the window is stored crossed). The row is left to the caller.
struct LevelColumns {
  int16_t left, right;
};
Optional<LevelColumns> level_columns(const Driver& d, int16_t x0, int16_t x1);

// A stretch of one 45° line of the screen: the pixels (x, c + y_step·x) for x from
// x_first to x_last, none when x_first > x_last.
struct DiagonalStretch {
  int16_t y_step;  // +1 or −1
  int16_t c;
  int16_t x_first, x_last;
  bool empty() const { return x_first > x_last; }
};
// The pixels draw_solid_segment writes for a slanted segment, appended to `out` as the
// stretches of its runs of diagonal steps, each cut to the screen (a run that leaves the
// screen is none), when it has at most `most` runs that reach the screen and out has
// room for them; false, with `out` as it was, for other segments. Each pixel comes in one stretch only. An exact
// diagonal is one run, through the 16-bit wrap when an end lies off the screen, and a
// walk near 45° a few.
inline constexpr size_t kMostDiagonalRuns = 256;
using DiagonalRuns = BoundedList<DiagonalStretch, kMostDiagonalRuns>;
bool screen_diagonals(DeviceSegment s, size_t most, DiagonalRuns& out);

// Device-coordinate rasterizers.
void rasterize_solid_line(FrameBuffer& fb, int16_t xa, int16_t ya, int16_t xb, int16_t yb);
void rasterize_dashed_line(FrameBuffer& fb, int16_t xa, int16_t ya, int16_t xb, int16_t yb);

// Pixels 0 and 1 of every four are drawn.
inline constexpr Array<uint8_t, 4> DashPattern = {0xFF, 0xFF, 0x00, 0x00};

// WideLineOffsets: the start and end offsets of the two strokes beside a wide line,
// one row per direction class at scale 1, then the same four rows doubled.
struct WideLineOffset {
  int16_t x, y;
  friend constexpr bool operator==(WideLineOffset, WideLineOffset) = default;
};
struct WideLineRow {
  WideLineOffset stroke1_start, stroke1_end, stroke2_start, stroke2_end;
  friend constexpr bool operator==(const WideLineRow&, const WideLineRow&) = default;
};
enum WideLineClass : uint8_t { kSteep, kShallow, kDiagonalOppositeSigns, kDiagonalSameSign };
inline constexpr int kWideLineClasses = 4;
inline constexpr Array<WideLineRow, 2 * kWideLineClasses> WideLineOffsets = {{
    // scale 1
    {{-1, 0}, {-1, 0}, {+1, 0}, {+1, 0}},  // steep: a column left and right
    {{0, -1}, {0, -1}, {0, +1}, {0, +1}},  // shallow: a row above and below
    {{-1, 0}, {0, -1}, {0, +1}, {+1, 0}},  // diagonal, dx and dy of opposite signs
    {{0, -1}, {+1, 0}, {-1, 0}, {0, +1}},  // diagonal, dx and dy of the same sign
    // scale 2
    {{-2, 0}, {-2, 0}, {+2, 0}, {+2, 0}},
    {{0, -2}, {0, -2}, {0, +2}, {0, +2}},
    {{-2, 0}, {0, -2}, {0, +2}, {+2, 0}},
    {{0, -2}, {+2, 0}, {-2, 0}, {0, +2}},
}};
static_assert(sizeof(WideLineOffsets) == 8 * 8 * sizeof(int16_t));
static_assert([] {
  constexpr auto twice = [](WideLineOffset o) {
    return WideLineOffset{wrap(2 * o.x), wrap(2 * o.y)};
  };
  for (int c = 0; c < kWideLineClasses; ++c) {
    const WideLineRow& one = WideLineOffsets[c];
    const WideLineRow doubled{twice(one.stroke1_start), twice(one.stroke1_end), twice(one.stroke2_start),
                              twice(one.stroke2_end)};
    if (!(WideLineOffsets[c + kWideLineClasses] == doubled)) return false;
  }
  return true;
}());

}  // namespace planar16
