#include "planar16/shapes/segment_cover.hpp"

#include <algorithm>
#include <bit>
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

// A stretch's ends as words that sort along the lines: its line, then the column where
// it opens (its first) or closes (one past its last), and under OR, in the lowest bit,
// whether it closes, an opening before a closing at one column.
constexpr int kColumnBits = 11;  // columns 0 … 1024
constexpr uint32_t kPlace = ~uint32_t{1};
constexpr uint32_t kClosing = 1;
constexpr uint32_t kNoEnd = ~uint32_t{0};

uint32_t end_at(int line, int x) { return (static_cast<uint32_t>(line) << kColumnBits | static_cast<uint32_t>(x)) << 1; }
int line_of(uint32_t end) { return static_cast<int>(end >> (kColumnBits + 1)); }
int16_t column_of(uint32_t end) { return static_cast<int16_t>((end >> 1) & ((1u << kColumnBits) - 1)); }

// Pixels first … past − 1 of a line of the screen.
void draw_stretch(Driver& d, int line, int16_t first, int16_t past) {
  const bool rising = line < kLinesOfASlope;
  const int c = rising ? line - kMaxColumn : line - kLinesOfASlope;
  const auto row = [&](int x) { return wrap(rising ? c + x : c - x); };
  const auto last = static_cast<int16_t>(past - 1);
  draw_solid_segment(d, {{first, row(first)}, {last, row(last)}});
}

static_assert(std::has_single_bit(SegmentCover::kEndRoom), "the set's probe wraps by a mask");

// The set's slot for an end: Fibonacci hashing spreads the neighbouring ends of a line.
size_t home_slot(uint32_t end, size_t slots) { return static_cast<size_t>((uint64_t{end * 2654435769u} * slots) >> 32); }

}  // namespace

SegmentCover::SegmentCover(Driver& d) : d_(d), pairs_cancel_(d.video.raster_function == kFunctionXor) {
  runs_.reserve(kMostRuns);
  // Under OR the list is merged before a line's 2 × kMostRuns ends could overrun it.
  if (pairs_cancel_) {
    ends_.assign(kEndRoom, kNoEnd);
  } else {
    ends_.reserve(kEndRoom);
  }
  others_.reserve(kMostOthers);
}

void SegmentCover::add(DeviceSegment s, uint32_t times) {
  if (times == 0 || (pairs_cancel_ && times % 2 == 0)) return;
  runs_.clear();
  if (!screen_diagonals(s, kMostRuns, runs_)) {
    others_.push_back(s);
    if (others_.size() < kMostOthers) return;
    merge_others(false);
    if (others_.size() >= kMostOthers / 2) merge_others(true);
    return;
  }
  if (pairs_cancel_) {
    for (const DiagonalStretch& r : runs_) {
      toggle_end(end_at(line_of(r), r.x_first));
      toggle_end(end_at(line_of(r), r.x_last + 1));
    }
    return;
  }
  for (const DiagonalStretch& r : runs_) {
    ends_.push_back(end_at(line_of(r), r.x_first));
    ends_.push_back(end_at(line_of(r), r.x_last + 1) | kClosing);
  }
  if (ends_.size() + 2 * kMostRuns <= kEndRoom) return;
  merge_end_list(false);
  if (ends_.size() >= kEndRoom / 2) merge_end_list(true);
}

void SegmentCover::draw() {
  merge_others(true);
  if (pairs_cancel_) {
    draw_end_set();
  } else {
    merge_end_list(true);
  }
}

// An end not in the set goes in; one in it leaves, and the ends after it in its probe
// run move back so that every end stays reachable from its home slot. A set three
// quarters full is drawn and emptied.
void SegmentCover::toggle_end(uint32_t end) {
  std::vector<uint32_t>& v = ends_;
  const size_t mask = v.size() - 1;
  size_t i = home_slot(end, v.size());
  for (; v[i] != kNoEnd; i = (i + 1) & mask) {
    if (v[i] != end) continue;
    // Free slot i, then fill it from the run after it with an end whose home does not
    // lie cyclically in (i, j].
    for (size_t j = (i + 1) & mask; v[j] != kNoEnd; j = (j + 1) & mask) {
      const size_t home = home_slot(v[j], v.size());
      const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
      if (stays) continue;
      v[i] = v[j];
      i = j;
    }
    v[i] = kNoEnd;
    --end_count_;
    return;
  }
  v[i] = end;
  if (++end_count_ >= v.size() / 4 * 3) draw_end_set();
}

// The set's ends in order: on each line they pair up, each pair the first and the past
// column of a run of set pixels.
void SegmentCover::draw_end_set() {
  std::vector<uint32_t>& v = ends_;
  const auto used = std::remove(v.begin(), v.end(), kNoEnd);
  std::sort(v.begin(), used);
  for (auto e = v.begin(); e != used; e += 2) draw_stretch(d_, line_of(*e), column_of(*e), column_of(*(e + 1)));
  std::fill(v.begin(), v.end(), kNoEnd);
  end_count_ = 0;
}

// The ends sorted; along each line a count that goes up where a stretch opens and down
// where one closes says which pixels are set, and the ends of its runs of set pixels
// replace the line's ends (or the runs are drawn). A column gives at most one run end
// for all the ends there, so the merged ends never overtake those still to be read.
void SegmentCover::merge_end_list(bool draw_all) {
  std::vector<uint32_t>& v = ends_;
  std::sort(v.begin(), v.end());
  size_t kept = 0;
  int32_t count = 0;  // on the line of v[i], left of its column
  int16_t run_start = 0;
  for (size_t i = 0; i < v.size();) {
    const uint32_t at = v[i] & kPlace;
    const bool was_set = count > 0;
    for (; i < v.size() && (v[i] & kPlace) == at; ++i) count += (v[i] & kClosing) != 0 ? -1 : 1;
    const bool now = count > 0;
    if (now == was_set) continue;
    if (!draw_all) {
      v[kept++] = now ? at : at | kClosing;
    } else if (now) {
      run_start = column_of(at);
    } else {
      draw_stretch(d_, line_of(at), run_start, column_of(at));
    }
  }
  v.resize(kept);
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
