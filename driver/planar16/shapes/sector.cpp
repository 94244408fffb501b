// Ring sectors: the edge points from the circle, the four edges recorded in the
// SpanBuffer, one span per row.
#include "planar16/base/algorithm.hpp"
#include "planar16/base/types.hpp"
#include "planar16/driver.hpp"
#include "planar16/platform/word16.hpp"
#include "planar16/shapes/filled_rows.hpp"
#include "planar16/shapes/shapes.hpp"
#include "planar16/shapes/span_buffer.hpp"

namespace planar16 {
namespace {

constexpr int kSectorRootSteps = 14;
constexpr int32_t kLargestRadius = 32767;
constexpr uint32_t kLargestSquare = uint32_t{kLargestRadius} * kLargestRadius;

// The first guess by the size of n: its high word, else its low word taken as signed,
// so that low words from 8000h on count as small.
uint16_t first_guess(uint32_t n) {
  if ((n >> 16) != 0) return 32768;
  const auto low = static_cast<int16_t>(n);
  if (low >= 0x4000) return 128;
  if (low >= 0x400) return 32;
  if (low >= 0x40) return 8;
  return 2;
}

// The sector root of n from the root of a nearby value. Over the root's whole domain
// its answer is the largest g ≥ 1 with g × (g − 1) ≤ n (for every n up to 32767²), so
// a few steps from `near` reach it.
uint16_t sector_root_near(uint32_t n, uint16_t near) {
  uint64_t g = near;
  while (g > 1 && g * (g - 1) > n) --g;
  while ((g + 1) * g <= n) ++g;
  return static_cast<uint16_t>(g);
}

// Points relative to the centre, moved onto it as they are recorded.
struct SectorOutline {
  SpanBuffer& spans;
  int16_t cx, cy;
  int16_t side;  // +1 right of the centre, −1 left

  void record(int32_t x, int32_t y) { spans.record(wrap(cx + x), wrap(cy + y)); }

  // The point of the circle of radius r on row y, on the sector's side.
  int32_t arc_x(int32_t r, int32_t y) const {
    const uint32_t square = static_cast<uint32_t>(r) * static_cast<uint32_t>(r);
    return side * int32_t{sector_root(square - static_cast<uint32_t>(y * y))};
  }

  // Every row from the inner to the outer end, or every column when the edge is
  // flatter, with the other coordinate rounded from the edge's slope.
  void straight_edge(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (abs(x2 - x1) <= abs(y2 - y1)) {
      if (y1 > y2) swap(x1, x2), swap(y1, y2);
      const int32_t dx = x2 - x1;
      const int32_t dy = y2 - y1 == 0 ? 1 : y2 - y1;
      for (int32_t y = y1; y <= y2; ++y) record(x1 + ((y - y1) * dx + dy / 2) / dy, y);
    } else {
      if (x1 > x2) swap(x1, x2), swap(y1, y2);
      const int32_t dx = x2 - x1;
      const int32_t dy = y2 - y1;
      for (int32_t x = x1; x <= x2; ++x) record(x, y1 + ((x - x1) * dy + dx / 2) / dx);
    }
  }

  // Every row between the two end rows meets the arc once on the sector's side. Rows
  // the SpanBuffer ignores are passed over before their root is taken; from row to
  // row the root moves little, so each row's is found from the one before.
  void arc(int32_t r, int32_t ya, int32_t yb) {
    if (ya > yb) swap(ya, yb);
    const uint32_t square = static_cast<uint32_t>(r) * static_cast<uint32_t>(r);
    uint16_t root = 0;
    for (int32_t y = ya; y <= yb; ++y) {
      const int16_t row = wrap(cy + y);
      if (!spans.accepts(row)) {
        root = 0;
        continue;
      }
      const uint32_t n = square - static_cast<uint32_t>(y * y);
      root = root == 0 ? sector_root(n) : sector_root_near(n, root);
      spans.record(wrap(cx + side * int32_t{root}), row);
    }
  }
};

struct EdgePoint {
  int32_t x, y;
};

// +1 for the right half, −1 for the left, 0 when the directions lie strictly on
// opposite sides of the centre's column.
int16_t sector_side(int16_t ux, int16_t uy, int16_t vx, int16_t vy) {
  if (ux > 0) return vx >= 0 ? 1 : 0;
  if (ux < 0) return vx <= 0 ? -1 : 0;
  if (vx < 0) return -1;
  if (vx > 0) return 1;
  return uy > vy ? -1 : 1;
}

// A direction from the centre, or none when it is longer than the root takes.
struct Direction {
  int16_t x, y, length;
};

bool direction(int16_t from_x, int16_t from_y, int16_t to_x, int16_t to_y, Direction& out) {
  const int32_t x = int32_t{to_x} - from_x;
  const int32_t y = int32_t{to_y} - from_y;
  if (abs(x) > kLargestRadius || abs(y) > kLargestRadius) return false;
  const auto square = static_cast<uint32_t>(x * x) + static_cast<uint32_t>(y * y);
  if (square > kLargestSquare) return false;
  out = {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(sector_root(square))};
  return true;
}

// Where the ray of `u` meets the circle of radius r: y scaled from the direction, x
// taken from the circle.
EdgePoint edge_point(const SectorOutline& outline, const Direction& u, int16_t r) {
  const int32_t y = scaled_coordinate(u.y, r, u.length);
  return {outline.arc_x(r, y), y};
}

}  // namespace

uint16_t sector_root(uint32_t n) {
  uint16_t g = first_guess(n);
  uint16_t next = g;
  for (int step = 0; step < kSectorRootSteps; ++step) {
    // In the root's domain the quotient and the sum both fit a word; the sum may pass
    // 32767 (from the guess 32768), which is why the halving is unsigned.
    const auto sum = static_cast<uint16_t>(n / g + g + 1);
    next = static_cast<uint16_t>(sum >> 1);
    if (static_cast<int16_t>(next) <= 0) next = 1;
    if (next == g) break;
    g = next;
  }
  return next;
}

int16_t scaled_coordinate(int16_t a, int16_t b, int16_t c) {
  const auto magnitude = static_cast<uint32_t>(abs(int32_t{a}));
  const uint32_t twice = 2 * magnitude * static_cast<uint32_t>(b) / static_cast<uint32_t>(c);
  const auto rounded = static_cast<int16_t>((twice + 1) / 2);
  return a < 0 ? wrap(-rounded) : rounded;
}

void fill_sector(Driver& d, Point16 centre, Point16 first, Point16 second, int16_t inner_radius, int16_t width) {
  const DrawingState& s = d.drawing;
  width = static_cast<int16_t>(width | 1);
  const int16_t outer_radius = wrap(inner_radius + width - 1);
  // An outer radius past 32767 wraps to a negative one, so this refuses it too.
  if (inner_radius <= 0 || outer_radius <= 0) return;
  if (wrap(centre.x - outer_radius) > s.clip_xmax) return;
  if (wrap(centre.x + outer_radius) < s.clip_xmin) return;
  if (wrap(centre.y - outer_radius) > s.clip_ymax) return;
  if (wrap(centre.y + outer_radius) < s.clip_ymin) return;

  Direction u{}, v{};
  if (!direction(centre.x, centre.y, first.x, first.y, u)) return;
  if (!direction(centre.x, centre.y, second.x, second.y, v)) return;
  const int16_t side = sector_side(u.x, u.y, v.x, v.y);
  if (side == 0) return;
  if (d.graphics.scratch_start.segment == 0) return;

  SpanBuffer spans(s);
  SectorOutline outline{spans, centre.x, centre.y, side};
  const EdgePoint u_inner = edge_point(outline, u, inner_radius);
  const EdgePoint v_inner = edge_point(outline, v, inner_radius);
  const EdgePoint u_outer = edge_point(outline, u, outer_radius);
  const EdgePoint v_outer = edge_point(outline, v, outer_radius);
  outline.straight_edge(u_inner.x, u_inner.y, u_outer.x, u_outer.y);
  outline.straight_edge(v_inner.x, v_inner.y, v_outer.x, v_outer.y);
  outline.arc(inner_radius, u_inner.y, v_inner.y);
  outline.arc(outer_radius, u_outer.y, v_outer.y);
  spans.store(d.platform.memory, d.graphics.scratch_start);

  // Each row as line(minimum, y, maximum, y) would draw it, which would also leave the
  // current position at the right end of the last row drawn.
  FilledRows rows(d);
  for (int i = 0; i <= spans.limit(); ++i) {
    const SpanRow r = spans.row(i);
    if (!SpanBuffer::touched(r) || r.min_x > s.clip_xmax || r.max_x < s.clip_xmin) continue;
    const int16_t y = wrap(spans.first_row() + i);
    rows.logical(r.min_x, r.max_x, y);
    d.drawing.cp_x = r.max_x;
    d.drawing.cp_y = y;
  }
}

}  // namespace planar16
