#pragma once
// What the line and rectangle tests share: the screen seen as a set of lit pixels, a
// plain model of which pixels a device line covers, and a host in graphics mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <ostream>
#include <string_view>
#include <vector>

#include "entry/driver.hpp"
#include "entry/image.hpp"
#include "host/host.hpp"
#include "pc/emulated_pc.hpp"
#include "video/frame_buffer.hpp"

namespace tvga::test {

struct Pixel {
  int x, y;
  friend auto operator<=>(const Pixel&, const Pixel&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Pixel& p) {
    return os << "(" << p.x << ", " << p.y << ")";
  }
};

// Sorted by row, then column, as the screen scan gives them.
using Pixels = std::vector<Pixel>;

inline void sort_pixels(Pixels& p) {
  std::sort(p.begin(), p.end(), [](Pixel a, Pixel b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
}

inline Pixels sorted(Pixels p) {
  sort_pixels(p);
  p.erase(std::unique(p.begin(), p.end()), p.end());
  return p;
}

inline Pixels joined(std::initializer_list<Pixels> parts) {
  Pixels all;
  for (const Pixels& p : parts) all.insert(all.end(), p.begin(), p.end());
  return sorted(all);
}

inline constexpr uint32_t kScreenWords = 768 * 128;

// Every pixel whose value is not 0.
inline Pixels lit_pixels(const pc::EmulatedAdapter& a) {
  Pixels lit;
  const auto words = a.words();
  for (uint32_t i = 0; i < kScreenWords; ++i) {
    if (words[i] == 0) continue;
    const int y = static_cast<int>(i / 128);
    const int x0 = static_cast<int>(i % 128) * 8;
    for (int k = 0; k < 8; ++k) {
      if (a.pixel(x0 + k, y) != 0) lit.push_back({x0 + k, y});
    }
  }
  return lit;
}

// True when no byte of video memory past the screen was written (it starts as 0).
inline bool offscreen_untouched(const pc::EmulatedAdapter& a) {
  const auto words = a.words();
  return std::all_of(words.begin() + kScreenWords, words.end(), [](uint32_t w) { return w == 0; });
}

// The pixels of a device line as a plain model sees them: a horizontal or vertical
// line is every pixel between its ends; a stepped line runs from its left (x-major)
// or top (y-major) end, its minor offset after i steps being i × minor ÷ major rounded
// to nearest with halves toward the start; a dashed line keeps pixels 0 and 1 of every
// four counted from that end.
inline Pixels model_line(int xa, int ya, int xb, int yb, bool dashed = false) {
  const int adx = std::abs(xb - xa), ady = std::abs(yb - ya);
  const bool x_major = dashed ? adx >= ady : adx > ady;
  if (!dashed && (ya == yb || xa == xb || adx == ady)) {
    Pixels p;
    const int n = std::max(adx, ady);
    const int sx = xb > xa ? 1 : (xb < xa ? -1 : 0), sy = yb > ya ? 1 : (yb < ya ? -1 : 0);
    for (int i = 0; i <= n; ++i) p.push_back({xa + i * sx, ya + i * sy});
    return sorted(p);
  }
  if (x_major ? xa > xb : ya > yb) {
    std::swap(xa, xb);
    std::swap(ya, yb);
  }
  const int major = x_major ? adx : ady, minor = x_major ? ady : adx;
  const int minor_sign = x_major ? (yb >= ya ? 1 : -1) : (xb >= xa ? 1 : -1);
  Pixels p;
  for (int i = 0; i <= major; ++i) {
    if (dashed && i % 4 >= 2) continue;
    const auto m = static_cast<int>(major == 0 ? 0 : (2LL * i * minor + major - 1) / (2LL * major));
    p.push_back(x_major ? Pixel{xa + i, ya + minor_sign * m} : Pixel{xa + minor_sign * m, ya + i});
  }
  return sorted(p);
}

inline Pixels on_screen_only(Pixels p) {
  std::erase_if(p, [](Pixel q) { return q.x < 0 || q.x > 1023 || q.y < 0 || q.y > 767; });
  return p;
}

inline Pixels box(int x1, int y1, int x2, int y2) {
  Pixels p;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) p.push_back({x, y});
  return p;
}

// A word argument as the host pushes it.
inline uint16_t w(int v) { return static_cast<uint16_t>(v); }

// A host that has entered graphics mode; the clip window is the screen at scale 1.
struct HostScreen : ::testing::Test {
  HostScreen() {
    h.handshake(kRequestColourCount);
    enter(64);
    call("set_clip", {0, 0, 1023, 767});
  }

  void enter(uint16_t max_scale) {
    h.begin_call();
    host::Words words;
    host::push_far(words, h.place_output(2));
    words.push_back(max_scale);
    host::push_far(words, h.place_output(1));
    const host::CallResult r = h.call(find_operation("enter_graphics"), words);
    ASSERT_TRUE(r.returned) << r.error;
  }

  // Calls `name`, checking that it came back having removed its parameters.
  void call(std::string_view name, const std::vector<int>& args = {}) {
    std::vector<uint16_t> words;
    for (int a : args) words.push_back(w(a));
    const host::CallResult r = h.call(find_operation(name), words);
    ASSERT_TRUE(r.returned) << name << ": " << r.error;
    EXPECT_EQ(r.bytes_removed, 2 * words.size()) << name;
  }

  Pixels lit() { return lit_pixels(h.pc().adapter()); }
  uint8_t pixel(int x, int y) { return h.pc().adapter().pixel(x, y); }
  Pixel cp() { return {h.driver().drawing.cp_x, h.driver().drawing.cp_y}; }
  std::vector<uint32_t> planes() {
    const auto words = h.pc().adapter().words();
    return {words.begin(), words.end()};
  }

  host::Host h;
};

}  // namespace tvga::test
