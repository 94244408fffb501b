// Rectangles cleared, filled and inverted: one clip-and-map body, three device routines.
#include <algorithm>
#include <cstdint>

#include "entry/driver.hpp"
#include "lines/lines.hpp"
#include "state/drawing_state.hpp"
#include "video/frame_buffer.hpp"

namespace planar16 {
namespace {

constexpr int16_t kLastWindowARow = kFirstWindowBRow - 1;

int16_t wrap(int value) { return static_cast<int16_t>(value); }

int16_t scaled(const Driver& d, int16_t offset) {
  return static_cast<int16_t>(scale_offset(d, static_cast<uint16_t>(offset)));
}

// The corner offsets from the window's minimum on one axis, clamped to the window.
// False when the rectangle misses it. A window empty on this axis (wmin > wmax) would
// leave the clamped corners crossed, so it draws nothing too.
bool clamp_to_window(int16_t c1, int16_t c2, int16_t wmin, int16_t wmax, int16_t& lo, int16_t& hi) {
  if (c1 > c2) return false;
  if (c1 > wmax) return false;
  if (c2 < wmin) return false;
  lo = c1 > wmin ? wrap(c1 - wmin) : 0;
  hi = wrap(std::min(c2, wmax) - wmin);
  return lo <= hi;
}

// Out of contract (a clip window that maps off the screen) the mapped rectangle is cut
// to the screen; one whose corners wrapped out of order draws nothing.
bool cut_to_screen(int16_t& lo, int16_t& hi, int16_t last) {
  if (lo > hi || hi < 0 || lo > last) return false;
  lo = std::max<int16_t>(lo, 0);
  hi = std::min(hi, last);
  return true;
}

// One row down; past row 511 the walk goes on in window B000h, where the wrapped
// offset is already the same column of row 512.
void step_down(Driver& d, uint16_t& offset) {
  const auto below = static_cast<uint16_t>(offset + kBytesPerRow);
  if (below < offset) {
    forget_window(d);
    select_window_b(d);
  }
  offset = below;
}

// Rows y1..y2 of one column with `mask`, the window changed once at row 512.
void write_column(Driver& d, int16_t x, int16_t y1, int16_t y2, uint8_t mask) {
  const uint16_t offset = locate_pixel(d, x, y1).offset;
  if (y2 < kFirstWindowBRow || y1 >= kFirstWindowBRow) {
    masked_write_column(d, offset, static_cast<uint32_t>(y2 - y1 + 1), mask);
    return;
  }
  const auto rows_in_a = static_cast<uint32_t>(kFirstWindowBRow - y1);
  masked_write_column(d, offset, rows_in_a, mask);
  select_window_b(d);
  const auto row_512 = static_cast<uint16_t>(offset + rows_in_a * kBytesPerRow);
  masked_write_column(d, row_512, static_cast<uint32_t>(y2 - kLastWindowARow), mask);
}

// Full-width rows lie end to end in their window, so the rows of each window are one
// run of equal bytes: the same accesses, in the same order, as row after row.
void write_full_rows(Driver& d, uint16_t offset, int16_t y1, int16_t y2, uint8_t flip) {
  const auto whole_byte = static_cast<uint8_t>(0xFF ^ flip);
  if (y1 <= kLastWindowARow) {
    const int16_t last = std::min(y2, kLastWindowARow);
    const auto rows = static_cast<uint32_t>(last - y1 + 1);
    masked_write_run(d, offset, rows * kBytesPerRow, whole_byte);
    if (last == kLastWindowARow) {  // the step down from row 511
      forget_window(d);
      select_window_b(d);
    }
    offset = static_cast<uint16_t>(offset + rows * kBytesPerRow);
    y1 = wrap(last + 1);
  }
  if (y1 <= y2) masked_write_run(d, offset, static_cast<uint32_t>(y2 - y1 + 1) * kBytesPerRow, whole_byte);
}

// Rows y1..y2, top down, each written left to right with write_span.
void write_rows(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t flip) {
  uint16_t offset = locate_pixel(d, x1, y1).offset;
  if (x1 == 0 && x2 == kMaxColumn) {
    write_full_rows(d, offset, y1, y2, flip);
    return;
  }
  for (int y = y1; y <= y2; ++y) {
    write_span(d, offset, x1, x2, flip);
    step_down(d, offset);
  }
}

}  // namespace

// With the AND function a 0 bit clears its pixel in all planes and a 1 bit keeps it,
// so the masks go complemented and whole bytes as 00h.
void clear_device_rect(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  clear_setup(d);
  if (x1 == x2) {
    write_column(d, x1, y1, y2, static_cast<uint8_t>(~BitMask[x1 & 7]));
  } else {
    write_rows(d, x1, y1, x2, y2, kSpanMasksComplemented);
  }
  normal_reset(d);
}

void invert_device_rect(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  xor_setup(d);
  enable_all_planes(d);
  if (x1 == x2) {
    write_column(d, x1, y1, y2, BitMask[x1 & 7]);
    // The column walk steps down after its last row as well.
    if (y2 == kLastWindowARow) {
      forget_window(d);
      select_window_b(d);
    }
  } else {
    write_rows(d, x1, y1, x2, y2, kSpanMasks);
  }
  normal_reset(d);
}

void fill_device_rect(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (x1 == x2) {
    rasterize_solid_line(d, x1, y1, x2, y2);
    return;
  }
  colour_setup(d);
  write_rows(d, x1, y1, x2, y2, kSpanMasks);
}

void clip_and_map_rect(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2, RectRoutine which) {
  const DrawingState& s = d.drawing;
  int16_t left = 0, right = 0, top = 0, bottom = 0;
  if (!clamp_to_window(x1, x2, s.clip_xmin, s.clip_xmax, left, right)) return;
  if (!clamp_to_window(y1, y2, s.clip_ymin, s.clip_ymax, top, bottom)) return;
  left = wrap(scaled(d, left) + s.origin_x);
  right = wrap(scaled(d, right) + s.origin_x);
  top = wrap(scaled(d, top) + s.origin_y);
  bottom = wrap(scaled(d, bottom) + s.origin_y);
  if (!cut_to_screen(left, right, kMaxColumn)) return;
  if (!cut_to_screen(top, bottom, kMaxRow)) return;
  RectRoutines[which](d, left, top, right, bottom);
}

void clear_rect(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  clip_and_map_rect(d, x1, y1, x2, y2, kClearRect);
}

void fill_rect(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  clip_and_map_rect(d, x1, y1, x2, y2, kFillRect);
}

void invert_rect(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  clip_and_map_rect(d, x1, y1, x2, y2, kInvertRect);
}

}  // namespace planar16
