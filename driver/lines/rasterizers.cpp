// The line rasterizers: device points in, masked bytes out. Spans and vertical runs go
// to the adapter as runs; stepping loops and diagonals as single masked writes, which
// the frame buffer hands over in batches.
#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "lines/lines.hpp"
#include "platform/word16.hpp"
#include "video/frame_buffer.hpp"
#include "video/walks.hpp"

namespace planar16 {
namespace {

uint16_t byte_of(int16_t x, int16_t y) {
  return wrap_unsigned(RowTable[y] + (static_cast<uint16_t>(x) >> 3));
}

// Pixels x1..x2 (x1 ≤ x2) of row y, with the window the row needs.
inline void write_row_run(FrameBuffer& fb, int16_t x1, int16_t x2, int16_t y) {
  select_window_for_row(fb, y);
  write_span(fb, byte_of(x1, y), x1, x2);
}

struct SolidPen {
  uint8_t mask(int16_t x) { return BitMask[x & 7]; }
};

// Every pixel of the walk takes the next DashPattern entry and is read and written,
// whether it sets the pixel or not.
struct DashedPen {
  uint8_t dash_index = 0;
  uint8_t mask(int16_t x) {
    const auto m = static_cast<uint8_t>(BitMask[x & 7] & DashPattern[dash_index]);
    dash_index = static_cast<uint8_t>((dash_index + 1) & 3);
    return m;
  }
};

// One pixel of a stepping walk. A checked walk (an end point off the screen, outside
// the contract) skips the pixels off the screen but keeps stepping the pen.
template <bool kChecked, class Pen>
inline void step_pixel(FrameBuffer& fb, int16_t x, int16_t y, Pen& pen) {
  const uint8_t mask = pen.mask(x);
  if constexpr (kChecked) {
    if (!on_screen(x, y)) return;
  }
  select_window_for_row(fb, y);
  masked_write(fb, byte_of(x, y), mask);
}

// The stepping quantities of one line, major and minor being the two 16-bit
// magnitudes: the decision value d and its two increments.
struct Stepping {
  int16_t decision, e_straight, e_diagonal;
};

Stepping stepping(int16_t major, int16_t minor) {
  return {wrap(2 * minor - major), wrap(2 * minor), wrap(2 * minor - 2 * major)};
}

// Advances d; true when the minor coordinate moves (only when d > 0).
inline bool minor_moves(Stepping& s) {
  const bool moves = s.decision > 0;
  s.decision = wrap(s.decision + (moves ? s.e_diagonal : s.e_straight));
  return moves;
}

enum class Major { x, y };

// A walk along the major axis from its low end (x-major: left to right; y-major: top
// down): a and b are the major and minor coordinates of the current pixel.
struct AxisWalk {
  int16_t a, a_end, b, minor_step;
  Stepping stepping;
};

template <Major kMajor>
AxisWalk start_walk(FrameBuffer& fb, int16_t xa, int16_t ya, int16_t xb, int16_t yb) {
  constexpr bool kX = kMajor == Major::x;
  int16_t a_start = kX ? xa : ya, a_end = kX ? xb : yb;
  int16_t b_start = kX ? ya : xa, b_end = kX ? yb : xb;
  const Stepping st = stepping(magnitude(wrap(a_end - a_start)), magnitude(wrap(b_end - b_start)));
  if (a_start > a_end) {
    std::swap(a_start, a_end);
    std::swap(b_start, b_end);
  }
  forget_window(fb);
  return {a_start, a_end, b_start, static_cast<int16_t>(b_start <= b_end ? 1 : -1), st};
}

// One pixel per write.
template <Major kMajor, bool kChecked, class Pen>
void step_walk(FrameBuffer& fb, int16_t xa, int16_t ya, int16_t xb, int16_t yb, Pen pen) {
  auto [a, a_end, b, minor_step, st] = start_walk<kMajor>(fb, xa, ya, xb, yb);
  for (;;) {
    if constexpr (kMajor == Major::x) {
      step_pixel<kChecked>(fb, a, b, pen);
    } else {
      step_pixel<kChecked>(fb, b, a, pen);
    }
    if (a >= a_end) break;
    ++a;
    if (minor_moves(st)) b = wrap(b + minor_step);
  }
}

// Solid x-major stepping: the same walk, whose pixels on one row form a run; each run
// goes as one write per byte with the joint mask of its pixels. Under OR and XOR, the
// only functions colour_setup programs, each pixel's bit meets the latch exactly once
// either way, so the planes come out as with one write per pixel, with fewer accesses.
// A checked walk cuts its runs to the screen.
template <bool kChecked>
void solid_x_major(FrameBuffer& fb, int16_t xa, int16_t ya, int16_t xb, int16_t yb) {
  auto [x, x_end, y, minor_step, st] = start_walk<Major::x>(fb, xa, ya, xb, yb);
  for (;;) {
    const int16_t run_start = x;
    bool at_end = false;
    for (;;) {
      if (x >= x_end) {
        at_end = true;
        break;
      }
      ++x;
      if (minor_moves(st)) break;  // (x, y + minor_step) starts the next run
    }
    const int16_t run_end = at_end ? x : wrap(x - 1);
    if constexpr (kChecked) {
      if (y >= 0 && y <= kMaxRow && run_end >= 0 && run_start <= kMaxColumn) {
        write_row_run(fb, std::max<int16_t>(run_start, 0), std::min<int16_t>(run_end, kMaxColumn), y);
      }
    } else {
      write_row_run(fb, run_start, run_end, y);
    }
    if (at_end) break;
    y = wrap(y + minor_step);
  }
}

// Row y, xa ≤ xb. Out of contract the part off the screen is cut, and a span in the
// wrong order draws nothing.
void draw_horizontal(FrameBuffer& fb, int16_t xa, int16_t xb, int16_t y) {
  if (y < 0 || y > kMaxRow || xa > xb || xb < 0 || xa > kMaxColumn) return;
  write_row_span(fb, y, std::max<int16_t>(xa, 0), std::min<int16_t>(xb, kMaxColumn));
}

// Column x from ya down to yb. Out of contract the part off the screen is cut, and a
// run in the wrong order draws nothing.
void draw_vertical(FrameBuffer& fb, int16_t x, int16_t ya, int16_t yb) {
  if (x < 0 || x > kMaxColumn || ya > yb || yb < 0 || ya > kMaxRow) return;
  const uint8_t mask = BitMask[x & 7];
  write_column(fb, x, std::max<int16_t>(ya, 0), std::min<int16_t>(yb, kMaxRow), mask);
}

// |dx| = |dy|, drawn from the top end down; the offset follows the pixel by adding 128
// and moving one byte when the bit wraps.
void draw_diagonal(FrameBuffer& fb, int16_t xa, int16_t ya, int16_t xb, int16_t yb) {
  const bool down_right = (xb > xa) == (yb > ya);
  if (yb < ya) {
    std::swap(xa, xb);
    std::swap(ya, yb);
  }
  const int x_step = down_right ? 1 : -1;
  const int wrapped_bit = down_right ? 0 : 7;
  const PixelAddress at = locate_pixel(fb, xa, ya);
  uint16_t offset = at.offset;
  int k = xa & 7;
  for (int rows = yb - ya + 1; rows > 0; --rows) {
    masked_write(fb, offset, BitMask[k]);
    step_down(fb, offset);
    k = (k + x_step) & 7;
    if (k == wrapped_bit) offset = wrap_unsigned(offset + x_step);
  }
}

}  // namespace

void rasterize_solid_line(FrameBuffer& fb, int16_t xa, int16_t ya, int16_t xb, int16_t yb) {
  colour_setup(fb);
  if (ya == yb) {
    draw_horizontal(fb, xa, xb, ya);
    return;
  }
  if (xa == xb) {
    draw_vertical(fb, xa, ya, yb);
    return;
  }
  const int16_t dx = magnitude(wrap(xb - xa));
  const int16_t dy = magnitude(wrap(yb - ya));
  const bool checked = !on_screen(xa, ya) || !on_screen(xb, yb);
  if (dx > dy) {
    if (checked) {
      solid_x_major<true>(fb, xa, ya, xb, yb);
    } else {
      solid_x_major<false>(fb, xa, ya, xb, yb);
    }
  } else if (dx < dy) {
    if (checked) {
      step_walk<Major::y, true>(fb, xa, ya, xb, yb, SolidPen{});
    } else {
      step_walk<Major::y, false>(fb, xa, ya, xb, yb, SolidPen{});
    }
  } else if (checked) {
    // With |dx| = |dy| the x-major walk moves y on every step: the diagonal's pixels.
    solid_x_major<true>(fb, xa, ya, xb, yb);
  } else {
    draw_diagonal(fb, xa, ya, xb, yb);
  }
}

void rasterize_dashed_line(FrameBuffer& fb, int16_t xa, int16_t ya, int16_t xb, int16_t yb) {
  colour_setup(fb);
  const int16_t dx = magnitude(wrap(xb - xa));
  const int16_t dy = magnitude(wrap(yb - ya));
  const bool checked = !on_screen(xa, ya) || !on_screen(xb, yb);
  if (dx >= dy) {
    if (checked) {
      step_walk<Major::x, true>(fb, xa, ya, xb, yb, DashedPen{});
    } else {
      step_walk<Major::x, false>(fb, xa, ya, xb, yb, DashedPen{});
    }
  } else if (checked) {
    step_walk<Major::y, true>(fb, xa, ya, xb, yb, DashedPen{});
  } else {
    step_walk<Major::y, false>(fb, xa, ya, xb, yb, DashedPen{});
  }
}

}  // namespace planar16
