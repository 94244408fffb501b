#include "planar16/shapes/segment_cover.hpp"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstdint>
#include <tuple>

#include "planar16/driver.hpp"
#include "planar16/platform/adapter_registers.hpp"
#include "planar16/platform/word16.hpp"
#include "planar16/video/frame_buffer.hpp"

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

uint32_t stretch_word(const DiagonalStretch& s) {
  return (static_cast<uint32_t>(line_of(s)) << kColumnBits | static_cast<uint32_t>(s.x_first)) << kColumnBits |
         static_cast<uint32_t>(s.x_last);
}
int line_of_stretch(uint32_t w) { return static_cast<int>(w >> (2 * kColumnBits)); }
int16_t first_of_stretch(uint32_t w) { return static_cast<int16_t>((w >> kColumnBits) & kColumns); }
int16_t last_of_stretch(uint32_t w) { return static_cast<int16_t>(w & kColumns); }

// Pixels first … last of a line of the screen.
void draw_stretch(Driver& d, int line, int16_t first, int16_t last) {
  const bool rising = line < kLinesOfASlope;
  const int c = rising ? line - kMaxColumn : line - kLinesOfASlope;
  const auto row = [&](int x) { return wrap(rising ? c + x : c - x); };
  draw_solid_segment(d, {{first, row(first)}, {last, row(last)}});
}

static_assert(std::has_single_bit(SegmentCover::kWordRoom), "the set's probe wraps by a mask");

// The set's slot for a word: Fibonacci hashing spreads the neighbouring words of a line.
size_t home_slot(uint32_t w) {
  return static_cast<size_t>((uint64_t{w * 2654435769u} * SegmentCover::kWordRoom) >> 32);
}

// Whether a walk along the segment keeps its runs of diagonal steps to about kMostRuns
// across the screen's width: one straight step in kScreenWidth / kMostRuns at most. A
// line further from 45° is kept as a line without a walk, also when little of it lies
// on the screen: its many short runs would cost more than drawing its pixels.
bool near_diagonal(DeviceSegment s) {
  const int32_t dx = std::abs(int32_t{wrap(s.b.x - s.a.x)}), dy = std::abs(int32_t{wrap(s.b.y - s.a.y)});
  const int32_t major = std::max(dx, dy), minor = std::min(dx, dy);
  return (major - minor) * kScreenWidth <= major * static_cast<int32_t>(SegmentCover::kMostRuns);
}

}  // namespace

SegmentCover::SegmentCover(Driver& d)
    : d_(d), pairs_cancel_(d.video.raster_function == kFunctionXor), words_(kWordRoom, kNoWord) {
  runs_.reserve(kMostRuns);
  others_.reserve(kMostOthers);
}

void SegmentCover::add(DeviceSegment s, uint32_t times) {
  if (times == 0 || (pairs_cancel_ && times % 2 == 0)) return;
  runs_.clear();
  if (!near_diagonal(s) || !screen_diagonals(s, kMostRuns, runs_)) {
    others_.push_back(s);
    if (others_.size() < kMostOthers) return;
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
  std::vector<uint32_t>& v = words_;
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

// The set's words in order. Under XOR the ends on each line pair up, each pair the first
// and the past column of a run of set pixels; under OR the stretches of each line that
// overlap or touch are drawn as one.
void SegmentCover::draw_words() {
  std::vector<uint32_t>& v = words_;
  const auto used = std::remove(v.begin(), v.end(), kNoWord);
  std::sort(v.begin(), used);
  if (pairs_cancel_) {
    for (auto e = v.begin(); e != used; e += 2) {
      draw_stretch(d_, line_of_end(*e), column_of_end(*e), static_cast<int16_t>(column_of_end(*(e + 1)) - 1));
    }
  } else {
    for (auto s = v.begin(); s != used;) {
      const int line = line_of_stretch(*s);
      const int16_t first = first_of_stretch(*s);
      int16_t last = last_of_stretch(*s);
      for (++s; s != used && line_of_stretch(*s) == line && first_of_stretch(*s) <= last + 1; ++s) {
        last = std::max(last, last_of_stretch(*s));
      }
      draw_stretch(d_, line, first, last);
    }
  }
  std::fill(v.begin(), v.end(), kNoWord);
  word_count_ = 0;
}

// Each distinct line once: under OR a line drawn again changes nothing and under XOR a
// pair of them cancels, so under XOR only those that come an odd number of times.
void SegmentCover::merge_others(bool draw_all) {
  std::vector<DeviceSegment>& v = others_;
  const auto key = [](const DeviceSegment& s) { return std::tuple(s.a.x, s.a.y, s.b.x, s.b.y); };
  std::sort(v.begin(), v.end(), [&](const auto& p, const auto& q) { return key(p) < key(q); });
  size_t kept = 0;
  for (auto first = v.begin(); first != v.end();) {
    const auto next = std::find_if(first, v.end(), [&](const DeviceSegment& s) { return !(s == *first); });
    if (!pairs_cancel_ || (next - first) % 2 == 1) {
      if (draw_all) {
        draw_solid_segment(d_, *first);
      } else {
        v[kept++] = *first;
      }
    }
    first = next;
  }
  v.resize(kept);
}

}  // namespace planar16
