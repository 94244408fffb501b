/*
 * Each public operation clears the previous result, works out its geometry and appends ShapeCall
 * records to `calls`; nothing is drawn here. The clip window, origin, scale and current position
 * are inherited from DrawingModel. Sectors and slanted bands pass their borders through record(),
 * which keeps one minimum and maximum per row, and then turn each usable row into one horizontal
 * piece. Filled ovals become thick lines with round ends, and round ends are filled circles, so
 * the two private draw routines call each other. The results last until the next operation, so
 * read them before starting another.
 */
#pragma once
// The filled shapes and point patterns reduced to the primitives they stand on: for each
// operation, from its rules alone, the sequence of line and fill_rect calls, plotted
// offsets, device spans and device dots it makes, the current position it leaves and
// the SpanBuffer it leaves in the ScratchBuffer. A test replays the primitives through
// the driver's line, rectangle and pixel routines on a second PC and compares that
// screen, position and scratch memory with the operation's own on the first.
//
// All arithmetic is on 16-bit words as the rules give it; the model holds the host's
// contract (radii, widths and coordinate differences that keep every quotient within
// 16 bits) and fails the test where a division would not fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "drawing_model.hpp"
#include "planar16/shapes/shapes.hpp"

namespace planar16::test {

// Operands a kind doesn't use are pushed as 0, so the memberwise equality compares like with like.
// The order of the calls matters too: repeats and overlaps change the picture in an exclusive
// mode.
struct ShapeCall {
  enum Kind : uint8_t {
    kLine,         // line(a, b, c, d), logical
    kFillRect,     // fill_rect(a, b, c, d), logical
    kPlotOffset,   // plot_offset(c, d) with the current position (a, b)
    kDeviceSpan,   // device row b from column a to column c, drawn by rasterize_solid_line
    kDevicePixel,  // write_pixel_prepared(a, b), device
  };
  Kind kind;
  int16_t a, b, c, d;
  friend bool operator==(const ShapeCall&, const ShapeCall&) = default;
  friend std::ostream& operator<<(std::ostream& os, const ShapeCall& s) {
    // Indexed by kind, so the order must follow the enum.
    static constexpr const char* Names[] = {"line", "fill_rect", "plot", "span", "dot"};
    return os << Names[s.kind] << "(" << s.a << "," << s.b << "," << s.c << "," << s.d << ")";
  }
};

// The lowest and highest column recorded on one row, both inclusive and not clipped to the window.
struct SpanEntry {
  int16_t min, max;
  friend bool operator==(SpanEntry, SpanEntry) = default;
};

struct ListPair {
  int16_t x, y;
};

class ShapeModel : public DrawingModel {
 public:
  // What the last operation did.
  std::vector<ShapeCall> calls;
  std::optional<std::vector<SpanEntry>> span_buffer;  // entries 0..L, when it was reset
  // Assigned only by reset_spans(), so after an operation that never got that far it still
  // describes an earlier one.
  std::vector<bool> touched;                          // which entries received a point

  // Keeps the low 16 bits as a signed word: 40000 becomes -25536.
  static int16_t w16(int32_t v) { return static_cast<int16_t>(v); }

  // The integer root of the sector fill: Newton steps from a guess picked by size.
  static uint16_t sector_root(uint32_t n) {
    // The low word is compared as signed, so an n from 0x8000 to 0xFFFF looks negative, passes
    // every test and starts from 2. It still converges: 40000 goes to 10001, 5002 and so on down
    // to 200.
    uint16_t g = 2;
    const auto low = static_cast<int16_t>(n & 0xFFFF);
    if ((n >> 16) != 0) {
      g = 0x8000;
    } else if (low >= 0x4000) {
      g = 128;
    } else if (low >= 0x400) {
      g = 32;
    } else if (low >= 0x40) {
      g = 8;
    }
    uint16_t next = g;
    for (int i = 0; i < 14; ++i) {
      const uint32_t q = n / g;
      EXPECT_LE(q, 0xFFFFu) << "sector root of " << n << " divides out of 16 bits";
      // The result g satisfies g(g - 1) <= n < g(g + 1), so 5 gives 2 and 6 gives 3. The sum is
      // cut to 16 bits before the shift, and a result of 0 or less becomes 1 so that the next
      // division has a divisor.
      next = static_cast<uint16_t>(static_cast<uint16_t>(q + g + 1) >> 1);
      if (static_cast<int16_t>(next) <= 0) next = 1;
      if (next == g) break;
      g = next;
    }
    // The root of 0 is 1, never 0, which lets callers divide by it.
    return next;
  }

  // |a| × b / c rounded half up, with a's sign.
  static int16_t scaled(int16_t a, int16_t b, uint16_t c) {
    // Doubling before the division keeps the half: -7 × 5 / 10 gives 7, then (7 + 1) / 2 = 4, then
    // -4. The doubled product of two words still fits 32 unsigned bits.
    const uint32_t twice = 2u * static_cast<uint32_t>(std::abs(a)) * static_cast<uint16_t>(b) / c;
    const auto m = static_cast<int16_t>((twice + 1) / 2);
    return a < 0 ? w16(-m) : m;
  }

  // Out of the contract the driver holds at most 4,096 rows, all the ScratchBuffer has.
  int16_t row_limit() const { return std::min({w16(ymax - ymin), w16(767 - origin_y), int16_t{4095}}); }

  // Finds where both direction vectors cut the inner and outer radius, records the two straight
  // edges and two arcs, then draws each row from its minimum to its maximum.
  void fill_sector(int16_t cx, int16_t cy, int16_t px1, int16_t py1, int16_t px2, int16_t py2, int16_t inner,
                   int16_t width) {
    begin();
    // Makes the width odd, and the outer radius counts both rims: inner 5 with width 4 or 5 gives
    // outer 9.
    width = w16(width | 1);
    const int16_t outer = w16(inner + width - 1);
    // This and the other early returns come before reset_spans(), so span_buffer stays empty and
    // the test expects scratch memory untouched.
    if (inner <= 0 || outer <= 0) return;
    if (w16(cx - outer) > xmax || w16(cx + outer) < xmin || w16(cy - outer) > ymax || w16(cy + outer) < ymin)
      return;
    const int16_t ux = w16(px1 - cx), uy = w16(py1 - cy), vx = w16(px2 - cx), vy = w16(py2 - cy);
    // The ring piece lies wholly right (1) or left (-1) of the vertical through the centre;
    // vectors on opposite sides draw nothing. A vertical first vector leaves the choice to the
    // second. If both are vertical, the first having the larger y means left, so (0,10) then
    // (0,-10) fills the left half.
    int side;
    if (ux > 0) {
      if (vx < 0) return;
      side = 1;
    } else if (ux < 0) {
      if (vx > 0) return;
      side = -1;
    } else if (vx != 0) {
      side = vx < 0 ? -1 : 1;
    } else {
      side = uy > vy ? -1 : 1;
    }
    const auto square = [](int16_t v) { return static_cast<uint32_t>(int32_t{v} * int32_t{v}); };
    const uint16_t u_len = sector_root(square(ux) + square(uy)), v_len = sector_root(square(vx) + square(vy));
    // Needs |y| <= rho, or the unsigned subtraction would wrap. At y = rho the root of 0 is 1, so
    // an arc's tip lies one column beside the centre.
    const auto arc_x = [&](int16_t rho, int16_t y) {
      const uint32_t rho2 = static_cast<uint32_t>(static_cast<uint16_t>(rho)) * static_cast<uint16_t>(rho);
      return w16(side * sector_root(rho2 - square(y)));
    };
    struct P {
      int16_t x, y;
    };
    // The point at distance rho along a direction: for (3,4) of length 5 and rho 10, y is 8 and x
    // is the root of 36, 6.
    const auto edge = [&](int16_t dir_y, uint16_t len, int16_t rho) {
      const int16_t y = scaled(dir_y, rho, len);
      return P{arc_x(rho, y), y};
    };
    const P u_in = edge(uy, u_len, inner), u_out = edge(uy, u_len, outer);
    const P v_in = edge(vy, v_len, inner), v_out = edge(vy, v_len, outer);
    reset_spans();
    const auto rec = [&](int x, int y) { record(w16(cx + x), w16(cy + y)); };
    const auto straight = [&](P a, P b) {
      if (std::abs(b.x - a.x) <= std::abs(b.y - a.y)) {
        if (a.y > b.y) std::swap(a, b);
        // The divisor is at least 1, so an edge of a single point doesn't divide by zero. Division
        // truncates towards 0, so halves round to the higher column: a step of 1/2 gives 1, one of
        // -1/2 gives 0. The swap above fixes the direction the rounding sees.
        const int32_t dx = b.x - a.x, dy = std::max(b.y - a.y, 1);
        for (int y = a.y; y <= b.y; ++y) rec(a.x + ((y - a.y) * dx + dy / 2) / dy, y);
      } else {
        if (a.x > b.x) std::swap(a, b);
        const int32_t dx = b.x - a.x, dy = b.y - a.y;
        for (int x = a.x; x <= b.x; ++x) rec(x, a.y + ((x - a.x) * dy + dx / 2) / dx);
      }
    };
    const auto arc = [&](int16_t rho, P a, P b) {
      // One column per row is enough, even where the arc runs flat, because the row fill covers
      // what lies between the extremes.
      for (int y = std::min(a.y, b.y); y <= std::max(a.y, b.y); ++y) rec(arc_x(rho, w16(y)), y);
    };
    straight(u_in, u_out);
    straight(v_in, v_out);
    arc(inner, u_in, v_in);
    arc(outer, u_out, v_out);
    const std::vector<SpanEntry>& rows = *span_buffer;
    for (size_t i = 0; i < rows.size(); ++i) {
      // An untouched row has min = xmax + 2 and is skipped here. Other rows go to line()
      // unclipped, and each one moves the current position to its right end.
      if (rows[i].min > xmax || rows[i].max < xmin) continue;
      const int16_t y = w16(ymin + static_cast<int>(i));
      line(rows[i].min, y, rows[i].max, y);
    }
  }

  void circle(int16_t cx, int16_t cy, int16_t rx, int16_t ry, uint16_t fill) {
    // Clearing happens here and not in draw_circle(), which also runs in the middle of a thick
    // line and must add to its calls.
    begin();
    draw_circle(cx, cy, rx, ry, fill);
  }
  void circle_rel(int16_t dx, int16_t dy, int16_t rx, int16_t ry, uint16_t fill) {
    circle(w16(cp_x + dx), w16(cp_y + dy), rx, ry, fill);
  }

  void thick_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t width, uint16_t mode) {
    begin();
    draw_thick_line(x1, y1, x2, y2, width, mode);
  }
  void thick_line_rel(int16_t dx, int16_t dy, int16_t width, uint16_t mode) {
    thick_line(cp_x, cp_y, w16(cp_x + dx), w16(cp_y + dy), width, mode);
  }

  void dot_grid_offset(uint16_t spacing, int16_t offset_x, int16_t offset_y) {
    begin();
    const int16_t width = w16(xmax - xmin - offset_x);
    if (width < 0) return;
    // A window of 0..100 with spacing 10 gives 100 / 10 + 1 = 11 columns. The spacing must not be
    // 0.
    const auto nx = static_cast<uint16_t>(static_cast<uint16_t>(width) / spacing + 1);
    const int16_t height = w16(ymax - ymin - offset_y);
    if (height < 0) return;
    const auto ny = static_cast<uint16_t>(static_cast<uint16_t>(height) / spacing + 1);
    // The truncated step is what accumulates: spacing 10 at scale 3 steps by 3, so the eleventh
    // dot is at 30, not 33. A spacing below the scale gives step 0, and the coinciding dots are
    // still recorded one by one.
    const auto step = static_cast<uint16_t>(spacing / scale);
    const int16_t column = w16(origin_x + static_cast<uint16_t>(offset_x) / scale);
    const int16_t row = w16(origin_y + static_cast<uint16_t>(offset_y) / scale);
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) calls.push_back({ShapeCall::kDevicePixel, w16(column + i * step), w16(row + j * step), 0, 0});
  }
  void dot_grid(uint16_t spacing) { dot_grid_offset(spacing, 0, 0); }

  void point_list(int16_t count, const std::vector<ListPair>& pairs) {
    begin();
    const int16_t saved_x = cp_x, saved_y = cp_y;
    // The first pair is absolute and becomes the position that all later pairs are offsets from;
    // they don't chain, since plot() doesn't move it. It is plotted even for a count of 0 or less,
    // so the list must not be empty.
    cp_x = pairs[0].x, cp_y = pairs[0].y;
    plot(0, 0);
    for (int k = 2; k <= count && k <= static_cast<int>(pairs.size()); ++k) {
      const ListPair p = pairs[k - 1];
      // A (0,0) pair ends the list early.
      if (p.x == 0 && p.y == 0) break;
      plot(p.x, p.y);
    }
    cp_x = saved_x, cp_y = saved_y;
  }

 private:
  void begin() {
    calls.clear();
    span_buffer.reset();
  }

  // The primitives, with what they do to the current position.
  void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    calls.push_back({ShapeCall::kLine, x1, y1, x2, y2});
    cp_x = x2, cp_y = y2;
  }
  void fill_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    calls.push_back({ShapeCall::kFillRect, x1, y1, x2, y2});
  }
  void plot(int16_t dx, int16_t dy) { calls.push_back({ShapeCall::kPlotOffset, cp_x, cp_y, dx, dy}); }

  void reset_spans() {
    const int16_t rows = row_limit();
    // The marker lies outside the window on both sides, so the first point inside sets both ends:
    // in 0..100, (102,-2) becomes (40,40) for column 40. A point right of the window leaves min at
    // 102, so alone it makes no visible row.
    span_buffer.emplace(rows < 0 ? 0 : rows + 1, SpanEntry{w16(xmax + 2), w16(xmin - 2)});
    touched.assign(span_buffer->size(), false);
  }
  void record(int16_t x, int16_t y) {
    std::vector<SpanEntry>& rows = *span_buffer;
    // Rows outside the buffer are dropped, but columns are kept as they are; callers deal with
    // those.
    if (rows.empty() || y < ymin || y > w16(ymin + static_cast<int>(rows.size()) - 1)) return;
    const auto i = static_cast<uint16_t>(y - ymin);
    touched[i] = true;
    SpanEntry& e = rows[i];
    if (x < e.min) e.min = x;
    if (x > e.max) e.max = x;
  }

  void draw_circle(int16_t cx, int16_t cy, int16_t rx, int16_t ry, uint16_t fill) {
    // Set before the tests, so a circle that is off the window or has a zero radius still moves
    // the current position.
    cp_x = cx, cp_y = cy;
    if (w16(cx - rx) > xmax || w16(cx + rx) < xmin || w16(cy - ry) > ymax || w16(cy + ry) < ymin) return;
    enum { kCircular, kWide, kTall } kind = kCircular;
    if (rx != ry) kind = static_cast<uint16_t>(rx) > static_cast<uint16_t>(ry) ? kWide : kTall;
    const int16_t big = kind == kTall ? ry : rx, small = kind == kTall ? rx : ry;
    if (rx == 0 || ry == 0) return;
    // An oval is a circle of the smaller radius pulled apart by d each way along the longer axis:
    // radii 5 and 2 give two half circles of radius 2, centred 3 either side.
    const int16_t d = w16(big - small);
    // State of a midpoint walk over one octant, dv being the decision value. Radius 3 visits
    // (0,3), (1,3) and (2,2).
    int16_t x = 0, y = small, a = 1, dv = w16(1 - small), b = w16(1 - 2 * small);
    // One midpoint step; `on_diagonal_step` runs in a D ≥ 0 step before y and x move.
    const auto step = [&](auto on_diagonal_step) {
      a = w16(a + 2);
      if (dv < 0) {
        b = w16(b + 2);
        dv = w16(dv + a);
      } else {
        on_diagonal_step();
        b = w16(b + 4);
        dv = w16(dv + b);
        y = w16(y - 1);
      }
      x = w16(x + 1);
    };
    // Only the low byte counts, so 0x100 draws an outline.
    if ((fill & 0xFF) != 0) {
      if (kind == kWide) return draw_thick_line(w16(cx - d), cy, w16(cx + d), cy, w16(2 * small + 1), 2);
      if (kind == kTall) return draw_thick_line(cx, w16(cy - d), cx, w16(cy + d), w16(2 * small + 1), 2);
      // Filled rows are logical lines, so the walk's steps are multiplied by the scale: radius 25
      // at scale 2 reaches 50 units.
      const auto times = [&](int16_t v) { return scale == 1 ? v : w16(static_cast<uint16_t>(scale * static_cast<uint16_t>(v))); };
      const auto rows_pair = [&](int16_t half, int16_t row) {
        // At row 0 both lines coincide and both are kept, since in an exclusive mode the second
        // undoes the first.
        line(w16(cx - half), w16(cy + row), w16(cx + half), w16(cy + row));
        line(w16(cx - half), w16(cy - row), w16(cx + half), w16(cy - row));
      };
      do {
        rows_pair(times(y), times(x));
        // The rows at ±y are drawn just before y shrinks, when x is at its widest for them, so
        // each such pair appears once.
        step([&] { rows_pair(times(x), times(y)); });
      } while (x < y);
      if (x == y) rows_pair(times(y), times(x));
      return;
    }
    if (kind == kWide) {
      line(w16(cx - d), w16(cy + small), w16(cx + d), w16(cy + small));
      line(w16(cx - d), w16(cy - small), w16(cx + d), w16(cy - small));
    } else if (kind == kTall) {
      line(w16(cx + small), w16(cy - d), w16(cx + small), w16(cy + d));
      line(w16(cx - small), w16(cy - d), w16(cx - small), w16(cy + d));
    }
    // The straight sides moved the current position, and plot() stores it as the base of every
    // offset.
    cp_x = cx, cp_y = cy;
    const int16_t dx = kind == kWide ? d : 0, dy = kind == kTall ? d : 0;
    // An offset written +v becomes v + d, one written −v becomes −v − d.
    const auto plus = [](int16_t v, int16_t e) { return w16(v + e); };
    const auto minus = [](int16_t v, int16_t e) { return w16(-v - e); };
    const auto eight = [&] {
      plot(plus(x, dx), plus(y, dy));
      plot(plus(y, dx), plus(x, dy));
      plot(plus(y, dx), minus(x, dy));
      plot(minus(y, dx), minus(x, dy));
      plot(minus(y, dx), plus(x, dy));
      plot(plus(x, dx), minus(y, dy));
      plot(minus(x, dx), minus(y, dy));
      plot(minus(x, dx), plus(y, dy));
    };
    do {
      eight();
      step([] {});
    } while (x < y);
    if (x == y) eight();
  }

  void draw_thick_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t width, uint16_t mode) {
    const int16_t rows = row_limit();
    // An even width grows by one, so the band has h rows on each side of the centre line: width 4
    // gives w = 5, h = 2.
    const int16_t w = w16(width | 1), h = w16(w >> 1);
    const int16_t dx = w16(x2 - x1), dy = w16(y2 - y1);
    struct P {
      int16_t x, y;
    };
    P p1, p2, p3, p4;
    enum { kAxis, kDiagonal, kGeneral } kind = kAxis;
    int16_t ox = 0, oy = 0;
    // Also takes a line of zero length, which becomes one column w rows high. In all cases p1 and
    // p2 lie at the start, p3 and p4 at the end, with p1-p3 and p2-p4 the long sides.
    if (dy == 0) {
      p1 = {x1, w16(y1 + h)}, p2 = {x1, w16(y1 - h)}, p3 = {x2, w16(y1 + h)}, p4 = {x2, w16(y1 - h)};
    } else if (dx == 0) {
      p1 = {w16(x1 - h), y1}, p2 = {w16(x1 + h), y1}, p3 = {w16(x1 - h), y2}, p4 = {w16(x1 + h), y2};
    } else {
      const int adx = std::abs(int{dx}), ady = std::abs(int{dy});
      if (adx == ady) {
        kind = kDiagonal;
        // Width times 0.7071, rounded, then halved downwards: width 5 gives 4 and k = 2, width 7
        // gives 5 and again k = 2.
        const auto q = static_cast<uint16_t>((static_cast<uint32_t>(static_cast<uint16_t>(w)) * 7071 + 5000) / 10000);
        const int16_t k = w16(static_cast<int16_t>(q) >> 1);
        ox = dy > 0 ? k : w16(-k);
        oy = dx < 0 ? k : w16(-k);
      } else {
        kind = kGeneral;
        const auto a = static_cast<uint32_t>(std::min(adx, ady)), b = static_cast<uint32_t>(std::max(adx, ady));
        // The driver's own band root: its worked values hold it (BandRoot, shapes_test.cpp).
        const uint16_t len = planar16::band_root(a * a + b * b, static_cast<uint16_t>(b));
        // Rounds first and halves after. For (10,4), width 5 and a length of 11, 20 / 11 rounds to
        // 2 and 50 / 11 to 5, so the corners lie 1 across and 2 down from the ends.
        const auto rounded = [&](uint32_t n) {
          auto q = static_cast<uint16_t>(n / len);
          if (2 * (n % len) >= len) ++q;
          return w16(static_cast<int16_t>(q) >> 1);
        };
        const int16_t mx = rounded(static_cast<uint32_t>(static_cast<uint16_t>(w)) * static_cast<uint32_t>(ady));
        const int16_t my = rounded(static_cast<uint32_t>(static_cast<uint16_t>(w)) * static_cast<uint32_t>(adx));
        ox = dy >= 0 ? mx : w16(-mx);
        oy = dx < 0 ? my : w16(-my);
      }
      p1 = {w16(x1 + ox), w16(y1 + oy)}, p2 = {w16(x1 - ox), w16(y1 - oy)};
      p3 = {w16(x2 + ox), w16(y2 + oy)}, p4 = {w16(x2 - ox), w16(y2 - oy)};
      const int16_t lo_x = std::min({p1.x, p2.x, p3.x, p4.x}), hi_x = std::max({p1.x, p2.x, p3.x, p4.x});
      const int16_t lo_y = std::min({p1.y, p2.y, p3.y, p4.y}), hi_y = std::max({p1.y, p2.y, p3.y, p4.y});
      // A slanted band off the window skips its round ends too, but still leaves the current
      // position at its end.
      if (lo_x > xmax || hi_x < xmin || lo_y > w16(ymin + rows) || hi_y < ymin) {
        cp_x = x2, cp_y = y2;
        return;
      }
    }
    const uint8_t low = mode & 0xFF;
    if (low == 0) {
      line(p1.x, p1.y, p2.x, p2.y);
      line(p1.x, p1.y, p3.x, p3.y);
      line(p4.x, p4.y, p2.x, p2.y);
      line(p4.x, p4.y, p3.x, p3.y);
      cp_x = x2, cp_y = y2;
      return;
    }
    if (kind == kAxis) {
      fill_rect(std::min(p1.x, p4.x), std::min(p1.y, p4.y), std::max(p1.x, p4.x), std::max(p1.y, p4.y));
    } else if (kind == kDiagonal) {
      // Steps each offset one towards 0; both have the same size, so they arrive together.
      const auto sign_back = [](int16_t v) { return w16(v > 0 ? -1 : (v < 0 ? 1 : 0)); };
      const int16_t sx = sign_back(ox), sy = sign_back(oy);
      do {
        // Neighbouring 45° lines leave a chequered gap. The lines shifted by sx and sy fill it,
        // starting one row nearer and ending one column nearer the centre.
        line(w16(x1 - ox), w16(y1 - oy - sy), w16(x2 - ox - sx), w16(y2 - oy));
        line(w16(x1 - ox), w16(y1 - oy), w16(x2 - ox), w16(y2 - oy));
        line(w16(x1 + ox + sx), w16(y1 + oy), w16(x2 + ox), w16(y2 + oy + sy));
        line(w16(x1 + ox), w16(y1 + oy), w16(x2 + ox), w16(y2 + oy));
        ox = w16(ox + sx), oy = w16(oy + sy);
      } while (oy != 0);
      // With k = 0 the loop has drawn this line four times, which cancels in an exclusive mode;
      // the fifth makes it show.
      line(x1, y1, x2, y2);
    } else {
      reset_spans();
      side(p1, p3);
      side(p1, p2);
      side(p2, p4);
      side(p3, p4);
      const std::vector<SpanEntry>& entries = *span_buffer;
      const int16_t shift = w16(origin_x - xmin);
      for (size_t i = 0; i < entries.size(); ++i) {
        // A row that received no point is passed over. Its marker lies beyond the
        // window on both sides, so its minimum exceeds its maximum, except in a window
        // stored crossed by 4 columns or more: there the marker alone is no span.
        if (!touched[i]) continue;
        int16_t left = w16(entries[i].min + shift), right = w16(entries[i].max + shift);
        // Must precede the clamping, which would turn a span wholly off the screen into a crossed
        // one, such as 1030 to 1023.
        if (left > 1023 || right < 0) continue;
        left = std::max<int16_t>(left, 0), right = std::min<int16_t>(right, 1023);
        calls.push_back({ShapeCall::kDeviceSpan, left, w16(origin_y + static_cast<int>(i)), right, 0});
      }
    }
    const auto r = static_cast<uint16_t>(static_cast<uint16_t>(w) >> 1);
    // Round ends need a radius of at least 2, so bands narrower than 4 stay square. The circles
    // move the current position, hence the reset below.
    if (low == 2 && r >= 2) {
      draw_circle(x2, y2, static_cast<int16_t>(r), static_cast<int16_t>(r), 1);
      draw_circle(x1, y1, static_cast<int16_t>(r), static_cast<int16_t>(r), 1);
    }
    cp_x = x2, cp_y = y2;
  }

  // The Bresenham walk of one side of the band, every pixel into the SpanBuffer.
  template <class P>
  void side(P a, P b) {
    // Ends are swapped so the longer axis always ascends, and an error of exactly 0 doesn't step.
    // From (0,0) to (5,2) the rows are 0, 0, 1, 1, 2, 2.
    const int adx = std::abs(b.x - a.x), ady = std::abs(b.y - a.y);
    if (adx == ady) {
      if (a.y > b.y) std::swap(a, b);
      const int x_step = b.x - a.x == b.y - a.y ? 1 : -1;
      for (int x = a.x, y = a.y; y <= b.y; x += x_step, ++y) record(w16(x), w16(y));
    } else if (adx > ady) {
      if (a.x > b.x) std::swap(a, b);
      const int s = a.y > b.y ? -1 : 1;
      int e = 2 * ady - adx, y = a.y;
      record(a.x, a.y);
      for (int x = a.x + 1; x <= b.x; ++x) {
        if (e > 0) {
          y += s;
          e += 2 * ady - 2 * adx;
        } else {
          e += 2 * ady;
        }
        record(w16(x), w16(y));
      }
    } else {
      if (a.y > b.y) std::swap(a, b);
      const int s = a.x > b.x ? -1 : 1;
      int e = 2 * adx - ady, x = a.x;
      record(a.x, a.y);
      for (int y = a.y + 1; y <= b.y; ++y) {
        if (e > 0) {
          x += s;
          e += 2 * adx - 2 * ady;
        } else {
          e += 2 * adx;
        }
        record(w16(x), w16(y));
      }
    }
  }
};

}  // namespace planar16::test
