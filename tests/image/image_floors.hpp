#pragma once
// For the instruction counts: seeded random lines and filled rectangles across the
// screen, and what they take the image against what a hand-written driver needs (for
// lines, a pixel; for rectangles, a floor of one instruction a byte written and 20 a
// row).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>

#include "image_support.hpp"

namespace planar16::image_test {

// One random figure a call line, both corners on the screen (in order when `ordered`:
// a rectangle's second corner below and right of its first), after a graphics mode,
// the screen as the clip window and a colour.
inline std::string random_figures(const char* op, bool ordered, int count, uint32_t seed) {
  std::mt19937 rng(seed);
  const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  std::string script = "enter_graphics 1\nset_clip 0 0 1023 767\nset_colour 14\n";
  for (int i = 0; i < count; ++i) {
    int x1 = between(0, 1023), y1 = between(0, 767), x2 = between(0, 1023), y2 = between(0, 767);
    if (ordered) {
      if (x1 > x2) std::swap(x1, x2);
      if (y1 > y2) std::swap(y1, y2);
    }
    script += std::string(op) + " " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
              std::to_string(y2) + "\n";
  }
  return script;
}

// The four numbers after a call's name.
inline std::array<int, 4> corners(const std::string& text) {
  std::array<int, 4> c{};
  std::istringstream in(text.substr(text.find(' ')));
  for (int& v : c) in >> v;
  return c;
}

// A line's pixels (one a step of its longer axis) and a rectangle's floor.
inline uint64_t line_pixels(const std::array<int, 4>& c) {
  return static_cast<uint64_t>(std::max(std::abs(c[2] - c[0]), std::abs(c[3] - c[1])) + 1);
}
inline uint64_t rect_floor(const std::array<int, 4>& c) {
  const int bytes = std::max(c[0], c[2]) / 8 - std::min(c[0], c[2]) / 8 + 1;
  const int rows = std::abs(c[3] - c[1]) + 1;
  return static_cast<uint64_t>(rows) * static_cast<uint64_t>(bytes + 20);
}

// Instructions of the `op` calls of a random script on the image, and the sum of
// `measure` over them; none when the image prints or draws otherwise than the native
// driver.
struct FloorCount {
  uint64_t instructions = 0;
  uint64_t measure = 0;
  uint64_t most = 0;
};
inline std::optional<FloorCount> count_figures(const Driven& on_image, const char* op, bool ordered,
                                               uint64_t (*measure)(const std::array<int, 4>&)) {
  const std::string script = random_figures(op, ordered, 400, 25);
  const ScriptRun native = run_script(script, kNative), on_target = run_script(script, on_image);
  if (without_resident_size(native.printed) != without_resident_size(on_target.printed) ||
      differing_words(native, on_target) != 0) {
    return std::nullopt;
  }
  FloorCount f;
  for (const CallCost& call : on_target.calls) {
    if (!call.text.starts_with(std::string(op) + " ")) continue;
    f.instructions += call.instructions;
    f.measure += measure(corners(call.text));
    f.most = std::max(f.most, call.instructions);
  }
  return f;
}

}  // namespace planar16::image_test
