#pragma once
// The midpoint walk of a circle of radius r over its first octant, from (0, r) while
// x < y, and where it stands after any number of passes without walking there.
//
// The decision value at (x, y) is D = (x + 1)² + y² − y − r², and y steps down from x to
// x + 1 exactly when D ≥ 0. So at pass x the walk stands at Y(x), the largest y with
// x² + y(y − 1) < r²: true at x = 0, and carried from x to x + 1 whether y steps or not
// as long as Y(x) ≥ x + 2 (with y = Y(x) − 1, (x + 1)² + (y − 1)y ≤ r² − 1 + 2(x + 1 − Y)).
// As y − x never grows, every pass up to one with Y(x) ≥ x + 2 keeps to it.
#include "planar16/base/types.hpp"

namespace planar16 {

struct Midpoint {
  int32_t x, y, a, b, decision;  // a = 2x + 1, b = 2x + 1 − 2y

  explicit Midpoint(int32_t r) : x(0), y(r), a(1), b(1 - 2 * r), decision(1 - r) {}

  // Whether the next step moves y down as well as x on.
  bool steps_diagonally() const { return decision >= 0; }

  void step() {
    a += 2;
    if (decision < 0) {
      b += 2;
      decision += a;
    } else {
      b += 4;
      decision += b;
      --y;
    }
    ++x;
  }

  // The walk of radius r (1 … 32767) at pass x, for 0 ≤ x ≤ last_exact_pass(r).
  static Midpoint at(int32_t r, int32_t x);
  // The last pass whose Y(x) ≥ x + 2, or −1 when there is none.
  static int32_t last_exact_pass(int32_t r);
  // The first pass at which the walk's y is at most v (0 ≤ v ≤ r).
  static int32_t first_pass_with_y_at_most(int32_t r, int32_t v);

 private:
  Midpoint(int32_t r, int32_t at_x, int32_t at_y)
      : x(at_x),
        y(at_y),
        a(2 * at_x + 1),
        b(2 * at_x + 1 - 2 * at_y),
        decision((at_x + 1) * (at_x + 1) - r * r + at_y * (at_y - 1)) {}
};

}  // namespace planar16
