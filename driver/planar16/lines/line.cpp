// Solid and dashed lines in logical coordinates: the current position, the clip against
// the clip window, the mapping to device pixels and the hand-over to a rasterizer.
#include "planar16/base/algorithm.hpp"
#include "planar16/base/optional.hpp"
#include "planar16/base/types.hpp"
#include "planar16/driver.hpp"
#include "planar16/lines/lines.hpp"
#include "planar16/lines/segment_clip.hpp"
#include "planar16/lines/stroke.hpp"
#include "planar16/platform/word16.hpp"
#include "planar16/state/drawing_state.hpp"
#include "planar16/video/frame_buffer.hpp"

namespace planar16 {
namespace {

using LogicalPoint = Point16;

struct Segment {
  LogicalPoint a, b;  // a is the end the clip moves
};

// OutCode bits: which bound of the clip window a point lies beyond. Of 8 and 4 at most
// one is set, and of 2 and 1; a point on a bound is inside.
using OutCode = uint8_t;
constexpr OutCode kPastYmax = 8;
constexpr OutCode kBeforeYmin = 4;
constexpr OutCode kPastXmax = 2;
constexpr OutCode kBeforeXmin = 1;

// A segment of 16-bit differences is inside, or rejected, after at most four moves
// (two per end); one that is not has wrapped, and is rejected.
constexpr int kMostClipMoves = 4;

OutCode out_code(const DrawingState& s, LogicalPoint p) {
  OutCode code = 0;
  if (p.y > s.clip_ymax) {
    code = kPastYmax;
  } else if (p.y < s.clip_ymin) {
    code = kBeforeYmin;
  }
  if (p.x > s.clip_xmax) {
    code |= kPastXmax;
  } else if (p.x < s.clip_xmin) {
    code |= kBeforeXmin;
  }
  return code;
}

// (a × b) ÷ c with the full 32-bit product and a signed division truncated toward zero.
// The quotient of a segment of 16-bit differences always fits in 16 bits; one that
// does not (where the processor would raise its divide error) gives none. c is never
// 0: one end lies strictly beyond the bound and the other does not, so they differ.
Optional<int16_t> clip_quotient(int16_t a, int16_t b, int16_t c) {
  const int32_t q = (int32_t{a} * int32_t{b}) / int32_t{c};
  if (q < kInt16Min || q > kInt16Max) return kNoValue;
  return wrap(q);
}

// Moves `a` along the segment onto the row `bound`.
bool move_onto_row(LogicalPoint& a, LogicalPoint b, int16_t bound) {
  const auto q = clip_quotient(wrap(b.x - a.x), wrap(bound - a.y), wrap(b.y - a.y));
  if (!q) return false;
  a.x = wrap(a.x + *q);
  a.y = bound;
  return true;
}

// Moves `a` along the segment onto the column `bound`.
bool move_onto_column(LogicalPoint& a, LogicalPoint b, int16_t bound) {
  const auto q = clip_quotient(wrap(b.y - a.y), wrap(bound - a.x), wrap(b.x - a.x));
  if (!q) return false;
  a.y = wrap(a.y + *q);
  a.x = bound;
  return true;
}

// One move: onto the bound of the first bit of 8, 4, 2, 1 set in `code`.
bool move_onto_bound(const DrawingState& s, LogicalPoint& a, LogicalPoint b, OutCode code) {
  if (code & kPastYmax) return move_onto_row(a, b, s.clip_ymax);
  if (code & kBeforeYmin) return move_onto_row(a, b, s.clip_ymin);
  if (code & kPastXmax) return move_onto_column(a, b, s.clip_xmax);
  return move_onto_column(a, b, s.clip_xmin);
}

// Whether a segment at 45° lies on a line that passes by the window. Its moves would
// follow that line exactly (each quotient is a difference of the segment, less than
// 32768), so they could never find a point inside: it is rejected as the moves would
// reject it, without them. A diagonal band's lines come by the tens of thousands, most
// of them beside the window.
bool diagonal_passes_by(const DrawingState& s, LogicalPoint a, LogicalPoint b) {
  const int32_t dx = int32_t{b.x} - a.x, dy = int32_t{b.y} - a.y;
  if (dx > kInt16Max || dx < -kInt16Max) return false;
  if (dx == dy) {
    const int32_t d = int32_t{a.y} - a.x;  // y = x + d
    return d < int32_t{s.clip_ymin} - s.clip_xmax || d > int32_t{s.clip_ymax} - s.clip_xmin;
  }
  if (dx == -dy) {
    const int32_t e = int32_t{a.x} + a.y;  // y = e − x
    return e < int32_t{s.clip_xmin} + s.clip_ymin || e > int32_t{s.clip_xmax} + s.clip_ymax;
  }
  return false;
}

}  // namespace

namespace {

// Cohen–Sutherland: true when a part of a..b is inside; a and b are then its ends, in
// the order the exchanges left them. B's code is taken once: after an exchange B is the
// end that was found inside. The driver's clip tests first for a segment on a 45° line
// beside the window; the moves alone are the reference that test keeps to.
enum class FirstTest { beside_window, none };
template <FirstTest kFirst>
bool clip_moves(const DrawingState& s, LogicalPoint& a, LogicalPoint& b) {
  if (kFirst == FirstTest::beside_window && diagonal_passes_by(s, a, b)) return false;
  OutCode code_b = out_code(s, b);
  for (int moves = 0;; ++moves) {
    OutCode code_a = out_code(s, a);
    if ((code_a & code_b) != 0) return false;
    if (code_a == 0 && code_b == 0) return true;
    if (code_a == 0) {
      swap(a, b);
      code_a = code_b;
      code_b = 0;
    }
    if (moves == kMostClipMoves) return false;
    if (!move_onto_bound(s, a, b, code_a)) return false;
  }
}

bool clip_segment(const DrawingState& s, Segment& segment) {
  return clip_moves<FirstTest::beside_window>(s, segment.a, segment.b);
}

DeviceSegment map_segment(const Driver& d, LogicalPoint a, LogicalPoint b) {
  return {map_to_device(d, a.x, a.y), map_to_device(d, b.x, b.y)};
}

// A vertical device line goes top end first and a horizontal one left end first, as
// rasterize_solid_line needs.
DeviceSegment map_solid(const Driver& d, LogicalPoint a, LogicalPoint b) {
  auto [pa, pb] = map_segment(d, a, b);
  if (pa.x == pb.x && pa.y > pb.y) swap(pa.y, pb.y);
  if (pa.y == pb.y && pa.x > pb.x) swap(pa.x, pb.x);
  return {pa, pb};
}

// The dashed rasterizer chooses its own direction, so the ends go in the clip's order.
void draw_dashed(Driver& d, LogicalPoint a, LogicalPoint b) {
  const auto [pa, pb] = map_segment(d, a, b);
  if (pa == pb) {
    write_pixel(d.video, pa.x, pa.y);
    return;
  }
  rasterize_dashed_line(d.video, pa.x, pa.y, pb.x, pb.y);
}

// An axis-parallel segment: its range [lo, hi] along its axis clamped to the window's
// [wmin, wmax]. False when nothing is left, also when the window is empty on that axis
// (wmin > wmax), where the clamped ends would cross and lie outside the window.
bool clamp_range(int16_t& lo, int16_t& hi, int16_t wmin, int16_t wmax) {
  if (lo > wmax) return false;
  if (hi < wmin) return false;
  if (lo < wmin) lo = wmin;
  if (hi > wmax) hi = wmax;
  return lo <= hi;
}

Optional<DeviceSegment> vertical_segment(const Driver& d, int16_t x, int16_t y0, int16_t y1) {
  const DrawingState& s = d.drawing;
  if (x < s.clip_xmin) return kNoValue;
  if (x > s.clip_xmax) return kNoValue;
  int16_t lo = min(y0, y1);
  int16_t hi = max(y0, y1);
  if (!clamp_range(lo, hi, s.clip_ymin, s.clip_ymax)) return kNoValue;
  return map_solid(d, {x, lo}, {x, hi});
}

Optional<DeviceSegment> horizontal_segment(const Driver& d, int16_t y, int16_t x0, int16_t x1) {
  const DrawingState& s = d.drawing;
  if (y < s.clip_ymin) return kNoValue;
  if (y > s.clip_ymax) return kNoValue;
  const Optional<LevelColumns> columns = level_columns(d, x0, x1);
  if (!columns) return kNoValue;
  const int16_t row = map_y(d, y);
  return DeviceSegment{{columns->left, row}, {columns->right, row}};
}

// The segment from the current position by (dx, dy); the current position moves to its
// unclipped end before anything is tested.
Segment advance_position(DrawingState& s, int16_t dx, int16_t dy) {
  const LogicalPoint start{s.cp_x, s.cp_y};
  const LogicalPoint end{wrap(start.x + dx), wrap(start.y + dy)};
  s.cp_y = end.y;
  s.cp_x = end.x;
  return {start, end};
}

}  // namespace

bool clip_by_moves(const DrawingState& s, Point16& a, Point16& b) { return clip_moves<FirstTest::none>(s, a, b); }

// The mapped ends come out of order when an origin wraps them past 32767 (outside the
// contract); a level segment goes left end first all the same, as map_solid orders it.
Optional<LevelColumns> level_columns(const Driver& d, int16_t x0, int16_t x1) {
  const DrawingState& s = d.drawing;
  int16_t lo = min(x0, x1);
  int16_t hi = max(x0, x1);
  if (!clamp_range(lo, hi, s.clip_xmin, s.clip_xmax)) return kNoValue;
  const int16_t left = map_x(d, lo);
  const int16_t right = map_x(d, hi);
  return LevelColumns{min(left, right), max(left, right)};
}

Optional<DeviceSegment> solid_line_segment(const Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (x1 == x2) return vertical_segment(d, x1, y1, y2);
  if (y1 == y2) return horizontal_segment(d, y1, x1, x2);
  Segment segment{{x1, y1}, {x2, y2}};
  if (!clip_segment(d.drawing, segment)) return kNoValue;
  return map_solid(d, segment.a, segment.b);
}

// A segment that maps to one pixel is that pixel.
void draw_solid_segment(Driver& d, DeviceSegment s) {
  if (s.a == s.b) {
    write_pixel(d.video, s.a.x, s.a.y);
  } else {
    rasterize_solid_line(d.video, s.a.x, s.a.y, s.b.x, s.b.y);
  }
}

// The path follows from the ends: x1 = x2 exactly when dx is 0, y1 = y2 when dy is.
void draw_stroke(Driver& d, int16_t dx, int16_t dy) {
  const auto [a, b] = advance_position(d.drawing, dx, dy);
  if (const auto segment = solid_line_segment(d, a.x, a.y, b.x, b.y)) draw_solid_segment(d, *segment);
}

void line(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  d.drawing.cp_x = x1;
  d.drawing.cp_y = y1;
  draw_stroke(d, wrap(x2 - x1), wrap(y2 - y1));
}

void dashed_line_rel(Driver& d, int16_t dx, int16_t dy) {
  Segment segment = advance_position(d.drawing, dx, dy);
  if (clip_segment(d.drawing, segment)) draw_dashed(d, segment.a, segment.b);
}

void dashed_line(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  d.drawing.cp_x = x1;
  d.drawing.cp_y = y1;
  dashed_line_rel(d, wrap(x2 - x1), wrap(y2 - y1));
}

}  // namespace planar16
