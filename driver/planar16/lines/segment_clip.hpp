#pragma once
// The clip of a slanted segment to the clip window by its Cohen–Sutherland moves, and a
// test that rejects a segment on a 45° line beside the window, wrapped across the 16
// bits or not, without them: a diagonal band's lines come by the tens of thousands,
// most of them beside the window, and the band makes the test before it clips them.
#include "planar16/base/algorithm.hpp"
#include "planar16/platform/word16.hpp"
#include "planar16/state/drawing_state.hpp"

namespace planar16 {

// The moves alone, with 16-bit differences and quotients, at most four: true when a part
// of a..b lies in the window, with a and b then its ends in the order the moves left
// them. line and dashed_line make the same moves after a test of their own for a 45°
// segment without a wrap.
bool clip_by_moves(const DrawingState& s, Point16& a, Point16& b);

// The range of y − x (and of x + y) over the window's points, less one; a window whose
// range is over 32767 has no segment clip_moves_pass_by rejects.
inline int32_t clip_window_45_degree_range(const DrawingState& s) {
  return int32_t{s.clip_xmax} - s.clip_xmin + s.clip_ymax - s.clip_ymin;
}
inline bool clip_moves_may_pass_by(const DrawingState& s) { return clip_window_45_degree_range(s) <= kInt16Max; }

// True only where clip_by_moves rejects a..b: a and b lie on one 45° line modulo 65536
// that no point of the window lies on. Inline, for the band's loop.
//
// Whether a segment at 45° in 16 bits, wrapped or not, lies on a line that passes by
// the window modulo 65536. Every point the moves reach lies on a's line: with b − a =
// (d, d) in 16 bits, b − p is (d', d') for each such p, every quotient is its other
// difference exactly, and y − x keeps its value modulo 65536. With b − a = (d, −d),
// x + y keeps its value the same way unless a move starts from b + (8000h, 8000h),
// where the difference is (8000h, 8000h) and the move follows y − x; moves start from a
// (which is not that point) or from a point on a bound, so a b whose far point lies on
// no bound is required. The window's points give y − x from ymin − xmax and x + y from
// xmin + ymin on, each over a range of (xmax − xmin) + (ymax − ymin): a value none of
// them has modulo 65536 keeps every point outside. A window whose 45° lines take half
// the values or more would leave the test too few segments to reject to pay for it, and
// it is not made.
inline bool clip_moves_pass_by(const DrawingState& s, Point16 a, Point16 b) {
  if (!clip_moves_may_pass_by(s)) return false;
  const int32_t range = clip_window_45_degree_range(s);
  const int16_t dx = wrap(b.x - a.x);
  const int16_t dy = wrap(b.y - a.y);
  uint16_t past_lowest;
  if (dx == dy) {
    past_lowest = wrap_unsigned(a.y - a.x - s.clip_ymin + s.clip_xmax);
  } else {
    if (dx != -int32_t{dy}) return false;
    const auto far_x = wrap(b.x + 0x8000);
    const auto far_y = wrap(b.y + 0x8000);
    if (far_x == s.clip_xmin || far_x == s.clip_xmax || far_y == s.clip_ymin || far_y == s.clip_ymax) {
      return false;
    }
    past_lowest = wrap_unsigned(a.x + a.y - s.clip_xmin - s.clip_ymin);
  }
  return past_lowest > range;
}

// How many of the segments a + t·step .. b + t·step, t = 0, 1, …, clip_moves_pass_by
// rejects in a row from t = 0 on, at most 65535; each of step's coordinates is −1, 0 or
// 1. A diagonal band moves each kind of its lines so from one offset to the next, and
// skips the offsets whose lines all pass by.
//
// The difference b − a, and so the kind of line, stays the same, and so does the range;
// the value of y − x (or x + y) modulo 65536 past the window's lowest moves by
// δ = step.y − step.x (or step.x + step.y), at most 2 either way. Rising from a value
// past the range it stays past it until it wraps to 0 or 1 (in the range unless the
// range is 0); falling, until it comes to the range's top or one below it (the same). An
// anti-diagonal segment is rejected only while b's far point lies on no bound: a moving
// coordinate of it comes to a bound after (bound − far) · step steps modulo 65536.
inline uint16_t clip_moves_pass_by_run(const DrawingState& s, Point16 a, Point16 b, Point16 step) {
  if (!clip_moves_pass_by(s, a, b)) return 0;
  const int32_t range = clip_window_45_degree_range(s);
  uint16_t run = 0xFFFF;
  uint16_t past_lowest;
  int32_t delta;
  if (wrap(b.x - a.x) == wrap(b.y - a.y)) {
    past_lowest = wrap_unsigned(a.y - a.x - s.clip_ymin + s.clip_xmax);
    delta = step.y - step.x;
  } else {
    past_lowest = wrap_unsigned(a.x + a.y - s.clip_xmin - s.clip_ymin);
    delta = step.x + step.y;
    const auto steps_to = [&](int16_t far, int16_t bound, int16_t moves) {
      if (moves != 0) run = min(run, wrap_unsigned((bound - far) * moves));
    };
    const auto far_x = wrap(b.x + 0x8000);
    const auto far_y = wrap(b.y + 0x8000);
    steps_to(far_x, s.clip_xmin, step.x);
    steps_to(far_x, s.clip_xmax, step.x);
    steps_to(far_y, s.clip_ymin, step.y);
    steps_to(far_y, s.clip_ymax, step.y);
  }
  int32_t rising_or_falling = run;
  if (delta > 0) rising_or_falling = (0xFFFF - past_lowest) / delta + 1;
  if (delta < 0) rising_or_falling = (past_lowest - range - 1) / -delta + 1;
  return static_cast<uint16_t>(min<int32_t>(run, rising_or_falling));
}

}  // namespace planar16
