#pragma once
// The device lines of a filled diagonal band, drawn so that the screen comes out as
// drawing each of them would leave it: under OR the pixels any of them covers, under
// XOR those an odd number of them cover. A scale divisor maps many of the band's lines
// onto the same device line or next to it, and out of the contract the 16-bit wrap lays
// tens of thousands of them over each other, so each pixel is written about once
// however many lines pass over it, in memory that does not depend on the lines:
// - lines at or near 45° are kept as the stretches of the screen's 45° lines they
//   cover, merged per line into disjoint stretches when their room fills;
// - other lines are kept once each (under XOR those that come an odd number of times).
// When merging frees less than half the room, what is kept is drawn and the room
// emptied: drawn in parts, the pixels add up under OR and XOR as drawn at once.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "planar16/lines/lines.hpp"

namespace planar16 {

struct Driver;

class SegmentCover {
 public:
  // The stretches and other lines kept at most, and the runs of diagonal steps on the
  // screen a line near 45° may have to be kept as stretches (past 256 its runs cost
  // more than its pixels, and it is kept as a line).
  static constexpr size_t kMostStretches = 1024;
  static constexpr size_t kMostOthers = 256;
  static constexpr size_t kMostRuns = 256;

  // Under XOR pairs cancel; under OR a pixel covered again changes nothing.
  explicit SegmentCover(Driver& d);
  // What draw_solid_segment would draw for `s` drawn `times` times, kept or drawn.
  void add(DeviceSegment s, uint32_t times = 1);
  // Everything still kept; the cover is empty afterwards.
  void draw();

 private:
  void merge_stretches(bool draw_all);
  void merge_others(bool draw_all);
  void draw_stretch(const DiagonalStretch& s);

  Driver& d_;
  bool pairs_cancel_;
  std::vector<DiagonalStretch> stretches_;
  std::vector<DeviceSegment> others_;
};

}  // namespace planar16
