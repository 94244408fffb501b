#include "planar16/lines/line_walk.hpp"

#include "planar16/base/algorithm.hpp"
#include "planar16/base/optional.hpp"
#include "planar16/base/types.hpp"

namespace planar16 {

// The rule moves the minor coordinate ceil((2·minor·i − major) / (2·major)) times in the
// first i steps. With magnitudes up to 32768 and i below 65536 every sum here fits in
// 32 bits unsigned, and the decision value's change, small as it is, comes out of the
// unsigned difference.
uint32_t LineWalk::pass(uint32_t steps) {
  const auto twice_minor = static_cast<uint32_t>(straight);
  const auto twice_major = static_cast<uint32_t>(straight - diagonal);
  const uint32_t moves = twice_major == 0 ? 0 : (twice_minor * steps + twice_major / 2 - 1) / twice_major;
  decision += static_cast<int32_t>(twice_minor * steps - twice_major * moves);
  a = wrap(a + static_cast<int32_t>(steps));
  b = wrap(b + minor_step * static_cast<int32_t>(moves));
  left -= static_cast<int32_t>(steps);
  return moves;
}

Optional<uint32_t> LineWalk::cut_to(int16_t last_on_major, int16_t last_on_minor) {
  if (a + left < 0 || a > last_on_major) return kNoValue;
  uint32_t passed = a < 0 ? static_cast<uint32_t>(-int32_t{a}) : 0;
  if (b < 0 || b > last_on_minor) {
    // Off the screen's minor range: the steps before the move onto its near edge in the
    // minor coordinate's direction, the moves-th, counted through the 16-bit wrap. The
    // last step before it is (2·major·(moves − 1) + major) / (2·minor).
    if (straight == 0) return kNoValue;
    const int32_t near_edge = minor_step > 0 ? 0 : last_on_minor;
    const uint32_t moves = static_cast<uint16_t>(minor_step > 0 ? near_edge - b : b - near_edge);
    const auto twice_major = static_cast<uint32_t>(straight - diagonal);
    passed = max(passed, (twice_major * (moves - 1) + twice_major / 2) / static_cast<uint32_t>(straight));
  }
  if (passed > 0) {
    if (passed > static_cast<uint32_t>(left)) return kNoValue;
    pass(passed);
    if (a > last_on_major) return kNoValue;
  }
  left = min<int32_t>(left, last_on_major - a);
  if (cannot_reach(last_on_minor)) return kNoValue;
  return passed;
}

}  // namespace planar16
