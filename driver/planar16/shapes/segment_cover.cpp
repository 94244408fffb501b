#include "planar16/shapes/segment_cover.hpp"

#include "planar16/base/algorithm.hpp"
#include "planar16/base/array.hpp"
#include "planar16/base/span.hpp"
#include "planar16/base/types.hpp"
#include "planar16/driver.hpp"
#include "planar16/platform/adapter_registers.hpp"
#include "planar16/platform/word16.hpp"
#include "planar16/video/frame_buffer.hpp"
#include "planar16/video/walks.hpp"

namespace planar16 {
namespace {

// The screen's 45° lines: y = c + x for c = −1023 … 767, then y = c − x for c = 0 … 1790.
constexpr int kLinesOfASlope = kScreenWidth + kScreenHeight - 1;

int line_of(const DiagonalStretch& s) { return s.y_step > 0 ? s.c + kMaxColumn : kLinesOfASlope + s.c; }

// The words kept for stretches, in an order that follows the lines and their columns:
// under XOR an end (its line, then the column where a stretch opens, its first, or
// closes, one past its last), under OR a stretch (its line, first and last column).
// No line is numbered 4095, so kNoWord is neither.
constexpr int kColumnBits = 10;  // columns 0 … 1023
constexpr uint32_t kColumns = (1u << kColumnBits) - 1;
constexpr uint32_t kNoWord = ~uint32_t{0};

uint32_t end_word(int line, int x) { return static_cast<uint32_t>(line) << (kColumnBits + 1) | static_cast<uint32_t>(x); }
int line_of_end(uint32_t w) { return static_cast<int>(w >> (kColumnBits + 1)); }
int16_t column_of_end(uint32_t w) { return static_cast<int16_t>(w & (2 * kColumns + 1)); }

uint32_t stretch_word(int line, int16_t first, int16_t last) {
  return (static_cast<uint32_t>(line) << kColumnBits | static_cast<uint32_t>(first)) << kColumnBits |
         static_cast<uint32_t>(last);
}
uint32_t stretch_word(const DiagonalStretch& s) { return stretch_word(line_of(s), s.x_first, s.x_last); }
int line_of_stretch(uint32_t w) { return static_cast<int>(w >> (2 * kColumnBits)); }
int16_t first_of_stretch(uint32_t w) { return static_cast<int16_t>((w >> kColumnBits) & kColumns); }
int16_t last_of_stretch(uint32_t w) { return static_cast<int16_t>(w & kColumns); }

// The stretches drawn a row at a time. The stretches of one slope that a row meets lie
// on different lines, and lines next to each other meet it in pixels next to each other:
// each run of such lines is one span of the row. So a sweep down the rows keeps the
// lines that meet the row as a set of bits, one set per slope, and writes each run of
// set bits as a span: each pixel of a stretch is written once, as drawing the stretch
// as a line writes it, and a pixel on a stretch of each slope twice, so the screen
// comes out the same under OR and XOR.
class RowSweep {
 public:
  // A stretch's events as words that sort down the rows: the row, whether the line
  // enters (after a line that leaves at the same row), and the line.
  static uint32_t event(int row, bool enters, int line) {
    return static_cast<uint32_t>(row) << 13 | (enters ? 1u << 12 : 0u) | static_cast<uint32_t>(line);
  }

  // `events` sorted; they all come in pairs, so nothing is left in the sets after.
  void draw(FrameBuffer& fb, const uint32_t* events, const uint32_t* end) {
    colour_setup(fb);
    while (events != end) {
      const int row = static_cast<int>(*events >> 13);
      for (; events != end && static_cast<int>(*events >> 13) == row; ++events) change(*events);
      if (events == end) return;
      const int next_row = static_cast<int>(*events >> 13);
      if (set_words_ == 0) continue;
      for (int y = row; y < next_row; ++y) draw_row(fb, static_cast<int16_t>(y));
    }
  }

 private:
  static constexpr int kWords = (kLinesOfASlope + 31) / 32;
  using Set = Array<uint32_t, kWords>;

  void change(uint32_t e) {
    const int line = static_cast<int>(e & 0xFFF);
    const bool rising = line < kLinesOfASlope;
    const int bit = rising ? line : line - kLinesOfASlope;
    Set& set = rising ? rising_ : falling_;
    uint32_t& word = set[bit / 32];
    const bool was_empty = word == 0;
    const uint32_t b = 1u << (bit % 32);
    if ((e & (1u << 12)) != 0) {
      word |= b;
      if (was_empty) ++set_words_;
      int& low = rising ? rising_low_ : falling_low_;
      int& high = rising ? rising_high_ : falling_high_;
      low = min(low, bit / 32);
      high = max(high, bit / 32 + 1);
    } else {
      word &= ~b;
      if (word == 0) --set_words_;
    }
  }

  // The first bit from `bit` on that is `value`, or kWords·32 when there is none; only
  // words low … high − 1 can hold set bits.
  static int next(const Set& set, int bit, bool value, int high) {
    const uint32_t flip = value ? 0 : ~uint32_t{0};
    int w = bit / 32;
    if (w >= high) return value ? kWords * 32 : bit;
    uint32_t bits = (set[w] ^ flip) & (~uint32_t{0} << (bit % 32));
    while (bits == 0) {
      if (++w == high) return value ? kWords * 32 : w * 32;
      bits = set[w] ^ flip;
    }
    return w * 32 + countr_zero(bits);
  }

  // Row y meets rising line L (y = L − 1023 + x) at x = y − L + 1023, falling line L
  // (y = L − x) at x = L − y.
  void draw_row(FrameBuffer& fb, int16_t y) {
    for (int first = next(rising_, rising_low_ * 32, true, rising_high_); first < kWords * 32;) {
      const int past = next(rising_, first, false, rising_high_);
      write_span_at(fb, y, wrap(y - (past - 1) + kMaxColumn), wrap(y - first + kMaxColumn));
      first = next(rising_, past, true, rising_high_);
    }
    for (int first = next(falling_, falling_low_ * 32, true, falling_high_); first < kWords * 32;) {
      const int past = next(falling_, first, false, falling_high_);
      write_span_at(fb, y, wrap(first - y), wrap(past - 1 - y));
      first = next(falling_, past, true, falling_high_);
    }
  }

  Set rising_{}, falling_{};
  int set_words_ = 0;  // words of either set with a bit set
  int rising_low_ = kWords, rising_high_ = 0, falling_low_ = kWords, falling_high_ = 0;
};

// The first `count` words of `v`, stretches of which those of one line are disjoint,
// drawn by rows. Each stretch gives two events, which take the room of the words from
// the last ones back: as many stretches at a time as there are free words behind them.
void draw_stretches(FrameBuffer& fb, Span<uint32_t> v, size_t count) {
  while (count > 0) {
    const size_t n = min(count, v.size() - count);
    const size_t from = count - n;
    // From the last stretch back, so that each is read before its room is written.
    for (size_t j = n; j-- > 0;) {
      const uint32_t w = v[from + j];
      const int line = line_of_stretch(w);
      const int first = first_of_stretch(w), last = last_of_stretch(w);
      const bool rising = line < kLinesOfASlope;
      const int c = rising ? line - kMaxColumn : line - kLinesOfASlope;
      const int top = rising ? c + first : c - last;
      const int bottom = rising ? c + last : c - first;
      v[from + 2 * j] = RowSweep::event(top, true, line);
      v[from + 2 * j + 1] = RowSweep::event(bottom + 1, false, line);
    }
    uint32_t* const events = v.data() + from;
    sort(events, events + 2 * n);
    RowSweep sweep;
    sweep.draw(fb, events, events + 2 * n);
    count = from;
  }
}

static_assert(has_single_bit(SegmentCover::kWordRoom), "the set's probe wraps by a mask");

// The set's slot for a word: Fibonacci hashing spreads the neighbouring words of a line.
size_t home_slot(uint32_t w) {
  return static_cast<size_t>((uint64_t{w * 2654435769u} * SegmentCover::kWordRoom) >> 32);
}

// Whether a walk along the segment keeps its runs of diagonal steps to about kMostRuns
// across the screen's width: one straight step in kScreenWidth / kMostRuns at most. A
// line further from 45° is kept as a line without a walk, also when little of it lies
// on the screen: its many short runs would cost more than drawing its pixels.
bool near_diagonal(DeviceSegment s) {
  const int32_t dx = abs(int32_t{wrap(s.b.x - s.a.x)}), dy = abs(int32_t{wrap(s.b.y - s.a.y)});
  const int32_t major = max(dx, dy), minor = min(dx, dy);
  return (major - minor) * kScreenWidth <= major * static_cast<int32_t>(SegmentCover::kMostRuns);
}

}  // namespace

SegmentCover::SegmentCover(Driver& d)
    : d_(d), pairs_cancel_(d.video.raster_function == kFunctionXor) {
  words_.fill(kNoWord);
}

void SegmentCover::add(DeviceSegment s, uint32_t times) {
  if (times == 0 || (pairs_cancel_ && times % 2 == 0)) return;
  runs_.clear();
  if (!near_diagonal(s) || !screen_diagonals(s, kMostRuns, runs_)) {
    others_.push_back(s);
    if (!others_.full()) return;
    merge_others(false);
    if (others_.size() >= kMostOthers / 2) merge_others(true);
    return;
  }
  for (const DiagonalStretch& r : runs_) {
    if (pairs_cancel_) {
      keep_word(end_word(line_of(r), r.x_first));
      keep_word(end_word(line_of(r), r.x_last + 1));
    } else {
      keep_word(stretch_word(r));
    }
  }
}

void SegmentCover::draw() {
  merge_others(true);
  draw_words();
}

// A word not in the set goes in. One in it stays under OR; under XOR it leaves, and the
// words after it in its probe run move back so that every word stays reachable from its
// home slot. A set three quarters full is drawn and emptied.
void SegmentCover::keep_word(uint32_t word) {
  Array<uint32_t, kWordRoom>& v = words_;
  constexpr size_t kMask = kWordRoom - 1;
  size_t i = home_slot(word);
  for (; v[i] != kNoWord; i = (i + 1) & kMask) {
    if (v[i] != word) continue;
    if (!pairs_cancel_) return;
    // Free slot i, then fill it from the run after it with a word whose home does not
    // lie cyclically in (i, j].
    for (size_t j = (i + 1) & kMask; v[j] != kNoWord; j = (j + 1) & kMask) {
      const size_t home = home_slot(v[j]);
      const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
      if (stays) continue;
      v[i] = v[j];
      i = j;
    }
    v[i] = kNoWord;
    --word_count_;
    return;
  }
  v[i] = word;
  if (++word_count_ >= kWordRoom / 4 * 3) draw_words();
}

// The set's words in order, as stretches that do not overlap: under XOR the ends on
// each line pair up, each pair the first and the past column of a run of set pixels;
// under OR the stretches of each line that overlap or touch are one. Each takes the
// place of a word already read.
void SegmentCover::draw_words() {
  Array<uint32_t, kWordRoom>& v = words_;
  uint32_t* used = v.begin();
  for (const uint32_t w : v) {
    if (w != kNoWord) *used++ = w;
  }
  sort(v.begin(), used);
  size_t stretches = 0;
  if (pairs_cancel_) {
    for (auto e = v.begin(); e != used; e += 2) {
      v[stretches++] =
          stretch_word(line_of_end(*e), column_of_end(*e), static_cast<int16_t>(column_of_end(*(e + 1)) - 1));
    }
  } else {
    for (auto s = v.begin(); s != used;) {
      const int line = line_of_stretch(*s);
      const int16_t first = first_of_stretch(*s);
      int16_t last = last_of_stretch(*s);
      for (++s; s != used && line_of_stretch(*s) == line && first_of_stretch(*s) <= last + 1; ++s) {
        last = max(last, last_of_stretch(*s));
      }
      v[stretches++] = stretch_word(line, first, last);
    }
  }
  draw_stretches(d_.video, v, stretches);
  v.fill(kNoWord);
  word_count_ = 0;
}

// Each distinct line once: under OR a line drawn again changes nothing and under XOR a
// pair of them cancels, so under XOR only those that come an odd number of times.
void SegmentCover::merge_others(bool draw_all) {
  BoundedList<DeviceSegment, kMostOthers>& v = others_;
  // Lines in the order of their ends' coordinates, so that equal ones come together; at
  // most kMostOthers of them, by the heap sort's short code.
  heap_sort(v.begin(), v.end(), [](const DeviceSegment& p, const DeviceSegment& q) {
    const Array<int16_t, 4> kp{p.a.x, p.a.y, p.b.x, p.b.y}, kq{q.a.x, q.a.y, q.b.x, q.b.y};
    for (size_t i = 0; i < 4; ++i) {
      if (kp[i] != kq[i]) return kp[i] < kq[i];
    }
    return false;
  });
  size_t kept = 0;
  for (DeviceSegment* first = v.begin(); first != v.end();) {
    DeviceSegment* next = first + 1;
    while (next != v.end() && *next == *first) ++next;
    if (!pairs_cancel_ || (next - first) % 2 == 1) {
      if (draw_all) {
        draw_solid_segment(d_, *first);
      } else {
        v[kept++] = *first;
      }
    }
    first = next;
  }
  v.shrink_to(kept);
}

}  // namespace planar16
