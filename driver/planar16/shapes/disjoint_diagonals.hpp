#pragma once
// Stretches of 45° lines of the screen, at most one on each, drawn a row at a time: a
// diagonal band's lines at scale 1 are a translation away from their device lines,
// which their 16-bit values of y − x (or x + y) keep apart, so a band fills its rows
// from one of these for each slope with each line's pixels written once.
//
// Each of the screen's lines of one slope keeps the rows of its stretch. Lines next to
// each other meet a row in pixels next to each other, so wherever the stretches' top
// rows fall and then rise, and their bottom rows rise and then fall, the lines that meet
// a row are one run, and the row one span: a run of such lines is drawn by a sweep down
// its rows in which each end of the run only moves outwards or inwards.
#include "planar16/base/array.hpp"
#include "planar16/base/types.hpp"
#include "planar16/lines/lines.hpp"
#include "planar16/video/frame_buffer.hpp"

namespace planar16 {

class DisjointDiagonals {
 public:
  // The lines y = c + x when `rising`, else y = c − x.
  explicit DisjointDiagonals(bool rising);

  // Keeps what draw_solid_segment draws for `s`: false, keeping nothing, unless `s` is
  // a pixel or a stretch of a line of this slope, on the screen, whose line has none
  // yet.
  bool add(DeviceSegment s);

  // Every stretch kept, in the current colour and raster function.
  void draw(FrameBuffer& fb) const;

  // The screen's lines of one slope.
  static constexpr int kLines = kScreenWidth + kScreenHeight - 1;

 private:
  bool has(int line) const { return top_[line] <= bottom_[line]; }
  void draw_run(FrameBuffer& fb, int first, int last) const;

  bool rising_;
  // Line i is y = i − 1023 + x when rising, y = i − x when falling; its stretch covers
  // rows top_[i] … bottom_[i], none when top_[i] > bottom_[i].
  Array<int16_t, kLines> top_;
  Array<int16_t, kLines> bottom_;
};

}  // namespace planar16
