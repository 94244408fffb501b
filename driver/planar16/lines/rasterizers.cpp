// The line rasterizers: device points in, masked bytes out. Spans and vertical runs go
// to the adapter as runs; stepping walks and diagonals as masked writes, which the frame
// buffer hands over in batches. On the screen a walk follows its pixel with the byte
// offset (128 a row, a byte aside when the bit wraps) and changes the window only where
// the offset carries or borrows between rows 511 and 512, which is where
// select_window_for_row of each pixel's row would change it; a walk with an end point
// off the screen (outside the contract) passes the steps before the screen in one move,
// goes pixel by pixel over the screen's width or height, skipping the pixels off it,
// and stops at the screen's edge.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "planar16/lines/lines.hpp"
#include "planar16/platform/word16.hpp"
#include "planar16/video/frame_buffer.hpp"
#include "planar16/video/walks.hpp"

namespace planar16 {
namespace {

uint16_t byte_of(int16_t x, int16_t y) {
  return wrap_unsigned(RowTable[y] + (static_cast<uint16_t>(x) >> 3));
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

// The stepping quantities of one line, major and minor being the two 16-bit
// magnitudes: the decision value d and its two increments.
struct Stepping {
  int16_t decision, e_straight, e_diagonal;
};

Stepping stepping(int16_t major, int16_t minor) {
  return {wrap(2 * minor - major), wrap(2 * minor), wrap(2 * minor - 2 * major)};
}

// Advances d; true when the minor coordinate moves (only when d > 0). The decision
// value is held apart, as the walks on the screen hold theirs: in locals of their own,
// which stay in registers, where the fields of a structure would be read again from
// memory after every byte written.
inline bool minor_moves(int16_t& decision, int16_t e_straight, int16_t e_diagonal) {
  const bool moves = decision > 0;
  decision = wrap(decision + (moves ? e_diagonal : e_straight));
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
AxisWalk axis_walk(int16_t xa, int16_t ya, int16_t xb, int16_t yb) {
  constexpr bool kX = kMajor == Major::x;
  int16_t a_start = kX ? xa : ya, a_end = kX ? xb : yb;
  int16_t b_start = kX ? ya : xa, b_end = kX ? yb : xb;
  const Stepping st = stepping(magnitude(wrap(a_end - a_start)), magnitude(wrap(b_end - b_start)));
  if (a_start > a_end) {
    std::swap(a_start, a_end);
    std::swap(b_start, b_end);
  }
  return {a_start, a_end, b_start, static_cast<int16_t>(b_start <= b_end ? 1 : -1), st};
}

template <Major kMajor>
AxisWalk start_walk(FrameBuffer& fb, int16_t xa, int16_t ya, int16_t xb, int16_t yb) {
  forget_window(fb);
  return axis_walk<kMajor>(xa, ya, xb, yb);
}

// The first pixel of a walk on the screen, with its window selected.
PixelAddress locate_start(FrameBuffer& fb, int16_t x, int16_t y) {
  select_window_for_row(fb, y);
  return {byte_of(x, y), BitMask[x & 7]};
}

// A walk on the screen, one masked write per pixel. The pixels go in stretches that fit
// the batch and, on a y-major walk, end at row 511 at the latest, so that within one a
// y-major step needs no test of the window; the step out of a stretch is the full one.
template <Major kMajor, class Pen>
void step_walk(FrameBuffer& fb, int16_t xa, int16_t ya, int16_t xb, int16_t yb, Pen pen) {
  const AxisWalk walk = start_walk<kMajor>(fb, xa, ya, xb, yb);
  int a = walk.a;
  const int16_t minor_step = walk.minor_step;
  int16_t decision = walk.stepping.decision;
  const int16_t e_straight = walk.stepping.e_straight, e_diagonal = walk.stepping.e_diagonal;
  PixelAddress p = kMajor == Major::x ? locate_start(fb, walk.a, walk.b) : locate_start(fb, walk.b, walk.a);
  Batch batch = open_batch(fb);
  int left = walk.a_end - walk.a + 1;
  for (;;) {
    make_room(fb, batch);
    int stretch = std::min(left, static_cast<int>(batch.end - batch.next));
    if constexpr (kMajor == Major::y) {
      if (a < kFirstWindowBRow) stretch = std::min(stretch, kFirstWindowBRow - a);
    }
    left -= stretch;
    a += stretch;
    for (;;) {
      *batch.next++ = {p.offset, pen.mask(p.mask)};
      if (--stretch == 0) break;
      const bool moves = minor_moves(decision, e_straight, e_diagonal);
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
    const bool moves = minor_moves(decision, e_straight, e_diagonal);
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

// The stepping of a checked walk, with the decision value in full width. The 16-bit
// value of a walk whose minor magnitude is below 16384 and whose major magnitude
// exceeds the minor by at most 16384 never wraps, so there the two are the same walk;
// the others only a host outside its contract gives.
class WideStepping {
 public:
  WideStepping(int16_t major, int16_t minor) {
    // Then 2·minor is 0 in 16 bits and the decision value stays at −major: the minor
    // coordinate never moves.
    if (minor == INT16_MIN) return;
    major_ = major;
    minor_ = minor;
    decision_ = 2 * minor_ - major_;
  }

  // Minor moves in the first `steps` steps, the decision value moved on past them:
  // the rule moves the minor coordinate ceil((2·minor·i − major) / (2·major)) times in
  // the first i steps (0 ≤ minor ≤ major).
  int64_t skip(uint32_t steps) {
    if (major_ == 0) return 0;
    const int64_t moves = (2 * minor_ * steps + major_ - 1) / (2 * major_);
    decision_ += 2 * minor_ * steps - 2 * major_ * moves;
    return moves;
  }

  // The most steps from the start in which the minor coordinate moves fewer than
  // `moves` times (moves ≥ 1): the last step before its moves-th move. A minor
  // coordinate that never moves has none to count.
  std::optional<int64_t> steps_before_moves(int64_t moves) const {
    if (minor_ == 0) return std::nullopt;
    return (2 * major_ * (moves - 1) + major_) / (2 * minor_);
  }

  bool minor_moves() {
    const bool moves = decision_ > 0;
    decision_ += 2 * minor_ - (moves ? 2 * major_ : 0);
    return moves;
  }

  // Whether the walk is a slant one: both coordinates move.
  bool slanted() const { return major_ > 0 && minor_ > 0; }

  // How many of the next steps in a row move the minor coordinate, of a slanted walk:
  // each move lowers the decision value by 2·(major − minor), none when major = minor.
  int64_t moves_in_a_row() const {
    if (decision_ <= 0) return 0;
    const int64_t fall = 2 * (major_ - minor_);
    return fall == 0 ? INT64_MAX : (decision_ + fall - 1) / fall;
  }

  // Passes `moves` steps that move the minor coordinate and `stays` that do not.
  void pass(int64_t moves, int64_t stays) { decision_ += 2 * minor_ * (moves + stays) - 2 * major_ * moves; }

 private:
  int64_t major_ = 0, minor_ = 0, decision_ = 0;
};

// The minor coordinate moves at most once a step, and coming round through the 16-bit
// wrap takes over 30,000 moves, more than a walk cut to the screen has steps left: off
// the screen and moving away, or too far to reach it in time, it leaves nothing more to
// draw.
template <Major kMajor>
bool cannot_reach_screen(int16_t minor, int16_t step, int32_t steps_left) {
  constexpr int16_t kLastOnMinor = kMajor == Major::x ? kMaxRow : kMaxColumn;
  if (minor < 0) return step < 0 || minor + steps_left < 0;
  if (minor > kLastOnMinor) return step > 0 || minor - steps_left > kLastOnMinor;
  return false;
}

// A walk with an end point off the screen, minor coordinate wrapping in 16 bits, cut to
// the steps whose major coordinate lies on the screen: those before are passed in one
// move (`passed` of them), and the last is the screen's edge, so it costs at most a
// screen's width or height where the whole walk would step up to 65,535 pixels off the
// screen. Its pixels are the 16-bit walk's while that walk's decision value does not
// wrap (see WideStepping).
struct CheckedWalk {
  int16_t a, a_end, b, minor_step;
  WideStepping wide;
  uint32_t passed;
};

// The walk from its first step that can reach the screen, none when none can.
template <Major kMajor>
std::optional<CheckedWalk> checked_walk(int16_t xa, int16_t ya, int16_t xb, int16_t yb) {
  constexpr int16_t kLastOnMajor = kMajor == Major::x ? kMaxColumn : kMaxRow;
  constexpr int16_t kLastOnMinor = kMajor == Major::x ? kMaxRow : kMaxColumn;
  auto [a, a_end, b, minor_step, st] = axis_walk<kMajor>(xa, ya, xb, yb);
  if (a_end < 0 || a > kLastOnMajor) return std::nullopt;
  WideStepping wide(magnitude(wrap(a_end - a)), magnitude(wrap(kMajor == Major::x ? yb - ya : xb - xa)));
  // Steps passed in one move: those before the major coordinate reaches the screen, and
  // those before the minor coordinate does (its moves up to the screen's near edge in
  // its direction, through the 16-bit wrap if need be).
  int64_t passed = a < 0 ? -int32_t{a} : 0;
  if (b < 0 || b > kLastOnMinor) {
    const int32_t near_edge = minor_step > 0 ? 0 : kLastOnMinor;
    const int64_t moves = static_cast<uint16_t>(minor_step > 0 ? near_edge - b : b - near_edge);
    const std::optional<int64_t> before = wide.steps_before_moves(moves);
    if (!before) return std::nullopt;
    passed = std::max(passed, *before);
  }
  if (passed > 0) {
    if (passed > int32_t{a_end} - a) return std::nullopt;
    b = wrap(b + minor_step * static_cast<int32_t>(wide.skip(static_cast<uint32_t>(passed))));
    a = wrap(a + passed);
    if (a > kLastOnMajor) return std::nullopt;
  }
  a_end = std::min(a_end, kLastOnMajor);
  if (cannot_reach_screen<kMajor>(b, minor_step, a_end - a)) return std::nullopt;
  return CheckedWalk{a, a_end, b, minor_step, wide, static_cast<uint32_t>(passed)};
}

// The checked walk drawn pixel by pixel, each located, those off the screen skipped; the
// pen steps for them all the same.
template <Major kMajor, class Pen>
void checked_step_walk(FrameBuffer& fb, int16_t xa, int16_t ya, int16_t xb, int16_t yb, Pen pen) {
  forget_window(fb);
  std::optional<CheckedWalk> walk = checked_walk<kMajor>(xa, ya, xb, yb);
  if (!walk) return;
  auto& [a, a_end, b, minor_step, wide, passed] = *walk;
  pen.skip(passed);
  for (;;) {
    const int16_t x = kMajor == Major::x ? a : b;
    const int16_t y = kMajor == Major::x ? b : a;
    const uint8_t mask = pen.mask(BitMask[x & 7]);
    if (on_screen(x, y)) {
      select_window_for_row(fb, y);
      masked_write(fb, byte_of(x, y), mask);
    }
    if (a >= a_end) break;
    ++a;
    if (wide.minor_moves()) {
      b = wrap(b + minor_step);
      if (cannot_reach_screen<kMajor>(b, minor_step, a_end - a)) break;
    }
  }
}

// The pixels of steps 0 to `moves` of a run of diagonal steps from (a, b), on the
// screen: a stretch of the 45° line through them. Off the screen the minor coordinate
// wraps, but a run is too short to come round to the screen that way, so it is followed
// in full width.
template <Major kMajor>
DiagonalStretch diagonal_run_on_screen(int16_t a, int32_t b, int16_t minor_step, int64_t moves) {
  constexpr int32_t kLastOnMajor = kMajor == Major::x ? kMaxColumn : kMaxRow;
  constexpr int32_t kLastOnMinor = kMajor == Major::x ? kMaxRow : kMaxColumn;
  // The steps t with a + t and b + minor_step·t both on the screen.
  int64_t first = std::max<int64_t>(0, -int32_t{a});
  int64_t last = std::min<int64_t>(moves, kLastOnMajor - a);
  if (minor_step > 0) {
    first = std::max<int64_t>(first, -b);
    last = std::min<int64_t>(last, kLastOnMinor - b);
  } else {
    first = std::max<int64_t>(first, b - kLastOnMinor);
    last = std::min<int64_t>(last, b);
  }
  if (first > last) return {minor_step, 0, 0, -1};
  const auto at = [&](int64_t t) {
    const auto major = static_cast<int16_t>(a + t), minor = static_cast<int16_t>(b + minor_step * t);
    return kMajor == Major::x ? DevicePoint{major, minor} : DevicePoint{minor, major};
  };
  const DevicePoint p = at(first), q = at(last);
  // Along the run x and y move one each step: y by minor_step for each x (x-major), or
  // x by minor_step for each y (y-major); either way y = c + minor_step·x.
  return {minor_step, static_cast<int16_t>(p.y - minor_step * p.x), std::min(p.x, q.x), std::max(p.x, q.x)};
}

// The checked walk's pixels as its runs of diagonal steps, each cut to the screen; false
// when the walk is not slanted or has more than `most` runs that reach the screen.
template <Major kMajor>
bool checked_walk_runs(int16_t xa, int16_t ya, int16_t xb, int16_t yb, size_t most,
                       std::vector<DiagonalStretch>& out) {
  std::optional<CheckedWalk> walk = checked_walk<kMajor>(xa, ya, xb, yb);
  if (!walk) return true;
  auto& [a, a_end, b, minor_step, wide, passed] = *walk;
  if (!wide.slanted()) return false;
  for (size_t runs = 0;; ++runs) {
    if (runs == most) return false;
    const int64_t moves = std::min<int64_t>(wide.moves_in_a_row(), a_end - a);
    if (const DiagonalStretch s = diagonal_run_on_screen<kMajor>(a, b, minor_step, moves); !s.empty()) {
      out.push_back(s);
    }
    // Within the screen's width or height: the sums fit in 32 bits.
    const auto steps = static_cast<int32_t>(moves);
    wide.pass(steps, 0);
    a = static_cast<int16_t>(a + steps);
    b = wrap(b + minor_step * steps);
    if (a == a_end) return true;
    // The step that ends the run leaves the minor coordinate where it is.
    wide.pass(0, 1);
    ++a;
    if (cannot_reach_screen<kMajor>(b, minor_step, a_end - a)) return true;
  }
}

// Solid x-major stepping: the same walk, whose pixels on one row form a run; each run
// goes as one write per byte with the joint mask of its pixels, the bytes of a run left
// to right and the runs in the walk's order. Under OR and XOR, the only functions
// colour_setup programs, each pixel's bit meets the latch exactly once either way, so
// the planes come out as with one write per pixel, with fewer accesses.
// A stretch of n pixels writes at most n bytes, so stretches that fit the batch need no
// test of its room.
void solid_x_major(FrameBuffer& fb, int16_t xa, int16_t ya, int16_t xb, int16_t yb) {
  const AxisWalk walk = start_walk<Major::x>(fb, xa, ya, xb, yb);
  const int16_t minor_step = walk.minor_step;
  int16_t decision = walk.stepping.decision;
  const int16_t e_straight = walk.stepping.e_straight, e_diagonal = walk.stepping.e_diagonal;
  PixelAddress p = locate_start(fb, walk.a, walk.b);
  uint8_t joint = 0;  // the pixels of the current byte on the current row so far
  Batch batch = open_batch(fb);
  int left = walk.a_end - walk.a;  // steps to the last pixel
  for (;;) {
    make_room(fb, batch);
    int stretch = std::min(left, static_cast<int>(batch.end - batch.next));
    left -= stretch;
    for (; stretch > 0; --stretch) {
      joint = static_cast<uint8_t>(joint | p.mask);
      const bool moves = minor_moves(decision, e_straight, e_diagonal);
      const uint16_t byte = p.offset;
      step_right(p);
      if (moves || p.offset != byte) {
        *batch.next++ = {byte, joint};
        joint = 0;
      }
      if (moves) step_row(fb, p, minor_step, batch);
    }
    if (left == 0) break;
  }
  make_room(fb, batch);
  *batch.next++ = {p.offset, static_cast<uint8_t>(joint | p.mask)};
  close_batch(fb, batch);
}

// Row y, xa ≤ xb. Out of contract the part off the screen is cut, and a span in the
// wrong order draws nothing.
void draw_horizontal(FrameBuffer& fb, int16_t xa, int16_t xb, int16_t y) {
  if (y < 0 || y > kMaxRow || xa > xb || xb < 0 || xa > kMaxColumn) return;
  write_span_at(fb, y, std::max<int16_t>(xa, 0), std::min<int16_t>(xb, kMaxColumn));
}

// Column x from ya down to yb. Out of contract the part off the screen is cut, and a
// run in the wrong order draws nothing.
void draw_vertical(FrameBuffer& fb, int16_t x, int16_t ya, int16_t yb) {
  if (x < 0 || x > kMaxColumn || ya > yb || yb < 0 || ya > kMaxRow) return;
  const uint8_t mask = BitMask[x & 7];
  write_column(fb, x, std::max<int16_t>(ya, 0), std::min<int16_t>(yb, kMaxRow), mask);
}

// |dx| = |dy|, drawn from the top end down, the offset following the pixel.
void draw_diagonal(FrameBuffer& fb, int16_t xa, int16_t ya, int16_t xb, int16_t yb) {
  const int16_t x_step = (xb > xa) == (yb > ya) ? 1 : -1;
  if (yb < ya) {
    std::swap(xa, xb);
    std::swap(ya, yb);
  }
  PixelAddress p = locate_pixel(fb, xa, ya);
  Batch batch = open_batch(fb);
  for (int rows = yb - ya + 1; rows > 0; --rows) {
    batch_write(fb, batch, p.offset, p.mask);
    step_down(fb, p.offset, batch);
    step_aside(p, x_step);
  }
  close_batch(fb, batch);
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
    step_walk<Major::y>(fb, xa, ya, xb, yb, SolidPen{});
  } else {
    draw_diagonal(fb, xa, ya, xb, yb);
  }
}

// Only the slanted walks: level and upright segments, single pixels and the walks of a
// magnitude of 8000h are none. A segment with both ends on the screen has the same
// pixels in the checked walk as in the walks on the screen.
bool screen_diagonals(DeviceSegment s, size_t most, std::vector<DiagonalStretch>& out) {
  const size_t size = out.size();
  const int16_t dx = magnitude(wrap(s.b.x - s.a.x));
  const int16_t dy = magnitude(wrap(s.b.y - s.a.y));
  const bool made = s.a.y != s.b.y && s.a.x != s.b.x &&
                    (dx >= dy ? checked_walk_runs<Major::x>(s.a.x, s.a.y, s.b.x, s.b.y, most, out)
                              : checked_walk_runs<Major::y>(s.a.x, s.a.y, s.b.x, s.b.y, most, out));
  if (!made) out.resize(size);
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
