#include "planar16/shapes/disjoint_diagonals.hpp"

#include "planar16/base/algorithm.hpp"
#include "planar16/video/walks.hpp"

namespace planar16 {

DisjointDiagonals::DisjointDiagonals(bool rising) : rising_(rising) {
  top_.fill(kScreenHeight);
  bottom_.fill(-1);
}

bool DisjointDiagonals::add(DeviceSegment s) {
  const DevicePoint p = s.a, q = s.b;
  if (!on_screen(p.x, p.y) || !on_screen(q.x, q.y)) return false;
  int line;
  if (rising_) {
    if (p.y - p.x != q.y - q.x) return false;
    line = p.y - p.x + kMaxColumn;
  } else {
    if (p.x + p.y != q.x + q.y) return false;
    line = p.x + p.y;
  }
  if (has(line)) return false;
  top_[line] = min(p.y, q.y);
  bottom_[line] = max(p.y, q.y);
  return true;
}

// Runs of lines with stretches whose tops fall and then rise and whose bottoms rise and
// then fall; a line without a stretch ends a run.
void DisjointDiagonals::draw(FrameBuffer& fb) const {
  colour_setup(fb);
  for (int first = 0; first < kLines;) {
    if (!has(first)) {
      ++first;
      continue;
    }
    bool tops_rise = false, bottoms_fall = false;
    int last = first;
    for (; last + 1 < kLines && has(last + 1); ++last) {
      const int top_change = top_[last + 1] - top_[last];
      const int bottom_change = bottom_[last + 1] - bottom_[last];
      if ((tops_rise && top_change < 0) || (bottoms_fall && bottom_change > 0)) break;
      tops_rise = tops_rise || top_change > 0;
      bottoms_fall = bottoms_fall || bottom_change < 0;
    }
    draw_run(fb, first, last);
    first = last + 1;
  }
}

// Down the rows from the run's highest top: the lines whose stretch has begun are
// lo_begun … hi_begun, a run that widens row by row from the line with that top, and
// those whose stretch has not ended are lo_open … hi_open, a run that narrows; the row's
// lines are where the two overlap.
void DisjointDiagonals::draw_run(FrameBuffer& fb, int first, int last) const {
  int highest = first;
  for (int i = first + 1; i <= last; ++i) {
    if (top_[i] < top_[highest]) highest = i;
  }
  int lo_begun = highest, hi_begun = highest, lo_open = first, hi_open = last;
  for (int16_t y = top_[highest];; ++y) {
    while (lo_begun > first && top_[lo_begun - 1] <= y) --lo_begun;
    while (hi_begun < last && top_[hi_begun + 1] <= y) ++hi_begun;
    while (lo_open <= hi_open && bottom_[lo_open] < y) ++lo_open;
    while (hi_open >= lo_open && bottom_[hi_open] < y) --hi_open;
    if (lo_open > hi_open) return;
    const int lo = max(lo_begun, lo_open), hi = min(hi_begun, hi_open);
    if (lo > hi) continue;
    // Row y meets rising line i at x = y − i + 1023, falling line i at x = i − y.
    if (rising_) {
      write_span_at(fb, y, static_cast<int16_t>(y - hi + kMaxColumn), static_cast<int16_t>(y - lo + kMaxColumn));
    } else {
      write_span_at(fb, y, static_cast<int16_t>(lo - y), static_cast<int16_t>(hi - y));
    }
  }
}

}  // namespace planar16
