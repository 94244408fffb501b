#pragma once
// The device lines of a filled diagonal band, drawn so that the screen comes out as
// drawing each of them would leave it: under OR the pixels any of them covers, under
// XOR those an odd number of them cover. A scale divisor maps many of the band's lines
// onto the same device line or next to it, and out of the contract the 16-bit wrap lays
// tens of thousands of them over each other, so each pixel is written about once
// however many lines pass over it, in memory that does not depend on the lines.
// Lines at or near 45° are kept in a set of words for the stretches of the screen's 45°
// lines they cover:
// - under XOR the stretches' ends, where an end that comes again leaves the set: a
//   pixel is set when an odd number of ends lie at or before it on its line;
// - under OR the stretches themselves, each once.
// Other lines are kept once each (under XOR those that come an odd number of times).
// A room that fills is drawn and emptied: drawn in parts, the pixels add up under OR and
// XOR as drawn at once.
#include "planar16/base/array.hpp"
#include "planar16/base/bounded_list.hpp"
#include "planar16/base/types.hpp"
#include "planar16/lines/lines.hpp"

namespace planar16 {

struct Driver;

class SegmentCover {
 public:
  // The room for stretch words and for other lines, and the runs of diagonal steps on
  // the screen a line near 45° may have to be kept as stretches (past 256 its runs cost
  // more than its pixels, and it is kept as a line): 8 KB of words, 2 KB of runs and
  // 2 KB of other lines, whatever the band, all in the cover itself (on the stack, no
  // more than a filled shape's span buffer takes).
  static constexpr size_t kWordRoom = 2048;
  static constexpr size_t kMostOthers = 256;
  static constexpr size_t kMostRuns = kMostDiagonalRuns;

  // Under XOR pairs cancel; under OR a pixel covered again changes nothing.
  explicit SegmentCover(Driver& d);
  // What draw_solid_segment would draw for `s` drawn `times` times, kept or drawn.
  void add(DeviceSegment s, uint32_t times = 1);
  // Everything still kept; the cover is empty afterwards.
  void draw();

 private:
  void keep_word(uint32_t word);
  void draw_words();
  void merge_others(bool draw_all);

  Driver& d_;
  bool pairs_cancel_;
  DiagonalRuns runs_;  // one line's, as screen_diagonals gives them
  // A hash set (open addressing, kNoWord in the free slots) of stretch words.
  Array<uint32_t, kWordRoom> words_;
  size_t word_count_ = 0;
  BoundedList<DeviceSegment, kMostOthers> others_;
};

}  // namespace planar16
