#pragma once
// The device lines of a filled diagonal band, drawn so that the screen comes out as
// drawing each of them would leave it: under OR the pixels any of them covers, under
// XOR those an odd number of them cover. A scale divisor maps many of the band's lines
// onto the same device line or next to it, and out of the contract the 16-bit wrap lays
// tens of thousands of them over each other, so each pixel is written about once
// however many lines pass over it, in memory that does not depend on the lines.
// Lines at or near 45° are kept as the ends of the stretches of the screen's 45° lines
// they cover:
// - under XOR as a set of ends, where an end that comes again leaves it: whether a
//   pixel is set is whether an odd number of ends lie before it on its line;
// - under OR as a list of opening and closing ends, merged per line into the ends of
//   disjoint stretches when the room fills.
// Other lines are kept once each (under XOR those that come an odd number of times).
// When a room fills past what merging can free, what it keeps is drawn and the room
// emptied: drawn in parts, the pixels add up under OR and XOR as drawn at once.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "planar16/lines/lines.hpp"

namespace planar16 {

struct Driver;

class SegmentCover {
 public:
  // The room for stretch ends and for other lines, and the runs of diagonal steps on
  // the screen a line near 45° may have to be kept as stretches (past 256 its runs cost
  // more than its pixels, and it is kept as a line): 16 KB of ends, 2 KB of runs and
  // 2 KB of other lines, whatever the band.
  static constexpr size_t kEndRoom = 4096;
  static constexpr size_t kMostOthers = 256;
  static constexpr size_t kMostRuns = 256;

  // Under XOR pairs cancel; under OR a pixel covered again changes nothing.
  explicit SegmentCover(Driver& d);
  // What draw_solid_segment would draw for `s` drawn `times` times, kept or drawn.
  void add(DeviceSegment s, uint32_t times = 1);
  // Everything still kept; the cover is empty afterwards.
  void draw();

 private:
  void toggle_end(uint32_t end);
  void draw_end_set();
  void merge_end_list(bool draw_all);
  void merge_others(bool draw_all);

  Driver& d_;
  bool pairs_cancel_;
  std::vector<DiagonalStretch> runs_;  // one line's, as screen_diagonals gives them
  // Under XOR a hash set of ends (open addressing, kNoEnd in the free slots), under OR
  // the ends in the order they came, merged now and then.
  std::vector<uint32_t> ends_;
  size_t end_count_ = 0;  // under XOR
  std::vector<DeviceSegment> others_;
};

}  // namespace planar16
