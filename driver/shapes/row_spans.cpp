#include "shapes/row_spans.hpp"

#include <algorithm>
#include <utility>

#include "driver.hpp"
#include "state/drawing_state.hpp"
#include "video/frame_buffer.hpp"
#include "video/walks.hpp"

namespace planar16 {

RowSpans::RowSpans(Driver& d) : d_(d) { colour_setup(d.video); }

// line's horizontal clip: the row inside the window, the ends ordered and clamped to
// it; the mapping keeps them ordered.
void RowSpans::logical(int16_t x1, int16_t x2, int16_t y) {
  const DrawingState& s = d_.drawing;
  if (y < s.clip_ymin || y > s.clip_ymax) return;
  if (x1 > x2) std::swap(x1, x2);
  if (x1 > s.clip_xmax || x2 < s.clip_xmin) return;
  x1 = std::max(x1, s.clip_xmin);
  x2 = std::min(x2, s.clip_xmax);
  device(map_x(d_, x1), map_x(d_, x2), map_y(d_, y));
}

void RowSpans::device(int16_t x1, int16_t x2, int16_t y) {
  if (y < 0 || y > kMaxRow || x1 > x2 || x2 < 0 || x1 > kMaxColumn) return;
  write_row_span(d_.video, y, std::max<int16_t>(x1, 0), std::min(x2, kMaxColumn));
}

}  // namespace planar16
