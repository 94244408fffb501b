// Circles and ovals: the midpoint walk over one octant, plotted eight ways for an
// outline or drawn as spans for a filled circle; a filled oval is a thick line with
// round ends.
#include "planar16/base/algorithm.hpp"
#include "planar16/base/array.hpp"
#include "planar16/base/types.hpp"
#include "planar16/driver.hpp"
#include "planar16/lines/lines.hpp"
#include "planar16/platform/word16.hpp"
#include "planar16/shapes/filled_rows.hpp"
#include "planar16/shapes/midpoint.hpp"
#include "planar16/shapes/shapes.hpp"
#include "planar16/state/drawing_state.hpp"
#include "planar16/video/frame_buffer.hpp"

namespace planar16 {
namespace {

constexpr uint16_t kLargestRadius = 32767;
constexpr uint8_t kRoundEnds = 2;

enum class ShapeKind { circular, wide, tall };

// The eight points of (x, y) in plotting order, as signed multiples of x and y: each
// row is (x offset, y offset), `swapped` meaning the offset pair is (±y, ±x).
struct Octant {
  bool swapped;
  int8_t x_sign, y_sign;
};
constexpr Array<Octant, 8> EightPoints = {{
    {false, +1, +1},  // ( x,  y)
    {true, +1, +1},   // ( y,  x)
    {true, +1, -1},   // ( y, −x)
    {true, -1, -1},   // (−y, −x)
    {true, -1, +1},   // (−y,  x)
    {false, +1, -1},  // ( x, −y)
    {false, -1, -1},  // (−x, −y)
    {false, -1, +1},  // (−x,  y)
}};

// An oval's offset widens the x offsets of a wide oval, or the y offsets of a tall
// one, away from the centre, whichever sign they carry (also when they are 0).
void plot_eight(Driver& d, ShapeKind kind, int32_t offset, int32_t x, int32_t y) {
  const int32_t dx = kind == ShapeKind::wide ? offset : 0;
  const int32_t dy = kind == ShapeKind::tall ? offset : 0;
  for (const Octant& o : EightPoints) {
    const int32_t a = o.swapped ? y : x;
    const int32_t b = o.swapped ? x : y;
    plot_offset(d, wrap(o.x_sign * (a + dx)), wrap(o.y_sign * (b + dy)));
  }
}

void outline(Driver& d, int16_t cx, int16_t cy, ShapeKind kind, int16_t small, int16_t offset) {
  if (kind == ShapeKind::wide) {
    line(d, wrap(cx - offset), wrap(cy + small), wrap(cx + offset), wrap(cy + small));
    line(d, wrap(cx - offset), wrap(cy - small), wrap(cx + offset), wrap(cy - small));
  } else if (kind == ShapeKind::tall) {
    line(d, wrap(cx + small), wrap(cy - offset), wrap(cx + small), wrap(cy + offset));
    line(d, wrap(cx - small), wrap(cy - offset), wrap(cx - small), wrap(cy + offset));
  }
  prepare_plotting(d.video);
  d.drawing.cp_x = cx;
  d.drawing.cp_y = cy;
  Midpoint m(small);
  do {
    plot_eight(d, kind, offset, m.x, m.y);
    m.step();
  } while (m.x < m.y);
  if (m.x == m.y) plot_eight(d, kind, offset, m.x, m.y);
}

// The low word of the unsigned product s × v; at scale 1 there is no product.
int16_t times_scale(uint16_t s, int32_t v) {
  if (s == 1) return wrap(v);
  return static_cast<int16_t>(static_cast<uint16_t>(uint32_t{s} * static_cast<uint16_t>(v)));
}

// Rows cy + row and cy − row, each the line from cx − half to cx + half; the current
// position is left where the second line leaves it.
void span_pair(Driver& d, FilledRows& rows, int16_t cx, int16_t cy, int16_t half, int16_t row) {
  rows.logical_rows(wrap(cx - half), wrap(cx + half), wrap(cy + row), wrap(cy - row));
  d.drawing.cp_x = wrap(cx + half);
  d.drawing.cp_y = wrap(cy - row);
}

// Whether a row cy ± v for some v in lo … hi lies in the clip window's rows.
bool rows_meet_window(const DrawingState& s, int16_t cy, int32_t lo, int32_t hi) {
  return wraps_into(cy + lo, cy + hi, s.clip_ymin, s.clip_ymax) || wraps_into(cy - hi, cy - lo, s.clip_ymin, s.clip_ymax);
}

// Rows t of the window's, from t = from on in steps of +1 (or −1): how many steps to
// the first, modulo 65536 (the window holds at least one row).
int32_t steps_into_rows(const DrawingState& s, int32_t from, int step) {
  const auto past = static_cast<uint16_t>(from - s.clip_ymin);
  const auto height = static_cast<uint16_t>(s.clip_ymax - s.clip_ymin);
  if (past <= height) return 0;
  return step > 0 ? 0x10000 - past : past - height;
}

// At scale 1, the first pass from m's on that may draw a row of the window: rows cy ± x
// at pass x, rows cy ± y at the last pass with that y (so never before the first pass
// with a y at most it). Large when none may.
int32_t first_pass_in_window(const DrawingState& s, int16_t cy, int32_t r, const Midpoint& m) {
  if (s.clip_ymin > s.clip_ymax) return kInt32Max;
  const int32_t by_x = m.x + min(steps_into_rows(s, cy + m.x, +1), steps_into_rows(s, cy - m.x, -1));
  const int32_t v = m.y - min(steps_into_rows(s, cy + m.y, -1), steps_into_rows(s, cy - m.y, +1));
  if (v < 0) return by_x;
  return min(by_x, Midpoint::first_pass_with_y_at_most(r, v));
}

// How many passes a filled circle makes before it looks ahead again.
constexpr int32_t kPassesBetweenLooks = 32;

// One span per row: rows ±x at every pass, rows ±y before each diagonal step, and the
// offsets scaled so that the disc's radius is `small` device pixels at every scale. At
// scale 1 a walk of more passes than that looks ahead now and then: it goes at once to
// the first pass that may draw a row of the window, and where the current position it
// leaves does not count, it stops once none of the rows cy ± v, for v from x to y, is
// left to come.
void filled_circle(Driver& d, int16_t cx, int16_t cy, int16_t small, bool position_counts) {
  const uint16_t s = d.drawing.scale;
  const int32_t last_exact = s == 1 && small > kPassesBetweenLooks ? Midpoint::last_exact_pass(small) : -1;
  FilledRows rows(d);
  Midpoint m(small);
  int32_t next_look = 0;
  do {
    if (m.x >= next_look && m.x <= last_exact) {
      if (!position_counts && !rows_meet_window(d.drawing, cy, m.x, m.y)) return;
      const int32_t ahead = min(first_pass_in_window(d.drawing, cy, small, m), last_exact);
      if (ahead > m.x) m = Midpoint::at(small, ahead);
      next_look = m.x + kPassesBetweenLooks;
    }
    span_pair(d, rows, cx, cy, times_scale(s, m.y), times_scale(s, m.x));
    if (m.steps_diagonally()) span_pair(d, rows, cx, cy, times_scale(s, m.x), times_scale(s, m.y));
    m.step();
  } while (m.x < m.y);
  if (m.x == m.y) span_pair(d, rows, cx, cy, times_scale(s, m.y), times_scale(s, m.x));
}

// The straight part as a band from one half-circle's centre to the other's, with
// filled circles of the small radius at its ends.
void filled_oval(Driver& d, int16_t cx, int16_t cy, ShapeKind kind, int16_t small, int16_t offset) {
  const auto width = static_cast<uint16_t>(2 * small + 1);
  if (kind == ShapeKind::wide) {
    thick_line(d, wrap(cx - offset), cy, wrap(cx + offset), cy, width, kRoundEnds);
  } else {
    thick_line(d, cx, wrap(cy - offset), cx, wrap(cy + offset), width, kRoundEnds);
  }
}

// A circle's or an oval's body; a filled circle's walk stops early where the position
// it leaves does not count.
void draw_circle(Driver& d, int16_t centre_x, int16_t centre_y, uint16_t x_radius, uint16_t y_radius, uint8_t fill,
                 bool position_counts) {
  DrawingState& s = d.drawing;
  s.cp_x = centre_x;
  s.cp_y = centre_y;
  if (x_radius > kLargestRadius || y_radius > kLargestRadius) return;
  const auto rx = static_cast<int16_t>(x_radius);
  const auto ry = static_cast<int16_t>(y_radius);
  if (wrap(centre_x - rx) > s.clip_xmax) return;
  if (wrap(centre_x + rx) < s.clip_xmin) return;
  if (wrap(centre_y - ry) > s.clip_ymax) return;
  if (wrap(centre_y + ry) < s.clip_ymin) return;
  const ShapeKind kind = x_radius == y_radius ? ShapeKind::circular
                         : x_radius > y_radius ? ShapeKind::wide
                                               : ShapeKind::tall;
  const int16_t big = kind == ShapeKind::wide ? rx : ry;
  const int16_t small = kind == ShapeKind::wide ? ry : rx;
  if (x_radius == 0 || y_radius == 0) return;
  const int16_t offset = wrap(big - small);
  if (fill == 0) {
    outline(d, centre_x, centre_y, kind, small, offset);
  } else if (kind == ShapeKind::circular) {
    filled_circle(d, centre_x, centre_y, small, position_counts);
  } else {
    filled_oval(d, centre_x, centre_y, kind, small, offset);
  }
}

// The square of r less that of x (0 ≤ x ≤ r ≤ 32767), without a 32-bit overflow.
uint32_t squares_between(int32_t r, int32_t x) {
  return static_cast<uint32_t>(r) * static_cast<uint32_t>(r) - static_cast<uint32_t>(x) * static_cast<uint32_t>(x);
}

}  // namespace

// The sector root is the largest g ≥ 1 with g(g − 1) ≤ n for every n up to 32767².

// Y(x) is the largest y with y(y − 1) ≤ r² − x² − 1.
Midpoint Midpoint::at(int32_t r, int32_t x) { return {r, x, sector_root(squares_between(r, x) - 1)}; }

// Y(x) ≥ x + 2 holds while x² + (x + 2)(x + 1) < r², that is 2x² + 3x + 2 < r².
int32_t Midpoint::last_exact_pass(int32_t r) {
  const auto holds = [r](int32_t pass) {
    const auto p = static_cast<uint32_t>(pass);
    return 2 * p * p + 3 * p + 2 < static_cast<uint32_t>(r) * static_cast<uint32_t>(r);
  };
  int32_t pass = sector_root(static_cast<uint32_t>(r) * static_cast<uint32_t>(r) / 2);
  while (pass >= 0 && !holds(pass)) --pass;
  while (holds(pass + 1)) ++pass;
  return pass;
}

// Y(x) ≤ v exactly when x² ≥ r² − v(v + 1): the first such x.
int32_t Midpoint::first_pass_with_y_at_most(int32_t r, int32_t v) {
  const uint32_t square = static_cast<uint32_t>(r) * static_cast<uint32_t>(r);
  const uint32_t product = static_cast<uint32_t>(v) * static_cast<uint32_t>(v + 1);
  if (product >= square) return 0;
  const uint32_t least = square - product;
  uint32_t pass = sector_root(least);
  while (pass > 0 && (pass - 1) * (pass - 1) >= least) --pass;
  while (pass * pass < least) ++pass;
  return static_cast<int32_t>(pass);
}

void circle(Driver& d, int16_t centre_x, int16_t centre_y, uint16_t x_radius, uint16_t y_radius,
            uint8_t fill) {
  draw_circle(d, centre_x, centre_y, x_radius, y_radius, fill, true);
}

void round_end(Driver& d, int16_t centre_x, int16_t centre_y, uint16_t radius) {
  draw_circle(d, centre_x, centre_y, radius, radius, 1, false);
}

void circle_rel(Driver& d, int16_t dx, int16_t dy, uint16_t x_radius, uint16_t y_radius, uint8_t fill) {
  circle(d, wrap(d.drawing.cp_x + dx), wrap(d.drawing.cp_y + dy), x_radius, y_radius, fill);
}

}  // namespace planar16
