#include "shapes/row_spans.hpp"

#include <algorithm>
#include <utility>

#include "driver.hpp"
#include "state/drawing_state.hpp"
#include "video/frame_buffer.hpp"
#include "video/walks.hpp"

namespace planar16 {

RowSpans::RowSpans(Driver& d) : d_(d) { colour_setup(d.video); }

// The ends ordered and clamped to the window, then mapped and ordered again, as line
// orders a level segment's mapped ends: an origin that wraps the mapped columns past
// 32767 puts them in the other order (outside the contract). In a window stored
// crossed (clip_xmin > clip_xmax) the clamped ends cross and, as for line, nothing is
// left.
bool RowSpans::device_columns(int16_t x1, int16_t x2, int16_t& left, int16_t& right) const {
  const DrawingState& s = d_.drawing;
  if (x1 > x2) std::swap(x1, x2);
  if (x1 > s.clip_xmax || x2 < s.clip_xmin) return false;
  x1 = std::max(x1, s.clip_xmin);
  x2 = std::min(x2, s.clip_xmax);
  if (x1 > x2) return false;
  left = map_x(d_, x1);
  right = map_x(d_, x2);
  if (left > right) std::swap(left, right);
  return true;
}

bool RowSpans::row_inside(int16_t y) const { return y >= d_.drawing.clip_ymin && y <= d_.drawing.clip_ymax; }

void RowSpans::logical(int16_t x1, int16_t x2, int16_t y) {
  int16_t left = 0, right = 0;
  if (row_inside(y) && device_columns(x1, x2, left, right)) device(left, right, map_y(d_, y));
}

void RowSpans::logical_rows(int16_t x1, int16_t x2, int16_t y1, int16_t y2) {
  if (!row_inside(y1) && !row_inside(y2)) return;
  int16_t left = 0, right = 0;
  if (!device_columns(x1, x2, left, right)) return;
  if (row_inside(y1)) device(left, right, map_y(d_, y1));
  if (row_inside(y2)) device(left, right, map_y(d_, y2));
}

void RowSpans::device(int16_t x1, int16_t x2, int16_t y) {
  if (y < 0 || y > kMaxRow || x1 > x2 || x2 < 0 || x1 > kMaxColumn) return;
  write_row_span(d_.video, y, std::max<int16_t>(x1, 0), std::min(x2, kMaxColumn));
}

}  // namespace planar16
