// The line walker's moves in one go against its steps one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "planar16/lines/line_walk.hpp"

namespace planar16 {
namespace {

void expect_same_walk(const LineWalk& passed, const LineWalk& stepped) {
  EXPECT_EQ(passed.a, stepped.a);
  EXPECT_EQ(passed.b, stepped.b);
  EXPECT_EQ(passed.left, stepped.left);
  EXPECT_EQ(passed.decision, stepped.decision);
}

// Passing steps in one move lands where as many single steps do, with the moves
// counted: up to the largest magnitudes and the longest walks, where the sums of the
// closed form come nearest to 32 bits, and on walks whose decision value comes to 0,
// where the minor coordinate waits a step.
TEST(LineWalk, PassingStepsInOneMoveIsSteppingThemOneByOne) {
  std::mt19937 rng(1848);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int i = 0; i < 400; ++i) {
    const int kind = pick(0, 4);
    const int32_t major = kind == 0   ? 32767
                          : kind == 1 ? pick(32000, 32768)
                          : kind == 4 ? 2 * pick(1, 16383)
                                      : pick(0, 2000);
    const int32_t minor = kind == 0 ? pick(major - 3, major) : kind == 4 ? major / 2 : pick(0, major);
    const int32_t steps = kind < 2 ? 65535 : pick(0, 65535);
    const auto b = static_cast<int16_t>(pick(-32768, 32767));
    const auto step = static_cast<int16_t>(pick(0, 1) == 0 ? -1 : 1);
    const LineWalk start(-32768, b, major, minor, step, steps);
    const auto part = static_cast<uint32_t>(pick(0, steps));
    LineWalk passed = start, stepped = start;
    const uint32_t moves = passed.pass(part);
    uint32_t counted = 0;
    for (uint32_t s = 0; s < part; ++s) counted += stepped.step() ? 1 : 0;
    SCOPED_TRACE(testing::Message() << "major " << major << " minor " << minor << " steps " << part);
    EXPECT_EQ(moves, counted);
    expect_same_walk(passed, stepped);
    if (HasFailure()) return;
  }
}

// A run of diagonal steps ends where the stepping walk first goes straight on.
TEST(LineWalk, ADiagonalRunEndsAtTheFirstStraightStep) {
  std::mt19937 rng(45);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int i = 0; i < 400; ++i) {
    const int32_t major = pick(1, 32767);
    const int32_t minor = pick(std::max(1, major - pick(0, 40)), major);
    LineWalk walk(0, 0, major, minor, 1, 1000);
    walk.pass(static_cast<uint32_t>(pick(0, 900)));
    const int32_t run = walk.diagonal_run();
    LineWalk stepped = walk;
    int32_t moved = 0;
    while (moved < 200 && stepped.minor_moves()) ++moved;
    SCOPED_TRACE(testing::Message() << "major " << major << " minor " << minor);
    EXPECT_EQ(std::min(run, 200), moved);
    if (run < 200) {
      LineWalk after = walk;
      after.pass_run(run);
      EXPECT_FALSE(after.minor_moves());
    }
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace planar16
