/*
 * Writes horizontal runs for filled shapes: rows are tested against the clip window, columns
 * clipped and mapped, and the result cut to the screen before one masked write.
 */
#include "planar16/shapes/filled_rows.hpp"

#include "planar16/base/algorithm.hpp"
#include "planar16/base/optional.hpp"
#include "planar16/driver.hpp"
#include "planar16/lines/lines.hpp"
#include "planar16/state/drawing_state.hpp"
#include "planar16/video/frame_buffer.hpp"
#include "planar16/video/walks.hpp"

namespace planar16 {

// The row methods never repeat this set-up, so it must still stand when they write.
FilledRows::FilledRows(Driver& d) : d_(d) { colour_setup(d.video); }

bool FilledRows::row_inside(int16_t y) const { return y >= d_.drawing.clip_ymin && y <= d_.drawing.clip_ymax; }

void FilledRows::logical(int16_t x1, int16_t x2, int16_t y) {
  if (!row_inside(y)) return;
  if (const Optional<LevelColumns> columns = level_columns(d_, x1, x2)) {
    device(columns->left, columns->right, map_y(d_, y));
  }
}

void FilledRows::logical_rows(int16_t x1, int16_t x2, int16_t y1, int16_t y2) {
  if (!row_inside(y1) && !row_inside(y2)) return;
  const Optional<LevelColumns> columns = level_columns(d_, x1, x2);
  if (!columns) return;
  // Equal rows are written twice, not merged: under XOR the second write undoes the first.
  if (row_inside(y1)) device(columns->left, columns->right, map_y(d_, y1));
  if (row_inside(y2)) device(columns->left, columns->right, map_y(d_, y2));
}

void FilledRows::device(int16_t x1, int16_t x2, int16_t y) {
  if (y < 0 || y > kMaxRow || x1 > x2 || x2 < 0 || x1 > kMaxColumn) return;
  // The test above leaves a run that meets the screen, so clamping cannot invert it: columns −5 to
  // 3 become 0 to 3.
  write_span_at(d_.video, y, max<int16_t>(x1, 0), min(x2, kMaxColumn));
}

}  // namespace planar16
