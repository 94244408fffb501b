// Lines three device pixels wide: the line and a neighbour stroke on each side, each
// drawn, clipped and mapped as a line of its own.
#include "planar16/base/types.hpp"
#include "planar16/driver.hpp"
#include "planar16/lines/lines.hpp"
#include "planar16/platform/word16.hpp"

namespace planar16 {
namespace {

// The sizes compare unsigned: a difference of −32768 is the longest there is, so its
// magnitude 8000h counts as 32768.
WideLineClass direction_class(int16_t dx, int16_t dy) {
  const int16_t adx = magnitude(dx);
  const int16_t ady = magnitude(dy);
  if (unsigned_less(adx, ady)) return kSteep;
  if (unsigned_less(ady, adx)) return kShallow;
  return (dx ^ dy) < 0 ? kDiagonalOppositeSigns : kDiagonalSameSign;
}

// Three strokes along one axis, s logical units (one device pixel) apart: the far
// neighbour, the near one drawn back, then the line itself, which leaves the current
// position at its end.
void wide_vertical(Driver& d, int16_t s, int16_t dy) {
  DrawingState& st = d.drawing;
  st.cp_x = wrap(st.cp_x - s);
  line_rel(d, 0, dy);
  st.cp_x = wrap(st.cp_x + 2 * s);
  line_rel(d, 0, wrap(-dy));
  st.cp_x = wrap(st.cp_x - s);
  line_rel(d, 0, dy);
}

void wide_horizontal(Driver& d, int16_t s, int16_t dx) {
  DrawingState& st = d.drawing;
  st.cp_y = wrap(st.cp_y - s);
  line_rel(d, dx, 0);
  st.cp_y = wrap(st.cp_y + 2 * s);
  line_rel(d, wrap(-dx), 0);
  st.cp_y = wrap(st.cp_y - s);
  line_rel(d, dx, 0);
}

void offset_stroke(Driver& d, int16_t x0, int16_t y0, int16_t dx, int16_t dy, WideLineOffset start,
                   WideLineOffset end) {
  line(d, wrap(x0 + start.x), wrap(y0 + start.y), wrap(x0 + dx + end.x), wrap(y0 + dy + end.y));
}

}  // namespace

void wide_line_rel(Driver& d, int16_t dx, int16_t dy) {
  const int16_t s = wrap(d.drawing.scale);
  if (s > 2) {
    line_rel(d, dx, dy);
    return;
  }
  if (dx == 0) {
    wide_vertical(d, s, dy);
    return;
  }
  if (dy == 0) {
    wide_horizontal(d, s, dx);
    return;
  }
  const int16_t x0 = d.drawing.cp_x;
  const int16_t y0 = d.drawing.cp_y;
  const int row = direction_class(dx, dy) + (s == 1 ? 0 : kWideLineClasses);
  const WideLineRow& offsets = WideLineOffsets[row];
  offset_stroke(d, x0, y0, dx, dy, offsets.stroke1_start, offsets.stroke1_end);
  offset_stroke(d, x0, y0, dx, dy, offsets.stroke2_start, offsets.stroke2_end);
  line(d, x0, y0, wrap(x0 + dx), wrap(y0 + dy));
}

void wide_line(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  d.drawing.cp_x = x1;
  d.drawing.cp_y = y1;
  wide_line_rel(d, wrap(x2 - x1), wrap(y2 - y1));
}

}  // namespace planar16
