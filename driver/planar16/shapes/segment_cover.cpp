#include "planar16/shapes/segment_cover.hpp"

#include <algorithm>
#include <array>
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

}  // namespace

SegmentCover::SegmentCover(Driver& d) : d_(d), pairs_cancel_(d.video.raster_function == kFunctionXor) {
  // A line adds at most kMostRuns stretches to fewer than kMostStretches: the room never
  // grows past what is reserved here.
  stretches_.reserve(kMostStretches + kMostRuns);
  others_.reserve(kMostOthers);
}

void SegmentCover::add(DeviceSegment s, uint32_t times) {
  if (times == 0 || (pairs_cancel_ && times % 2 == 0)) return;
  if (!screen_diagonals(s, kMostRuns, stretches_)) {
    others_.push_back(s);
    if (others_.size() < kMostOthers) return;
    merge_others(false);
    if (others_.size() >= kMostOthers / 2) merge_others(true);
    return;
  }
  if (stretches_.size() < kMostStretches) return;
  merge_stretches(false);
  if (stretches_.size() >= kMostStretches / 2) merge_stretches(true);
}

void SegmentCover::draw() {
  merge_others(true);
  merge_stretches(true);
}

void SegmentCover::draw_stretch(const DiagonalStretch& s) {
  const auto row = [&](int16_t x) { return wrap(s.c + s.y_step * x); };
  draw_solid_segment(d_, {{s.x_first, row(s.x_first)}, {s.x_last, row(s.x_last)}});
}

// The stretches sorted by line; along each line a count that goes up where a stretch
// starts and down past its end says which pixels are set, and its runs of set pixels
// replace the line's stretches (or are drawn). Under XOR a line's runs can outnumber
// its stretches: a run with no room left before the next line's stretches is drawn.
void SegmentCover::merge_stretches(bool draw_all) {
  std::vector<DiagonalStretch>& v = stretches_;
  std::sort(v.begin(), v.end(), [](const auto& p, const auto& q) { return line_of(p) < line_of(q); });
  std::array<int16_t, kScreenWidth + 1> change{};
  size_t kept = 0;
  for (size_t first = 0; first < v.size();) {
    const DiagonalStretch on = v[first];
    size_t end = first;
    int16_t lowest = kMaxColumn, past = 0;
    for (; end < v.size() && line_of(v[end]) == line_of(on); ++end) {
      ++change[static_cast<size_t>(v[end].x_first)];
      --change[static_cast<size_t>(v[end].x_last) + 1];
      lowest = std::min(lowest, v[end].x_first);
      past = std::max(past, static_cast<int16_t>(v[end].x_last + 1));
    }
    int16_t count = 0;
    int16_t run_start = 0;
    bool was_set = false;
    for (int16_t x = lowest; x <= past; ++x) {
      count = static_cast<int16_t>(count + change[static_cast<size_t>(x)]);
      change[static_cast<size_t>(x)] = 0;
      const bool now = pairs_cancel_ ? count % 2 != 0 : count > 0;
      if (now == was_set) continue;
      if (now) {
        run_start = x;
      } else {
        const DiagonalStretch run{on.y_step, on.c, run_start, static_cast<int16_t>(x - 1)};
        if (!draw_all && kept < end) {
          v[kept++] = run;
        } else {
          draw_stretch(run);
        }
      }
      was_set = now;
    }
    first = end;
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
