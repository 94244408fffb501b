// Dot grids and point lists: single pixels in the current colour and raster function.
#include "planar16/base/algorithm.hpp"
#include "planar16/base/array.hpp"
#include "planar16/base/bounded_list.hpp"
#include "planar16/base/span.hpp"
#include "planar16/base/types.hpp"
#include "planar16/driver.hpp"
#include "planar16/platform/memory.hpp"
#include "planar16/platform/word16.hpp"
#include "planar16/shapes/shapes.hpp"
#include "planar16/state/drawing_state.hpp"
#include "planar16/video/frame_buffer.hpp"

namespace planar16 {
namespace {

// One axis of a grid: n dots from `first`, `step` device pixels apart (step ≥ 1).
struct GridAxis {
  int16_t first;
  uint16_t step;
  uint16_t n;
};

// The dots i = first … last of an axis, at first + i × step.
struct DotRange {
  int32_t first, last;
};

// The axis's dots whose positions lie in 0..last, in dot order. The dots span at most
// 32767 pixels ((n − 1) × step never exceeds the window's logical extent), so a
// position that wraps past 32767 comes out negative: the dots on the screen are those
// whose unwrapped position first + i × step lies in 0..last.
DotRange dots_on_screen(GridAxis a, int16_t last) {
  const int32_t lo = -int32_t{a.first}, hi = last - int32_t{a.first};  // bounds of i × step
  const int32_t first_i = lo <= 0 ? 0 : (lo + a.step - 1) / a.step;
  const int32_t last_i = hi < 0 ? -1 : min<int32_t>(a.n - 1, hi / a.step);
  return {first_i, last_i};
}

int16_t position_of(GridAxis a, int32_t i) { return static_cast<int16_t>(a.first + i * a.step); }

// Every dot of a row as the bits of its bytes: dots never share a pixel, so under OR
// and XOR one write of a byte's dots leaves what one write per dot would.
struct RowByte {
  uint16_t byte;
  uint8_t mask;
};

using RowPattern = BoundedList<RowByte, kBytesPerRow>;

RowPattern row_pattern(GridAxis columns) {
  Array<uint8_t, kBytesPerRow> masks{};
  const DotRange on_screen = dots_on_screen(columns, kMaxColumn);
  for (int32_t i = on_screen.first; i <= on_screen.last; ++i) {
    const int16_t x = position_of(columns, i);
    masks[static_cast<size_t>(x >> 3)] |= BitMask[x & 7];
  }
  RowPattern pattern;
  for (uint16_t b = 0; b < kBytesPerRow; ++b) {
    if (masks[b] != 0) pattern.push_back({b, masks[b]});
  }
  return pattern;
}

// All nx × ny dots on one pixel: under OR one write leaves what they do, under XOR an
// odd count one and an even count none; one write for an odd count and two for an
// even one is right for both.
void dots_on_one_pixel(Driver& d, int16_t x, int16_t y, uint32_t count) {
  write_pixel_prepared(d.video, x, y);
  if (count % 2 == 0) write_pixel_prepared(d.video, x, y);
}

}  // namespace

void dot_grid(Driver& d, uint16_t spacing) { dot_grid_offset(d, spacing, 0, 0); }

void dot_grid_offset(Driver& d, uint16_t spacing, int16_t x_offset, int16_t y_offset) {
  if (spacing == 0 || x_offset < 0 || y_offset < 0) return;
  const DrawingState& s = d.drawing;
  const int16_t width = wrap(s.clip_xmax - s.clip_xmin - x_offset);
  if (width < 0) return;
  const auto nx = static_cast<uint16_t>(static_cast<uint16_t>(width) / spacing + 1);
  const int16_t height = wrap(s.clip_ymax - s.clip_ymin - y_offset);
  if (height < 0) return;
  const auto ny = static_cast<uint16_t>(static_cast<uint16_t>(height) / spacing + 1);
  const auto step = static_cast<uint16_t>(spacing / s.scale);
  const int16_t first_x = wrap(s.origin_x + static_cast<uint16_t>(x_offset) / s.scale);
  const int16_t first_y = wrap(s.origin_y + static_cast<uint16_t>(y_offset) / s.scale);
  prepare_plotting(d.video);
  if (step == 0) {
    dots_on_one_pixel(d, first_x, first_y, uint32_t{nx} * ny);
    return;
  }
  const RowPattern pattern = row_pattern({first_x, step, nx});
  if (pattern.empty()) return;
  const GridAxis rows{first_y, step, ny};
  const DotRange rows_on_screen = dots_on_screen(rows, kMaxRow);
  for (int32_t i = rows_on_screen.first; i <= rows_on_screen.last; ++i) {
    const int16_t y = position_of(rows, i);
    const uint16_t row = locate_pixel(d.video, 0, y).offset;
    for (const RowByte& b : pattern) masked_write(d.video, static_cast<uint16_t>(row + b.byte), b.mask);
  }
}

void point_list(Driver& d, int16_t count, FarAddress list) {
  if (count > kMostPointListPairs) return;
  constexpr uint16_t kPairBytes = 4;
  // The list is read a piece at a time, so that it needs no buffer of its own size.
  constexpr uint16_t kPairsAtOnce = 256;
  const auto pairs = static_cast<uint16_t>(max<int16_t>(count, 1));
  Array<uint8_t, kPairsAtOnce * kPairBytes> bytes;
  const auto word = [&](size_t at) { return static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8); };

  DrawingState& s = d.drawing;
  const int16_t saved_x = s.cp_x, saved_y = s.cp_y;
  bool ended = false;
  for (uint16_t first = 0; first < pairs && !ended; first = static_cast<uint16_t>(first + kPairsAtOnce)) {
    const auto n = static_cast<uint16_t>(min<int>(kPairsAtOnce, pairs - first));
    d.platform.memory.read_block(list.plus(static_cast<uint16_t>(first * kPairBytes)),
                                 Span<uint8_t>(bytes.data(), size_t{n} * kPairBytes));
    for (uint16_t k = 0; k < n; ++k) {
      const int16_t x = word(size_t{k} * kPairBytes), y = word(size_t{k} * kPairBytes + 2);
      if (first + k == 0) {
        s.cp_x = x;
        s.cp_y = y;
        prepare_plotting(d.video);
        plot_offset(d, 0, 0);
      } else if (x == 0 && y == 0) {
        ended = true;
        break;
      } else {
        plot_offset(d, x, y);
      }
    }
  }
  s.cp_x = saved_x;
  s.cp_y = saved_y;
}

}  // namespace planar16
