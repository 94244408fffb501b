/*
 * Works out, pixel by pixel, what sectors, circles, ovals, thick lines, dot grids and point lists
 * leave on the screen, in the current position and in the ScratchBuffer. Sectors and slanted
 * filled bands share one path: reset_rows empties the row table, the edges widen its rows through
 * record, store_rows copies it to the scratch bytes, and then the rows are filled. Circles and
 * bands call each other: a filled oval is a band with round ends, and a round end is a filled
 * circle of equal radii, which ends the recursion. Window, scale, origin and current position must
 * be set before a call.
 */
#pragma once
// The filled shapes and point patterns as their rules state them, pixel by pixel, on
// top of the line and rectangle reference: the SpanBuffer as a plain table of rows, the
// roots by plain search, every band side walked and every dot plotted one at a time.
// It shares no code with the driver. It keeps the host's contract (a clip window that
// maps onto the screen) and the limits the driver chose: refused calls draw nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "lines_support.hpp"
#include "planar16/shapes/shapes.hpp"

namespace planar16::test {

// The scratch bytes and current position carry over between calls, so a comparison needs the same
// starting bytes and the same calls in the same order.
class ShapesReference : public Reference {
 public:
  // The ScratchBuffer's bytes as the fills leave them (the SpanBuffer at its start).
  std::vector<uint8_t> scratch = std::vector<uint8_t>(16384);
  bool has_scratch = true;

  // The largest g ≥ 1 with g × (g − 1) ≤ n.
  static int64_t nearest_root(int64_t n) {
    // The floating-point root is just a first guess that the loops correct: 5 gives 2, 6 gives 3
    // because 3 × 2 ≤ 6, and 0 gives 1.
    auto g = static_cast<int64_t>(std::sqrt(static_cast<double>(n)));
    while ((g + 1) * g <= n) ++g;
    while (g > 1 && g * (g - 1) > n) --g;
    return std::max<int64_t>(g, 1);
  }

  static int64_t scaled(int64_t a, int64_t b, int64_t c) {
    // Rounds the magnitude half up and then restores the sign, so mirrored input gives mirrored
    // output: a = −1, b = 5, c = 2 gives (5 + 1) / 2 = 3, hence −3.
    const int64_t r = (2 * std::abs(a) * b / c + 1) / 2;
    return a < 0 ? -r : r;
  }

  void fill_sector(int cx, int cy, int px, int py, int qx, int qy, int inner, int width) {
    width = w16(width | 1);
    // The width counts both arcs: inner 5 and width 5 give outer 9. A sum past 32767 wraps
    // negative and is refused below.
    const int outer = w16(inner + width - 1);
    if (inner <= 0 || outer <= 0) return;
    if (w16(cx - outer) > xmax || w16(cx + outer) < xmin || w16(cy - outer) > ymax || w16(cy + outer) < ymin) return;
    const int64_t ux = px - cx, uy = py - cy, vx = qx - cx, vy = qy - cy;
    const int64_t limit = 32767LL * 32767LL;
    if (ux * ux + uy * uy > limit || vx * vx + vy * vy > limit) return;
    // A sector stays on one side of the centre's column, so half a ring is the most one call
    // draws. With both directions on that column their order decides: first up, then down (smaller
    // y first) gives the right half.
    int side;
    if (ux > 0) {
      if (vx < 0) return;
      side = 1;
    } else if (ux < 0) {
      if (vx > 0) return;
      side = -1;
    } else {
      side = vx < 0 ? -1 : vx > 0 ? 1 : (uy > vy ? -1 : 1);
    }
    // Tested before reset_rows, so a refused call changes neither the scratch bytes nor the
    // current position.
    if (!has_scratch) return;
    const int64_t lu = nearest_root(ux * ux + uy * uy), lv = nearest_root(vx * vx + vy * vy);
    // Takes y by proportion but x from the circle, with the same formula as arc, so an edge ends
    // exactly on the arc's pixel. The length is at least |dy|, which keeps |y| ≤ r and the root's
    // argument from going negative. Direction (0, 10) at r = 5 gives (1, 5).
    const auto edge = [&](int64_t dy, int64_t length, int64_t r) {
      const int64_t y = scaled(dy, r, length);
      return std::pair<int64_t, int64_t>{side * nearest_root(r * r - y * y), y};
    };
    const auto [ui_x, ui_y] = edge(uy, lu, inner);
    const auto [vi_x, vi_y] = edge(vy, lv, inner);
    const auto [uo_x, uo_y] = edge(uy, lu, outer);
    const auto [vo_x, vo_y] = edge(vy, lv, outer);
    reset_rows();
    const auto put_point = [&](int64_t x, int64_t y) { record(w16(static_cast<int>(cx + x)), w16(static_cast<int>(cy + y))); };
    const auto straight = [&](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
      if (std::abs(x2 - x1) <= std::abs(y2 - y1)) {
        if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
        // The floor of 1 keeps a segment of a single point from dividing by zero.
        const int64_t dx = x2 - x1, dy = std::max<int64_t>(y2 - y1, 1);
        for (int64_t y = y1; y <= y2; ++y) put_point(x1 + ((y - y1) * dx + dy / 2) / dy, y);
      } else {
        if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
        const int64_t dx = x2 - x1, dy = y2 - y1;
        for (int64_t x = x1; x <= x2; ++x) put_point(x, y1 + ((x - x1) * dy + dx / 2) / dx);
      }
    };
    // One point a row is enough, as the table keeps just each row's extent.
    const auto arc = [&](int64_t r, int64_t ya, int64_t yb) {
      if (ya > yb) std::swap(ya, yb);
      for (int64_t y = ya; y <= yb; ++y) put_point(side * nearest_root(r * r - y * y), y);
    };
    straight(ui_x, ui_y, uo_x, uo_y);
    straight(vi_x, vi_y, vo_x, vo_y);
    arc(inner, ui_y, vi_y);
    arc(outer, uo_y, vo_y);
    store_rows();
    for (size_t i = 0; i < rows.size(); ++i) {
      const auto [lo, hi] = rows[i];
      // Skips untouched rows and rows wholly to one side of the window, so the current position
      // ends at the last row really drawn.
      if (lo > hi || lo > xmax || hi < xmin) continue;
      line(w16(lo), w16(ymin + static_cast<int>(i)), w16(hi), w16(ymin + static_cast<int>(i)));
    }
  }

  void circle(int cx, int cy, int rx, int ry, int fill) {
    // Moved before the checks, so a refused circle still leaves the current position at its
    // centre.
    cp_x = w16(cx), cp_y = w16(cy);
    if (rx < 0 || ry < 0 || rx > 32767 || ry > 32767) return;
    if (w16(cx - rx) > xmax || w16(cx + rx) < xmin || w16(cy - ry) > ymax || w16(cy + ry) < ymin) return;
    if (rx == 0 || ry == 0) return;
    const bool wide = rx > ry, tall = ry > rx;
    // An oval is a circle of the smaller radius pulled apart by d each way along the longer axis:
    // radii 5 and 2 give radius 2 and d = 3, with straight sides from −3 to 3.
    const int small = std::min(rx, ry), d = std::max(rx, ry) - small;
    if (fill != 0 && (wide || tall)) {
      if (wide) thick_line(cx - d, cy, cx + d, cy, 2 * small + 1, 2);
      if (tall) thick_line(cx, cy - d, cx, cy + d, 2 * small + 1, 2);
      return;
    }
    if (fill == 0) {
      if (wide) {
        line(w16(cx - d), w16(cy + small), w16(cx + d), w16(cy + small));
        line(w16(cx - d), w16(cy - small), w16(cx + d), w16(cy - small));
      }
      if (tall) {
        line(w16(cx + small), w16(cy - d), w16(cx + small), w16(cy + d));
        line(w16(cx - small), w16(cy - d), w16(cx - small), w16(cy + d));
      }
      // The side lines moved the current position, and plot measures from it, so it must return to
      // the centre before the walk.
      cp_x = w16(cx), cp_y = w16(cy);
    }
    const int ex = wide ? d : 0, ey = tall ? d : 0;
    const int s = scale;
    // Multiplying by the scale cancels the later division, so the radius counts device pixels:
    // half-width 2 at scale 3 becomes 6 logical units. The upper row comes last and decides the
    // final current position.
    const auto span = [&](int64_t half, int64_t row) {
      const int h = s == 1 ? w16(static_cast<int>(half)) : w16(static_cast<int>((s * half) & 0xFFFF));
      const int r = s == 1 ? w16(static_cast<int>(row)) : w16(static_cast<int>((s * row) & 0xFFFF));
      line(w16(cx - h), w16(cy + r), w16(cx + h), w16(cy + r));
      line(w16(cx - h), w16(cy - r), w16(cx + h), w16(cy - r));
    };
    const auto eight = [&](int64_t x, int64_t y) {
      plot(x + ex, y + ey), plot(y + ex, x + ey), plot(y + ex, -x - ey), plot(-y - ex, -x - ey);
      plot(-y - ex, x + ey), plot(x + ex, -y - ey), plot(-x - ex, -y - ey), plot(-x - ex, y + ey);
    };
    // The decision value D of the midpoint walk, in plain arithmetic.
    int64_t x = 0, y = small, D = 1 - small;
    while (true) {
      if (fill == 0) eight(x, y);
      if (fill != 0) span(y, x);
      if (D < 0) {
        D += 2 * x + 3;
      } else {
        // Drawn before y drops, when x is at its widest for this row. Radius 3 draws rows 0 and ±1
        // with half-width 3, then ±3 with half-width 1, and leaves x = y = 2 for the line after
        // the loop.
        if (fill != 0) span(x, y);
        D += 2 * (x - y) + 5;
        --y;
      }
      ++x;
      if (x >= y) break;
    }
    if (x == y) fill == 0 ? eight(x, y) : span(y, x);
  }

  void thick_line(int x1, int y1, int x2, int y2, int width, int mode) {
    draw_band(x1, y1, x2, y2, width, mode);
    // Overrides whatever lines and round ends left, and holds for refused bands too.
    cp_x = w16(x2), cp_y = w16(y2);
  }

  void dot_grid_offset(int spacing, int ox, int oy) {
    if (spacing == 0 || ox < 0 || oy < 0) return;
    const int width = w16(xmax - xmin - ox), height = w16(ymax - ymin - oy);
    if (width < 0 || height < 0) return;
    // Dots are counted in logical units but stepped in device pixels. A spacing below the scale
    // gives step 0, so all dots fall on one pixel and under XOR their count decides whether it
    // changes.
    const int nx = width / spacing + 1, ny = height / spacing + 1, step = spacing / scale;
    const int fx = w16(origin_x + ox / scale), fy = w16(origin_y + oy / scale);
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        const int x = w16(fx + i * step), y = w16(fy + j * step);
        if (on_screen(x, y)) set(x, y);
      }
  }

  // pairs[0] is the base point.
  void point_list(int count, const std::vector<std::pair<int, int>>& pairs) {
    if (count > 8190) return;
    const int16_t sx = cp_x, sy = cp_y;
    cp_x = w16(pairs[0].first), cp_y = w16(pairs[0].second);
    plot(0, 0);
    // The base point is plotted even for a count of 0 or less. Offsets are taken from the base
    // point, not from the previous point.
    for (int k = 2; k <= count; ++k) {
      const auto [dx, dy] = pairs[k - 1];
      if (dx == 0 && dy == 0) break;
      plot(dx, dy);
    }
    cp_x = sx, cp_y = sy;
  }

 private:
  std::vector<std::pair<int, int>> rows;  // the SpanBuffer: minimum and maximum per row

  // plot_offset: the current position plus the offset, clipped, mapped, set.
  void plot(int64_t dx, int64_t dy) {
    const int x = w16(static_cast<int>(cp_x + dx)), y = w16(static_cast<int>(cp_y + dy));
    if (!inside(w16(x), w16(y))) return;
    set(device_x(w16(x)), device_y(w16(y)));
  }

  // The last usable row index: the window's end, the screen's end or 4095, since 4096 rows of 4
  // bytes fill the 16384 scratch bytes. Negative means no rows.
  int row_limit() const { return std::min({int{w16(ymax - ymin)}, int{w16(767 - origin_y)}, 4095}); }

  // An empty row has its minimum above its maximum, so the first point recorded inside the window
  // replaces both. A window of 0..1023 gives (1025, −2); the clamps stop the markers from
  // wrapping.
  void reset_rows() {
    const int limit = row_limit();
    rows.assign(limit < 0 ? 0 : static_cast<size_t>(limit) + 1,
                {std::min(xmax + 2, 32767), std::max(xmin - 2, -32768)});
  }

  void record(int x, int y) {
    // Points outside the rows are dropped, but x is kept unclipped; the cut to visible columns
    // comes when the rows are filled.
    if (y < ymin || y > w16(ymin + row_limit()) || rows.empty()) return;
    auto& [lo, hi] = rows[static_cast<size_t>(y - ymin)];
    lo = std::min(lo, x), hi = std::max(hi, x);
  }

  void store_rows() {
    for (size_t i = 0; i < rows.size(); ++i) {
      const auto lo = static_cast<uint16_t>(rows[i].first), hi = static_cast<uint16_t>(rows[i].second);
      // Low byte first, minimum before maximum. Entries past the last row keep their earlier
      // bytes.
      scratch[4 * i] = static_cast<uint8_t>(lo), scratch[4 * i + 1] = static_cast<uint8_t>(lo >> 8);
      scratch[4 * i + 2] = static_cast<uint8_t>(hi), scratch[4 * i + 3] = static_cast<uint8_t>(hi >> 8);
    }
  }

  // Every pixel of a side, one at a time.
  void side(int xa, int ya, int xb, int yb) {
    int adx = std::abs(xb - xa), ady = std::abs(yb - ya);
    // Ends are swapped to walk the longer axis upward, so both directions give the same pixels. An
    // exact half stays on the old row: (0, 0)–(4, 1) steps up at x = 3, not 2.
    if (adx == ady) {
      if (ya > yb) std::swap(xa, xb), std::swap(ya, yb);
      const int step = xb - xa == yb - ya ? 1 : -1;
      for (int i = 0; i <= ady; ++i) record(w16(xa + i * step), w16(ya + i));
    } else if (adx > ady) {
      if (xa > xb) std::swap(xa, xb), std::swap(ya, yb);
      const int s = ya > yb ? -1 : 1;
      int e = 2 * ady - adx, y = ya;
      record(w16(xa), w16(ya));
      for (int x = xa + 1; x <= xb; ++x) {
        if (e > 0) y += s, e += 2 * ady - 2 * adx;
        else e += 2 * ady;
        record(w16(x), w16(y));
      }
    } else {
      if (ya > yb) std::swap(xa, xb), std::swap(ya, yb);
      const int s = xa > xb ? -1 : 1;
      int e = 2 * adx - ady, x = xa;
      record(w16(xa), w16(ya));
      for (int y = ya + 1; y <= yb; ++y) {
        if (e > 0) x += s, e += 2 * adx - 2 * ady;
        else e += 2 * adx;
        record(w16(x), w16(y));
      }
    }
  }

  void draw_band(int x1, int y1, int x2, int y2, int width, int mode) {
    if (width < 0 || width > 32767 || std::abs(x2 - x1) > 32767 || std::abs(y2 - y1) > 32767) return;
    const int limit = row_limit();
    const int w = width | 1, h = w / 2;
    const int dx = x2 - x1, dy = y2 - y1;
    int ox = 0, oy = 0;
    // The first two corners belong to the start and the last two to the end, with the first and
    // last opposite each other. The outline and the rectangle fill rely on this order.
    std::array<std::pair<int, int>, 4> p;  // P1..P4
    if (dy == 0) {
      p = {{{x1, y1 + h}, {x1, y1 - h}, {x2, y1 + h}, {x2, y1 - h}}};
    } else if (dx == 0) {
      p = {{{x1 - h, y1}, {x1 + h, y1}, {x1 - h, y2}, {x1 + h, y2}}};
    } else {
      if (std::abs(dx) == std::abs(dy)) {
        const int k = (w * 7071 + 5000) / 10000 / 2;
        ox = dy > 0 ? k : -k, oy = dx < 0 ? k : -k;
      } else {
        const int64_t a = std::min(std::abs(dx), std::abs(dy)), b = std::max(std::abs(dx), std::abs(dy));
        // The driver's own band root: its worked values hold it (BandRoot, shapes_test.cpp).
        const int64_t len = planar16::band_root(static_cast<uint32_t>(a * a + b * b), static_cast<uint16_t>(b));
        // Rounds to nearest before the halving. For (0, 0)–(10, 4) at width 5 the length is 11, so
        // 20 / 11 gives 2 and 50 / 11 gives 5; halved, the offset is (1, −2).
        const auto q = [&](int64_t n) { return n / len + (2 * (n % len) >= len ? 1 : 0); };
        const int mx = static_cast<int>(q(int64_t{w} * std::abs(dy)) / 2), my = static_cast<int>(q(int64_t{w} * std::abs(dx)) / 2);
        ox = dy >= 0 ? mx : -mx, oy = dx < 0 ? my : -my;
      }
      p = {{{x1 + ox, y1 + oy}, {x1 - ox, y1 - oy}, {x2 + ox, y2 + oy}, {x2 - ox, y2 - oy}}};
      int lo_x = 99999, hi_x = -99999, lo_y = 99999, hi_y = -99999;
      for (const auto& [x, y] : p) lo_x = std::min(lo_x, x), hi_x = std::max(hi_x, x), lo_y = std::min(lo_y, y), hi_y = std::max(hi_y, y);
      // Leaving here skips the round ends as well.
      if (lo_x > xmax || hi_x < xmin || lo_y > w16(ymin + limit) || hi_y < ymin) return;
    }
    const auto L = [&](int a, int b) { line(w16(p[a].first), w16(p[a].second), w16(p[b].first), w16(p[b].second)); };
    if (mode == 0) {
      L(0, 1), L(0, 2), L(3, 1), L(3, 2);
      return;
    }
    if (dx == 0 || dy == 0) {
      rect(Rect::fill, w16(std::min(p[0].first, p[3].first)), w16(std::min(p[0].second, p[3].second)),
           w16(std::max(p[0].first, p[3].first)), w16(std::max(p[0].second, p[3].second)));
    } else if (std::abs(dx) == std::abs(dy)) {
      const int sx = ox > 0 ? -1 : ox < 0 ? 1 : 0, sy = oy > 0 ? -1 : oy < 0 ? 1 : 0;
      // Rails one step apart leave an empty diagonal between them, which the shifted lines fill.
      // With offset 0 all four are the centre line, and the one after the loop makes five, an odd
      // count that still shows under XOR.
      while (true) {
        line(w16(x1 - ox), w16(y1 - oy - sy), w16(x2 - ox - sx), w16(y2 - oy));
        line(w16(x1 - ox), w16(y1 - oy), w16(x2 - ox), w16(y2 - oy));
        line(w16(x1 + ox + sx), w16(y1 + oy), w16(x2 + ox), w16(y2 + oy + sy));
        line(w16(x1 + ox), w16(y1 + oy), w16(x2 + ox), w16(y2 + oy));
        ox += sx, oy += sy;
        if (oy == 0) break;
      }
      line(w16(x1), w16(y1), w16(x2), w16(y2));
    } else {
      if (!has_scratch) return;
      reset_rows();
      side(p[0].first, p[0].second, p[2].first, p[2].second);
      side(p[0].first, p[0].second, p[1].first, p[1].second);
      side(p[1].first, p[1].second, p[3].first, p[3].second);
      side(p[2].first, p[2].second, p[3].first, p[3].second);
      store_rows();
      for (size_t i = 0; i < rows.size(); ++i) {
        const auto [lo, hi] = rows[i];
        if (lo > hi) continue;
        // Held in int because the sum can pass 16 bits: 3000 in a window starting at −30000 gives
        // 33000 with origin 0, then is cut to 1023.
        const int left = lo + origin_x - xmin, right = hi + origin_x - xmin;
        if (left > 1023 || right < 0) continue;
        for (int x = std::max(left, 0); x <= std::min(right, 1023); ++x) set(x, origin_y + static_cast<int>(i));
      }
    }
    // Round ends start at width 5.
    if (mode == 2 && w / 2 >= 2) {
      circle(x2, y2, w / 2, w / 2, 1);
      circle(x1, y1, w / 2, w / 2, 1);
    }
  }
};

}  // namespace planar16::test
