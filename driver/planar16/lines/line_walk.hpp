#pragma once
// The line-stepping rule, written once for every walk that steps a line: the
// rasterizers' walks on the screen and those with an end off it, the runs of diagonal
// steps that the diagonal fill draws, and the thick line's side walks.
//
// A walk goes along its major axis from its low end (x-major: left to right; y-major:
// top down), one pixel a step. The decision value starts at 2·minor − major for the
// major and minor magnitudes (0 ≤ minor ≤ major ≤ 32768); a step taken with the value
// positive moves the minor coordinate one unit in its direction and adds
// 2·minor − 2·major, any other step adds 2·minor. The value stays between those two
// increments, so it is held in 32 bits, and no quotient the walk takes needs more.
#include "planar16/base/algorithm.hpp"
#include "planar16/base/optional.hpp"
#include "planar16/base/types.hpp"
#include "planar16/platform/word16.hpp"
#include "planar16/state/drawing_state.hpp"
#include "planar16/video/frame_buffer.hpp"

namespace planar16 {

enum class Major : uint8_t { x, y };

struct LineWalk {
  int16_t a, b;        // the current pixel's major and minor coordinates (b wraps in 16 bits)
  int16_t minor_step;  // +1 or −1
  int32_t left;        // steps from the current pixel to the last
  int32_t decision;
  int32_t straight, diagonal;  // the increments: 2·minor and 2·minor − 2·major

  LineWalk(int16_t a0, int16_t b0, int32_t major, int32_t minor, int16_t step, int32_t steps)
      : a(a0), b(b0), minor_step(step), left(steps), decision(2 * minor - major), straight(2 * minor),
        diagonal(2 * minor - 2 * major) {}

  // The walk of the segment (xa, ya)–(xb, yb) along kMajor, from its low end, with the
  // magnitudes of the 16-bit differences as the rasterizers compare them (minor ≤ major
  // as signed words). A minor difference of −32768 has no positive word: its
  // coordinate never moves.
  template <Major kMajor>
  static LineWalk between(int16_t xa, int16_t ya, int16_t xb, int16_t yb) {
    constexpr bool kX = kMajor == Major::x;
    int16_t a_start = kX ? xa : ya, a_end = kX ? xb : yb;
    int16_t b_start = kX ? ya : xa, b_end = kX ? yb : xb;
    const int16_t major = magnitude(wrap(a_end - a_start));
    const int16_t minor = magnitude(wrap(b_end - b_start));
    if (a_start > a_end) {
      swap(a_start, a_end);
      swap(b_start, b_end);
    }
    const auto step = static_cast<int16_t>(b_start <= b_end ? 1 : -1);
    const int32_t steps = int32_t{a_end} - a_start;
    if (minor == kInt16Min) return {a_start, b_start, 0, 0, step, steps};
    return {a_start, b_start, major, minor, step, steps};
  }

  // The rule of the next step alone, for a walk that follows its pixel by address:
  // advances the decision value; true when the minor coordinate moves.
  bool minor_moves() {
    const bool moves = decision > 0;
    decision += moves ? diagonal : straight;
    return moves;
  }

  // The next step; true when the minor coordinate moves.
  bool step() {
    const bool moves = minor_moves();
    a = wrap(a + 1);
    if (moves) b = wrap(b + minor_step);
    --left;
    return moves;
  }

  template <Major kMajor>
  DevicePoint pixel() const {
    return kMajor == Major::x ? DevicePoint{a, b} : DevicePoint{b, a};
  }

  // Passes the next `steps` steps (at most `left`, and at most 65,535) in one move;
  // returns how many of them move the minor coordinate.
  uint32_t pass(uint32_t steps);

  // Cuts the walk to the steps whose major coordinate lies on the screen: those
  // before the screen, and those before the minor coordinate can reach it (coming
  // round through the 16-bit wrap if need be), are passed in one move, and the walk
  // ends at the screen's edge. Returns the steps passed, or none when no pixel of the
  // walk lies on the screen.
  template <Major kMajor>
  Optional<uint32_t> cut_to_screen() {
    return kMajor == Major::x ? cut_to(kMaxColumn, kMaxRow) : cut_to(kMaxRow, kMaxColumn);
  }

  // Whether no pixel of the rest lies on the screen: the minor coordinate is off the
  // screen and moving away, or too far to reach it in the steps left. It moves at most
  // once a step, and coming round through the 16-bit wrap takes more moves than a walk
  // cut to the screen has steps.
  template <Major kMajor>
  bool cannot_reach_screen() const {
    return cannot_reach(kMajor == Major::x ? kMaxRow : kMaxColumn);
  }

  // Runs: whether both coordinates move (a slanted walk), and how many of the next
  // steps in a row move the minor coordinate (each lowers the decision value by
  // 2·major − 2·minor; kInt32Max when that is 0).
  bool slanted() const { return straight > 0; }  // minor > 0, so major > 0 too
  int32_t diagonal_run() const {
    if (decision <= 0) return 0;
    return diagonal == 0 ? kInt32Max : (decision - diagonal - 1) / -diagonal;
  }
  // Passes `moves` steps that each move the minor coordinate (moves ≤ diagonal_run(),
  // ≤ left, and a screen's width at most).
  void pass_run(int32_t moves) {
    a = wrap(a + moves);
    b = wrap(b + minor_step * moves);
    left -= moves;
    decision += diagonal * moves;
  }

 private:
  Optional<uint32_t> cut_to(int16_t last_on_major, int16_t last_on_minor);
  bool cannot_reach(int16_t last_on_minor) const {
    if (b < 0) return minor_step < 0 || b + left < 0;
    if (b > last_on_minor) return minor_step > 0 || b - left > last_on_minor;
    return false;
  }
};

}  // namespace planar16
