#pragma once
// What the line and rectangle tests share: the screen seen as a set of lit pixels, a
// plain model of which pixels a device line covers, a per-pixel reference of the line
// and rectangle operations, and a host in graphics mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <compare>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "drawing_model.hpp"
#include "planar16/driver.hpp"
#include "planar16/entry/image.hpp"
#include "planar16/host/host.hpp"
#include "planar16/pc/emulated_pc.hpp"
#include "planar16/video/frame_buffer.hpp"

namespace planar16::test {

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

// The line and rectangle operations as their rules state them, step by step, on a
// screen of pixel values: each pixel set one at a time, no bytes, windows or latches,
// and no code shared with the driver. It holds the host's contract: clip windows that
// map onto the screen, end points whose differences fit in 16 bits, so every quotient
// of the clip fits and the clip ends within four moves (a test fails otherwise).
class Reference : public DrawingModel {
 public:
  struct Point {
    int16_t x, y;
  };

  uint8_t plane_mask = 0x0F;
  bool xor_function = false;
  // The screen in the adapter's layout: one word per byte address, plane p in byte p.
  std::vector<uint32_t> words = std::vector<uint32_t>(kScreenWords);

  // Pixels off the screen read as 0 (the contract keeps every drawn pixel on it).
  uint8_t pixel(int x, int y) const {
    if (!on_screen(x, y)) return 0;
    uint8_t v = 0;
    for (int p = 0; p < 4; ++p) v |= static_cast<uint8_t>((words[y * 128 + x / 8] >> (8 * p + 7 - x % 8) & 1) << p);
    return v;
  }

  void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    cp_x = x1, cp_y = y1;
    line_rel(w16(x2 - x1), w16(y2 - y1));
  }

  void line_rel(int16_t dx, int16_t dy) {
    const Point p0{cp_x, cp_y};
    const Point p1{w16(p0.x + dx), w16(p0.y + dy)};
    cp_x = p1.x, cp_y = p1.y;
    if (dx == 0) {
      if (p0.x < xmin) return;
      if (p0.x > xmax) return;
      int16_t lo = std::min(p0.y, p1.y), hi = std::max(p0.y, p1.y);
      if (lo > ymax) return;
      if (hi < ymin) return;
      if (lo < ymin) lo = ymin;
      if (hi > ymax) hi = ymax;
      map_and_draw({p0.x, lo}, {p0.x, hi}, false);
    } else if (dy == 0) {
      if (p0.y < ymin) return;
      if (p0.y > ymax) return;
      int16_t lo = std::min(p0.x, p1.x), hi = std::max(p0.x, p1.x);
      if (lo > xmax) return;
      if (hi < xmin) return;
      if (lo < xmin) lo = xmin;
      if (hi > xmax) hi = xmax;
      map_and_draw({lo, p0.y}, {hi, p0.y}, false);
    } else {
      Point a = p0, b = p1;
      if (clip(a, b)) map_and_draw(a, b, false);
    }
  }

  void dashed_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    cp_x = x1, cp_y = y1;
    dashed_line_rel(w16(x2 - x1), w16(y2 - y1));
  }

  void dashed_line_rel(int16_t dx, int16_t dy) {
    Point a{cp_x, cp_y}, b{w16(cp_x + dx), w16(cp_y + dy)};
    cp_x = b.x, cp_y = b.y;
    if (clip(a, b)) map_and_draw(a, b, true);
  }

  void wide_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    cp_x = x1, cp_y = y1;
    wide_line_rel(w16(x2 - x1), w16(y2 - y1));
  }

  void wide_line_rel(int16_t dx, int16_t dy) {
    const int16_t x0 = cp_x, y0 = cp_y, s = static_cast<int16_t>(scale);
    if (s > 2) return line_rel(dx, dy);
    if (dx == 0) {
      cp_x = w16(x0 - s);
      line_rel(0, dy);
      cp_x = w16(cp_x + 2 * s);
      line_rel(0, w16(-dy));
      cp_x = w16(cp_x - s);
      line_rel(0, dy);
      return;
    }
    if (dy == 0) {
      cp_y = w16(y0 - s);
      line_rel(dx, 0);
      cp_y = w16(cp_y + 2 * s);
      line_rel(w16(-dx), 0);
      cp_y = w16(cp_y - s);
      line_rel(dx, 0);
      return;
    }
    // Stroke 1 start, stroke 1 end, stroke 2 start, stroke 2 end, at scale 1.
    int o[4][2];
    if (std::abs(dx) < std::abs(dy)) {
      o[0][0] = -1, o[0][1] = 0, o[1][0] = -1, o[1][1] = 0, o[2][0] = 1, o[2][1] = 0, o[3][0] = 1, o[3][1] = 0;
    } else if (std::abs(dx) > std::abs(dy)) {
      o[0][0] = 0, o[0][1] = -1, o[1][0] = 0, o[1][1] = -1, o[2][0] = 0, o[2][1] = 1, o[3][0] = 0, o[3][1] = 1;
    } else if ((dx < 0) != (dy < 0)) {
      o[0][0] = -1, o[0][1] = 0, o[1][0] = 0, o[1][1] = -1, o[2][0] = 0, o[2][1] = 1, o[3][0] = 1, o[3][1] = 0;
    } else {
      o[0][0] = 0, o[0][1] = -1, o[1][0] = 1, o[1][1] = 0, o[2][0] = -1, o[2][1] = 0, o[3][0] = 0, o[3][1] = 1;
    }
    const int k = s == 1 ? 1 : 2;
    line(w16(x0 + k * o[0][0]), w16(y0 + k * o[0][1]), w16(x0 + dx + k * o[1][0]), w16(y0 + dy + k * o[1][1]));
    line(w16(x0 + k * o[2][0]), w16(y0 + k * o[2][1]), w16(x0 + dx + k * o[3][0]), w16(y0 + dy + k * o[3][1]));
    line(x0, y0, w16(x0 + dx), w16(y0 + dy));
  }

  enum class Rect { clear, fill, invert };

  void rect(Rect kind, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (x1 > x2) return;
    if (x1 > xmax) return;
    if (x2 < xmin) return;
    int X1 = x1 > xmin ? w16(x1 - xmin) : 0;
    int X2 = w16(std::min(x2, xmax) - xmin);
    if (y1 > y2) return;
    if (y1 > ymax) return;
    if (y2 < ymin) return;
    int Y1 = y1 > ymin ? w16(y1 - ymin) : 0;
    int Y2 = w16(std::min(y2, ymax) - ymin);
    if (scale != 1) X1 /= scale, X2 /= scale, Y1 /= scale, Y2 /= scale;
    X1 = w16(X1 + origin_x), X2 = w16(X2 + origin_x), Y1 = w16(Y1 + origin_y), Y2 = w16(Y2 + origin_y);
    for (int y = Y1; y <= Y2; ++y)
      for (int x = X1; x <= X2; ++x) {
        if (kind == Rect::fill) set(x, y);
        if (kind == Rect::clear) put(x, y, 0);
        if (kind == Rect::invert) put(x, y, pixel(x, y) ^ 15);
      }
  }

 protected:
  static int16_t w16(int v) { return static_cast<int16_t>(v); }

  static bool on_screen(int x, int y) { return x >= 0 && x <= 1023 && y >= 0 && y <= 767; }

  void put(int x, int y, uint8_t v) {
    if (!on_screen(x, y)) {
      ADD_FAILURE() << "reference pixel off the screen: " << x << ", " << y;
      return;
    }
    uint32_t& word = words[y * 128 + x / 8];
    for (int p = 0; p < 4; ++p) {
      const uint32_t bit = 1u << (8 * p + 7 - x % 8);
      word = (v >> p & 1) ? word | bit : word & ~bit;
    }
  }

  // One pixel in the current colour and function.
  void set(int x, int y) {
    const uint8_t v = pixel(x, y);
    put(x, y, static_cast<uint8_t>(xor_function ? v ^ (plane_mask & 15) : v | (plane_mask & 15)));
  }

  // The clip as its rules read, on [x, y] pairs so that one rule serves both axes: an
  // end beyond a window's maximum has the axis's high bit (8 for y, 2 for x), else one
  // below its minimum the low bit (4, 1); B's code is taken once; A moves along the
  // segment onto the bound of the highest bit it has, by the quotient truncated toward
  // zero; when A is inside, the ends change places.
  using Ends = std::array<int16_t, 2>;

  int out_code(const Ends& p) const {
    const int16_t lo[] = {xmin, ymin}, hi[] = {xmax, ymax};
    const int high_bit[] = {2, 8}, low_bit[] = {1, 4};
    int code = 0;
    for (int axis = 0; axis < 2; ++axis) {
      if (p[axis] > hi[axis]) {
        code |= high_bit[axis];
      } else if (p[axis] < lo[axis]) {
        code |= low_bit[axis];
      }
    }
    return code;
  }

  bool clip(Point& pa, Point& pb) {
    Ends a{pa.x, pa.y}, b{pb.x, pb.y};
    int code_b = out_code(b);
    for (int moves = 0;; ++moves) {
      int code_a = out_code(a);
      if ((code_a & code_b) != 0) return false;
      if ((code_a | code_b) == 0) {
        pa = {a[0], a[1]}, pb = {b[0], b[1]};
        return true;
      }
      if (code_a == 0) std::swap(a, b), std::swap(code_a, code_b);
      if (moves == 4) {
        ADD_FAILURE() << "the clip needs a fifth move";
        return false;
      }
      const int bit = code_a & 8 ? 8 : code_a & 4 ? 4 : code_a & 2 ? 2 : 1;
      const int axis = bit >= 4 ? 1 : 0, other = 1 - axis;
      const int16_t bound = bit == 8 ? ymax : bit == 4 ? ymin : bit == 2 ? xmax : xmin;
      const int32_t q = int32_t{w16(b[other] - a[other])} * w16(bound - a[axis]) / w16(b[axis] - a[axis]);
      EXPECT_TRUE(q >= -32768 && q <= 32767) << "clip quotient " << q;
      a[other] = w16(a[other] + q);
      a[axis] = bound;
    }
  }

  void map_and_draw(Point a, Point b, bool dashed) {
    int xa = device_x(a.x), ya = device_y(a.y);
    int xb = device_x(b.x), yb = device_y(b.y);
    if (xa == xb && ya == yb) return set(xa, ya);
    if (dashed) return walk(xa, ya, xb, yb, std::abs(xb - xa) >= std::abs(yb - ya), true);
    if (xa == xb && ya > yb) std::swap(ya, yb);
    if (ya == yb && xa > xb) std::swap(xa, xb);
    solid(xa, ya, xb, yb);
  }

  void solid(int xa, int ya, int xb, int yb) {
    if (ya == yb) {
      for (int x = xa; x <= xb; ++x) set(x, ya);
    } else if (xa == xb) {
      for (int y = ya; y <= yb; ++y) set(xa, y);
    } else if (std::abs(xb - xa) != std::abs(yb - ya)) {
      walk(xa, ya, xb, yb, std::abs(xb - xa) > std::abs(yb - ya), false);
    } else {
      const int x_step = (xb - xa > 0) == (yb - ya > 0) ? 1 : -1;
      if (yb < ya) std::swap(xa, xb), std::swap(ya, yb);
      for (int i = 0; i <= yb - ya; ++i) set(xa + i * x_step, ya + i);
    }
  }

  // The stepping walk, from the left end (x-major) or the top end (y-major); a dashed
  // walk sets pixels 0 and 1 of every four.
  void walk(int xa, int ya, int xb, int yb, bool x_major, bool dashed) {
    if (!x_major) std::swap(xa, ya), std::swap(xb, yb);
    const int major = std::abs(xb - xa), minor = std::abs(yb - ya);
    const int e_straight = 2 * minor, e_diagonal = 2 * minor - 2 * major;
    int d = 2 * minor - major;
    if (xa > xb) std::swap(xa, xb), std::swap(ya, yb);
    const int minor_step = ya <= yb ? 1 : -1;
    for (int u = xa, v = ya, dash_index = 0;; ++u, dash_index = (dash_index + 1) % 4) {
      if (!dashed || dash_index < 2) x_major ? set(u, v) : set(v, u);
      if (u >= xb) break;
      if (d > 0) {
        v += minor_step;
        d += e_diagonal;
      } else {
        d += e_straight;
      }
    }
  }
};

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

// A host in graphics mode, with a ScaleTable up to divisor 64; the clip window is the
// screen at scale 1.
struct HostScreen : ::testing::Test {
  // enter_graphics again (after leave_graphics, or with the mode on).
  void enter(uint16_t max_scale) {
    const host::BuffersCall r = h.call_with_buffers("enter_graphics", max_scale);
    ASSERT_TRUE(r.call.returned) << r.call.error;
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
  // The same drawing state in the driver and in the reference.
  struct DrawingSetUp {
    int scale, xmin, ymin, xmax, ymax, origin_x, origin_y, colour;
    bool xor_function;
  };
  void set_up(const DrawingSetUp& u, Reference& ref) {
    call("set_scale", {u.scale});
    call("set_clip", {u.xmin, u.ymin, u.xmax, u.ymax});
    call("set_origin", {u.origin_x, u.origin_y});
    call("set_colour", {u.colour});
    call(u.xor_function ? "xor_mode" : "normal_mode");
    const auto i16 = [](int v) { return static_cast<int16_t>(v); };
    ref.set_scale(static_cast<uint16_t>(u.scale));
    ref.set_clip(i16(u.xmin), i16(u.ymin), i16(u.xmax), i16(u.ymax));
    ref.set_origin(i16(u.origin_x), i16(u.origin_y));
    ref.plane_mask = h.driver().video.plane_mask;
    ref.xor_function = u.xor_function;
  }

  // Where the screen first differs from the reference's, for a failure message.
  std::string first_difference(const Reference& ref) {
    for (int y = 0; y < 768; ++y)
      for (int x = 0; x < 1024; ++x)
        if (pixel(x, y) != ref.pixel(x, y))
          return (std::ostringstream() << "(" << x << ", " << y << ") is " << int{pixel(x, y)} << ", not "
                                       << int{ref.pixel(x, y)})
              .str();
    return "off-screen memory written";
  }
  uint8_t pixel(int x, int y) { return h.pc().adapter().pixel(x, y); }
  Pixel cp() { return {h.driver().drawing.cp_x, h.driver().drawing.cp_y}; }
  std::vector<uint32_t> planes() {
    const auto words = h.pc().adapter().words();
    return {words.begin(), words.end()};
  }

  host::GraphicsHost h{64};
};

}  // namespace planar16::test
