// The line rasterizers: device points in, masked bytes out. Spans and vertical runs go
// to the adapter as runs; stepping walks and diagonals as masked writes, which the frame
// buffer hands over in batches. On the screen a walk follows its pixel with the byte
// offset (128 a row, a byte aside when the bit wraps) and changes the window only where
// the offset carries or borrows between rows 511 and 512, which is where
// select_window_for_row of each pixel's row would change it; a walk with an end point
// off the screen (outside the contract) passes the steps before the screen in one move,
// goes pixel by pixel over the screen's width or height, skipping the pixels off it,
// and stops at the screen's edge. All of them step by the LineWalk (line_walk.hpp).
#include "planar16/base/algorithm.hpp"
#include "planar16/base/array.hpp"
#include "planar16/base/optional.hpp"
#include "planar16/base/types.hpp"
#include "planar16/lines/line_walk.hpp"
#include "planar16/lines/lines.hpp"
#include "planar16/platform/word16.hpp"
#include "planar16/video/frame_buffer.hpp"
#include "planar16/video/walks.hpp"

namespace planar16 {
namespace {

uint16_t byte_of(int16_t x, int16_t y) {
  return wrap_unsigned(row_start(y) + (static_cast<uint16_t>(x) >> 3));
}

// The pixel one column to the right or left.
inline void step_right(PixelAddress& p) {
  p.mask = static_cast<uint8_t>(p.mask >> 1);
  if (p.mask == 0) {
    p.mask = 0x80;
    p.offset = wrap_unsigned(p.offset + 1);
  }
}
inline void step_left(PixelAddress& p) {
  p.mask = static_cast<uint8_t>(p.mask << 1);
  if (p.mask == 0) {
    p.mask = 0x01;
    p.offset = wrap_unsigned(p.offset - 1);
  }
}
inline void step_aside(PixelAddress& p, int16_t step) {
  if (step > 0) {
    step_right(p);
  } else {
    step_left(p);
  }
}
// The pixel one row down or up.
inline void step_row(FrameBuffer& fb, PixelAddress& p, int16_t step, Batch& batch) {
  if (step > 0) {
    step_down(fb, p.offset, batch);
  } else {
    step_up(fb, p.offset, batch);
  }
}

struct SolidPen {
  uint8_t mask(uint8_t bit) { return bit; }
  void skip(uint32_t) {}
};

// Every pixel of the walk takes the next DashPattern entry and is read and written,
// whether it sets the pixel or not.
struct DashedPen {
  uint8_t dash_index = 0;
  uint8_t mask(uint8_t bit) {
    const auto m = static_cast<uint8_t>(bit & DashPattern[dash_index]);
    dash_index = static_cast<uint8_t>((dash_index + 1) & 3);
    return m;
  }
  // As many pixels as `steps` passed without a write.
  void skip(uint32_t steps) { dash_index = static_cast<uint8_t>((dash_index + steps) & 3); }
};

// The first pixel of a walk on the screen, with its window selected.
PixelAddress locate_start(FrameBuffer& fb, int16_t x, int16_t y) {
  select_window_for_row(fb, y);
  return {byte_of(x, y), BitMask[x & 7]};
}

// A walk on the screen, one masked write per pixel, which follows its pixel by address
// and takes only the walk's rule of the next step. The pixels go in stretches that fit
// the batch and, on a y-major walk, end at row 511 at the latest, so that within one a
// y-major step needs no test of the window; the step out of a stretch is the full one.
template <Major kMajor, class Pen>
void step_walk(FrameBuffer& fb, int16_t xa, int16_t ya, int16_t xb, int16_t yb, Pen pen) {
  forget_window(fb);
  LineWalk walk = LineWalk::between<kMajor>(xa, ya, xb, yb);
  int a = walk.a;
  const int16_t minor_step = walk.minor_step;
  PixelAddress p = kMajor == Major::x ? locate_start(fb, walk.a, walk.b) : locate_start(fb, walk.b, walk.a);
  Batch batch = open_batch(fb);
  int left = walk.left + 1;
  for (;;) {
    make_room(fb, batch);
    int stretch = min(left, static_cast<int>(batch.end - batch.next));
    if constexpr (kMajor == Major::y) {
      if (a < kFirstWindowBRow) stretch = min(stretch, kFirstWindowBRow - a);
    }
    left -= stretch;
    a += stretch;
    for (;;) {
      *batch.next++ = {p.offset, pen.mask(p.mask)};
      if (--stretch == 0) break;
      const bool moves = walk.minor_moves();
      if constexpr (kMajor == Major::x) {
        step_right(p);
        if (moves) step_row(fb, p, minor_step, batch);
      } else {
        p.offset = wrap_unsigned(p.offset + kBytesPerRow);
        if (moves) step_aside(p, minor_step);
      }
    }
    if (left == 0) break;
    // The step out of the stretch, the one that may change the window.
    const bool moves = walk.minor_moves();
    if constexpr (kMajor == Major::x) {
      step_right(p);
      if (moves) step_row(fb, p, minor_step, batch);
    } else {
      step_down(fb, p.offset, batch);
      if (moves) step_aside(p, minor_step);
    }
  }
  close_batch(fb, batch);
}

// A walk with an end point off the screen, cut to the screen, drawn pixel by pixel,
// each located, those off the screen skipped; the pen steps for them all the same.
template <Major kMajor, class Pen>
void checked_step_walk(FrameBuffer& fb, int16_t xa, int16_t ya, int16_t xb, int16_t yb, Pen pen) {
  forget_window(fb);
  LineWalk walk = LineWalk::between<kMajor>(xa, ya, xb, yb);
  const Optional<uint32_t> passed = walk.cut_to_screen<kMajor>();
  if (!passed) return;
  pen.skip(*passed);
  for (;;) {
    const auto [x, y] = walk.pixel<kMajor>();
    const uint8_t mask = pen.mask(BitMask[x & 7]);
    if (on_screen(x, y)) {
      select_window_for_row(fb, y);
      masked_write(fb, byte_of(x, y), mask);
    }
    if (walk.left == 0) break;
    if (walk.step() && walk.cannot_reach_screen<kMajor>()) break;
  }
}

// The pixels of the walk's current step and the `moves` after it, all diagonal, on the
// screen: a stretch of the 45° line through them. Off the screen the minor coordinate
// wraps, but a run is too short to come round to the screen that way, so it is
// followed in full width.
template <Major kMajor>
DiagonalStretch diagonal_run_on_screen(const LineWalk& walk, int32_t moves) {
  constexpr int32_t kLastOnMajor = kMajor == Major::x ? kMaxColumn : kMaxRow;
  constexpr int32_t kLastOnMinor = kMajor == Major::x ? kMaxRow : kMaxColumn;
  const int32_t a = walk.a, b = walk.b, minor_step = walk.minor_step;
  // The steps t with a + t and b + minor_step·t both on the screen.
  int32_t first = max(0, -a);
  int32_t last = min(moves, kLastOnMajor - a);
  if (minor_step > 0) {
    first = max(first, -b);
    last = min(last, kLastOnMinor - b);
  } else {
    first = max(first, b - kLastOnMinor);
    last = min(last, b);
  }
  if (first > last) return {walk.minor_step, 0, 0, -1};
  const auto at = [&](int32_t t) {
    const auto major = static_cast<int16_t>(a + t), minor = static_cast<int16_t>(b + minor_step * t);
    return kMajor == Major::x ? DevicePoint{major, minor} : DevicePoint{minor, major};
  };
  const DevicePoint p = at(first), q = at(last);
  // Along the run x and y move one each step: y by minor_step for each x (x-major), or
  // x by minor_step for each y (y-major); either way y = c + minor_step·x.
  return {walk.minor_step, static_cast<int16_t>(p.y - minor_step * p.x), min(p.x, q.x), max(p.x, q.x)};
}

// The pixels of a walk cut to the screen as its runs of diagonal steps, each cut to the
// screen; false when the walk is not slanted or has more than `most` runs that reach
// the screen.
template <Major kMajor>
bool checked_walk_runs(int16_t xa, int16_t ya, int16_t xb, int16_t yb, size_t most, DiagonalRuns& out) {
  LineWalk walk = LineWalk::between<kMajor>(xa, ya, xb, yb);
  if (!walk.cut_to_screen<kMajor>()) return true;
  if (!walk.slanted()) return false;
  for (size_t runs = 0;; ++runs) {
    if (runs == most) return false;
    const int32_t moves = min(walk.diagonal_run(), walk.left);
    if (const DiagonalStretch s = diagonal_run_on_screen<kMajor>(walk, moves); !s.empty()) {
      if (out.full()) return false;  // a `most` past the room gives up as more runs would
      out.push_back(s);
    }
    walk.pass_run(moves);
    if (walk.left == 0) return true;
    // The step that ends the run leaves the minor coordinate where it is.
    walk.step();
    if (walk.cannot_reach_screen<kMajor>()) return true;
  }
}

// Solid walks on the screen go to the adapter's walks (video_adapter.hpp) from their
// first pixel, its window selected: a flat (x-major) walk writes the pixels that one
// row has in a byte as one write of their joint bits, which under OR and XOR, the only
// functions colour_setup programs, leaves the planes as one write per pixel would. A
// walk stops at the row step between rows 511 and 512, which carries or borrows its
// offset, and goes on in the other window.
constexpr uint16_t kNoWindowChange = 0xFFFF;
uint16_t rows_in_window(int16_t y, bool down) {
  if (down) return y < kFirstWindowBRow ? static_cast<uint16_t>(kFirstWindowBRow - y) : kNoWindowChange;
  return y >= kFirstWindowBRow ? static_cast<uint16_t>(y - (kFirstWindowBRow - 1)) : kNoWindowChange;
}

template <bool kSteep>
void solid_walk(FrameBuffer& fb, ScreenWalk w, int16_t x, int16_t y) {
  forget_window(fb);
  const PixelAddress start = locate_start(fb, x, y);
  w.offset = start.offset;
  w.mask = start.mask;
  const bool down = w.row_step > 0;
  for (;;) {
    const uint16_t rows = rows_in_window(y, down);
    if (!(kSteep ? masked_write_steep_walk(fb, w, rows) : masked_write_flat_walk(fb, w, rows))) return;
    forget_window(fb);
    if (down) {
      select_window_b(fb);
    } else {
      select_window_a(fb);
    }
    y = down ? kFirstWindowBRow : kFirstWindowBRow - 1;
  }
}

// The walk's rule in the adapter's 16 bits: on the screen major ≤ 1023.
ScreenWalk screen_walk(const LineWalk& walk, int16_t row_step) {
  return {0,
          static_cast<uint16_t>(walk.left),
          static_cast<int16_t>(walk.decision),
          static_cast<int16_t>(walk.straight),
          static_cast<int16_t>(walk.diagonal),
          row_step,
          0,
          static_cast<int8_t>(walk.minor_step),
          static_cast<uint16_t>(walk.straight / 2)};  // the minor magnitude: a move each
}

void solid_x_major(FrameBuffer& fb, int16_t xa, int16_t ya, int16_t xb, int16_t yb) {
  const LineWalk walk = LineWalk::between<Major::x>(xa, ya, xb, yb);
  solid_walk<false>(fb, screen_walk(walk, static_cast<int16_t>(walk.minor_step * kBytesPerRow)), walk.a, walk.b);
}

void solid_y_major(FrameBuffer& fb, int16_t xa, int16_t ya, int16_t xb, int16_t yb) {
  const LineWalk walk = LineWalk::between<Major::y>(xa, ya, xb, yb);
  solid_walk<true>(fb, screen_walk(walk, kBytesPerRow), walk.b, walk.a);
}

// Row y, xa ≤ xb. Out of contract the part off the screen is cut, and a span in the
// wrong order draws nothing.
void draw_horizontal(FrameBuffer& fb, int16_t xa, int16_t xb, int16_t y) {
  if (y < 0 || y > kMaxRow || xa > xb || xb < 0 || xa > kMaxColumn) return;
  write_span_at(fb, y, max<int16_t>(xa, 0), min<int16_t>(xb, kMaxColumn));
}

// Column x from ya down to yb. Out of contract the part off the screen is cut, and a
// run in the wrong order draws nothing.
void draw_vertical(FrameBuffer& fb, int16_t x, int16_t ya, int16_t yb) {
  if (x < 0 || x > kMaxColumn || ya > yb || yb < 0 || ya > kMaxRow) return;
  const uint8_t mask = BitMask[x & 7];
  write_column(fb, x, max<int16_t>(ya, 0), min<int16_t>(yb, kMaxRow), mask);
}

// |dx| = |dy|, drawn from the top end down: a steep walk whose every step moves aside.
// It steps down after its last row as well, so that a diagonal ending on row 511
// leaves window B000h selected.
void draw_diagonal(FrameBuffer& fb, int16_t xa, int16_t ya, int16_t xb, int16_t yb) {
  const auto x_step = static_cast<int8_t>((xb > xa) == (yb > ya) ? 1 : -1);
  if (yb < ya) {
    swap(xa, xb);
    swap(ya, yb);
  }
  solid_walk<true>(fb, {0, static_cast<uint16_t>(yb - ya), 1, 0, 0, kBytesPerRow, 0, x_step, 0}, xa, ya);
  if (yb == kFirstWindowBRow - 1) {
    forget_window(fb);
    select_window_b(fb);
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
  if (!on_screen(xa, ya) || !on_screen(xb, yb)) {
    // With |dx| = |dy| the x-major walk moves y on every step: the diagonal's pixels.
    if (dx >= dy) {
      checked_step_walk<Major::x>(fb, xa, ya, xb, yb, SolidPen{});
    } else {
      checked_step_walk<Major::y>(fb, xa, ya, xb, yb, SolidPen{});
    }
  } else if (dx > dy) {
    solid_x_major(fb, xa, ya, xb, yb);
  } else if (dx < dy) {
    solid_y_major(fb, xa, ya, xb, yb);
  } else {
    draw_diagonal(fb, xa, ya, xb, yb);
  }
}

// Only the slanted walks: level and upright segments, single pixels and the walks of a
// magnitude of 8000h are none. A segment with both ends on the screen has the same
// pixels in the walk cut to the screen as in the walks on the screen.
bool screen_diagonals(DeviceSegment s, size_t most, DiagonalRuns& out) {
  const size_t size = out.size();
  const int16_t dx = magnitude(wrap(s.b.x - s.a.x));
  const int16_t dy = magnitude(wrap(s.b.y - s.a.y));
  const bool made = s.a.y != s.b.y && s.a.x != s.b.x &&
                    (dx >= dy ? checked_walk_runs<Major::x>(s.a.x, s.a.y, s.b.x, s.b.y, most, out)
                              : checked_walk_runs<Major::y>(s.a.x, s.a.y, s.b.x, s.b.y, most, out));
  if (!made) out.shrink_to(size);
  return made;
}

void rasterize_dashed_line(FrameBuffer& fb, int16_t xa, int16_t ya, int16_t xb, int16_t yb) {
  colour_setup(fb);
  const int16_t dx = magnitude(wrap(xb - xa));
  const int16_t dy = magnitude(wrap(yb - ya));
  const bool checked = !on_screen(xa, ya) || !on_screen(xb, yb);
  if (dx >= dy) {
    if (checked) {
      checked_step_walk<Major::x>(fb, xa, ya, xb, yb, DashedPen{});
    } else {
      step_walk<Major::x>(fb, xa, ya, xb, yb, DashedPen{});
    }
  } else if (checked) {
    checked_step_walk<Major::y>(fb, xa, ya, xb, yb, DashedPen{});
  } else {
    step_walk<Major::y>(fb, xa, ya, xb, yb, DashedPen{});
  }
}

}  // namespace planar16
