#pragma once
// The SpanBuffer: the smallest and largest x recorded for each row of the clip window
// while a shape's outline is walked, so that each row becomes one span. Its home is the
// start of the ScratchBuffer, where the host can read it after a fill; a fill records
// into this copy in the driver's own memory and stores the rows it reset there in one
// block write, leaving the ScratchBuffer exactly as recording in place would.
//
// Entry i is logical row clip_ymin + i for i = 0 .. L, L = min(clip_ymax − clip_ymin,
// 767 − origin_y) in 16 bits (rows below the screen are never filled), capped at
// kCapacity − 1; with L < 0 there are no rows. Every row starts as the empty marker
// (clip_xmax + 2, clip_xmin − 2), beyond the window on both sides; each marker word
// stops at the 16-bit limit instead of wrapping to the other end, where it would lie
// inside every span, and a row whose minimum lies above its maximum is untouched.
#include "planar16/base/array.hpp"
#include "planar16/base/types.hpp"
#include "planar16/platform/far_address.hpp"
#include "planar16/platform/word16.hpp"

namespace planar16 {

class RealModeMemory;
struct DrawingState;

// Laid out as the buffer's entries: the minimum word, then the maximum.
struct SpanRow {
  int16_t min_x, max_x;
};
static_assert(sizeof(SpanRow) == 4);

class SpanBuffer {
 public:
  // 4-byte entries in the 16 KB ScratchBuffer.
  static constexpr int kCapacity = 4096;

  static int16_t row_limit(const DrawingState& s);

  // The reset: L from the state in force, every row empty.
  explicit SpanBuffer(const DrawingState& s);

  // A point off rows clip_ymin .. clip_ymin + L is ignored; otherwise the row's minimum
  // and maximum each take x when it lies beyond them.
  void record(int16_t x, int16_t y) {
    if (!accepts(y)) return;  // so 0 ≤ y − first_row_ ≤ limit_
    SpanRow& r = rows_[static_cast<uint16_t>(y - first_row_)];
    if (x < r.min_x) r.min_x = x;
    if (x > r.max_x) r.max_x = x;
  }

  bool accepts(int16_t y) const { return y >= first_row_ && y <= last_row_; }
  // Whether the word of some row in first … last (first ≤ last) is accepted.
  bool accepts_any(int32_t first, int32_t last) const {
    return last_row_ >= first_row_ && wraps_into(first, last, first_row_, static_cast<int16_t>(last_row_));
  }
  int16_t limit() const { return limit_; }  // L
  int16_t first_row() const { return first_row_; }  // clip_ymin: the logical row of entry 0
  SpanRow row(int i) const { return rows_[static_cast<size_t>(i)]; }
  static bool touched(SpanRow r) { return r.min_x <= r.max_x; }

  // Entries 0 .. L, little-endian words minimum then maximum, from `at` on.
  void store(RealModeMemory& memory, FarAddress at) const;

 private:
  int16_t first_row_, limit_;
  // clip_ymin + L in 16 bits, so that when the sum wraps no row is recorded; with no
  // rows, below first_row_ (which is why it is wider than a word).
  int32_t last_row_;
  Array<SpanRow, kCapacity> rows_;  // entries 0 .. limit_ hold the rows
};

}  // namespace planar16
