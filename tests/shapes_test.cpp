// Sectors, circles and ovals, thick lines, dot grids and point lists as a host draws
// them: the figures worked out by hand, the limits the driver chose, and random calls
// against the per-pixel reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "lines_support.hpp"
#include "screen_support.hpp"
#include "planar16/driver.hpp"
#include "planar16/video/frame_buffer.hpp"
#include "planar16/shapes/disjoint_diagonals.hpp"
#include "planar16/shapes/midpoint.hpp"
#include "planar16/shapes/shapes.hpp"
#include "planar16/shapes/span_buffer.hpp"
#include "shapes_support.hpp"

namespace planar16 {
namespace {

using test::box;
using test::joined;
using test::Pixel;
using test::Pixels;

// A host in graphics mode whose clip window is the screen shifted by 100: logical
// (x, y) is device (x + 100, y + 100), so figures round the logical origin show whole.
struct Shapes : test::HostScreen {
  Shapes() { call("set_clip", {-100, -100, 923, 667}); }

  // Lit pixels in logical coordinates of that window.
  Pixels lit_logical() {
    Pixels p = lit();
    for (Pixel& q : p) q.x -= 100, q.y -= 100;
    return p;
  }

  // SpanBuffer entry i as the host reads it from the ScratchBuffer.
  std::pair<int, int> span_entry(int i) {
    const FarAddress scratch = h.driver().graphics.scratch_start;
    const auto word = [&](int at) { return static_cast<int16_t>(h.read16(scratch.plus(static_cast<uint16_t>(at)))); };
    return {word(4 * i), word(4 * i + 2)};
  }

  std::vector<uint8_t> scratch_bytes() {
    std::vector<uint8_t> bytes(16384);
    h.pc().memory().copy_out(h.driver().graphics.scratch_start, bytes);
    return bytes;
  }

  // Places the words as a PointList and calls point_list.
  void point_list(int count, const std::vector<int>& words) {
    h.begin_call();
    std::vector<uint8_t> bytes;
    for (int v : words) bytes.push_back(static_cast<uint8_t>(v)), bytes.push_back(static_cast<uint8_t>(v >> 8));
    const FarAddress list = h.place(bytes);
    call("point_list", {count, list.segment, list.offset});
  }

  void clear_screen() { call("clear_rect", {-100, -100, 923, 667}); }
};

// Logical rows as [x1, x2] spans.
struct Row {
  int y, x1, x2;
};
Pixels rows_of(std::initializer_list<Row> rows) {
  Pixels p;
  for (const Row& r : rows)
    for (int x = r.x1; x <= r.x2; ++x) p.push_back({x, r.y});
  return test::sorted(p);
}

Pixels mirrored(Pixels p, int about_x) {
  for (Pixel& q : p) q.x = 2 * about_x - q.x;
  return test::sorted(p);
}

// --- Roots ------------------------------------------------------------------------

// The sector root is the largest g ≥ 1 with g × (g − 1) ≤ n over its whole domain:
// around every k² + k, where the answer steps, and on a spread of other values.
TEST(SectorRoot, IsTheNearestIntegerOverItsDomain) {
  const auto expected = [](uint64_t n) {
    uint64_t g = 1;
    while ((g + 1) * g <= n) g *= 2;
    for (uint64_t step = g; step > 0; step /= 2)
      if ((g + step) * (g + step - 1) <= n) g += step;
    while (g * (g - 1) > n) --g;
    return std::max<uint64_t>(g, 1);
  };
  for (uint64_t k = 0; k <= 32767; ++k) {
    for (const uint64_t n : {k * k + k - (k > 0 ? 1 : 0), k * k + k, k * k + k + 1, k * k}) {
      if (n > 32767ull * 32767ull) continue;
      ASSERT_EQ(sector_root(static_cast<uint32_t>(n)), expected(n)) << n;
    }
  }
  std::mt19937 rng(5);
  for (int i = 0; i < 200000; ++i) {
    const uint32_t n = std::uniform_int_distribution<uint32_t>(0, 32767u * 32767u)(rng);
    ASSERT_EQ(sector_root(n), expected(n)) << n;
  }
  EXPECT_EQ(sector_root(0), 1);
}

TEST(BandRoot, StopsAtTheEighthStepAndWhereTheGuessHolds) {
  EXPECT_EQ(band_root(116, 10), 11);  // (0, 0)–(10, 4): 10, 11, 11
  EXPECT_EQ(band_root(45, 6), 6);     // alternates 7, 6, 7, … and stops after eight
  EXPECT_EQ(band_root(13, 3), 3);     // holds at once, though 4 is nearer
  EXPECT_EQ(band_root(0, 0), 1);
  // Long bands near 45°, where guess and quotient sum past 65535 (a 16-bit sum would
  // give 3007 and 22784).
  EXPECT_EQ(band_root(21850u * 21850u + 21853u * 21853u, 21853), 30902);
  EXPECT_EQ(band_root(32766u * 32766u + 32767u * 32767u, 32767), 46339);
}

TEST(ScaledCoordinate, RoundsHalfUpWithTheSignOfA) {
  struct Case {
    int16_t a, b, c, expected;
  };
  for (const Case& c : {Case{10, 5, 10, 5}, Case{-10, 5, 10, -5}, Case{1, 5, 2, 3}, Case{-1, 5, 2, -3},
                        Case{3, 7, 10, 2}, Case{0, 9, 1, 0}, Case{32767, 32767, 32767, 32767}}) {
    EXPECT_EQ(scaled_coordinate(c.a, c.b, c.c), c.expected) << c.a << " " << c.b << " " << c.c;
  }
}

// --- The SpanBuffer and sectors ---------------------------------------------------

TEST(SpanBufferRows, LimitIsTheWindowOrTheScreenWhicheverEndsFirst) {
  struct Case {
    int16_t ymin, ymax, origin_y, limit;
  };
  for (const Case& c : {Case{100, 400, 50, 300}, Case{0, 767, 700, 67}, Case{0, 767, 0, 767}, Case{5, 4, 0, -1},
                        Case{0, 767, 768, -1}, Case{-30000, 30000, 0, -5536}, Case{0, 20000, -10000, 4095}}) {
    DrawingState s;
    s.clip_ymin = c.ymin, s.clip_ymax = c.ymax, s.origin_y = c.origin_y;
    EXPECT_EQ(std::min<int>(SpanBuffer::row_limit(s), 4095), c.limit) << c.ymin << ".." << c.ymax << " at " << c.origin_y;
    EXPECT_LE(SpanBuffer::row_limit(s), 4095);
  }
}

// The example of a quarter ring: rows 0..9, and the buffer holds each row's extent.
TEST_F(Shapes, QuarterRingRowsAndItsSpanBuffer) {
  call("set_clip", {0, 0, 1023, 767});
  call("fill_sector", {0, 0, 10, 0, 0, 10, 5, 5});
  const std::array<Row, 10> rows = {{{0, 5, 9}, {1, 5, 9}, {2, 5, 9}, {3, 4, 9}, {4, 3, 8},
                                      {5, 1, 8}, {6, 1, 7}, {7, 1, 6}, {8, 1, 4}, {9, 1, 1}}};
  Pixels expected;
  for (const Row& r : rows) {
    for (int x = r.x1; x <= r.x2; ++x) expected.push_back({x, r.y});
    EXPECT_EQ(span_entry(r.y), (std::pair<int, int>{r.x1, r.x2})) << r.y;
  }
  EXPECT_EQ(lit(), test::sorted(expected));
  EXPECT_EQ(span_entry(10), (std::pair<int, int>{1025, -2}));  // untouched: beyond the window
  EXPECT_EQ(span_entry(767), (std::pair<int, int>{1025, -2}));
  EXPECT_EQ(cp(), (Pixel{1, 9}));  // the right end of the last row drawn
}

TEST_F(Shapes, HalfRingsRightAndLeftAreMirrorImages) {
  call("fill_sector", {100, 100, 100, 90, 100, 110, 20, 9});
  const Pixels right = lit_logical();
  ASSERT_FALSE(right.empty());
  for (const Pixel& p : right) ASSERT_TRUE(p.x >= 100 && p.y >= 72 && p.y <= 128) << p;
  EXPECT_EQ(right.front(), (Pixel{101, 72}));  // the top row is x = ±1 from the root of 0
  clear_screen();
  call("fill_sector", {100, 100, 100, 110, 100, 90, 20, 9});
  EXPECT_EQ(lit_logical(), mirrored(right, 100));
}

TEST_F(Shapes, SectorsThatDrawNothingLeaveTheBufferAndPosition) {
  call("move_to", {7, 8});
  const std::vector<uint8_t> before = scratch_bytes();
  for (const std::vector<int>& args : std::vector<std::vector<int>>{
           {0, 0, 10, -10, -10, 10, 5, 5},     // opposite sides of the centre's column
           {0, 0, 10, 0, 0, 10, 0, 5},         // inner radius 0
           {0, 0, 10, 0, 0, 10, -3, 5},        // negative inner radius
           {0, 0, 10, 0, 0, 10, 5, -9},        // R = −5
           {2000, 0, 2010, 0, 2000, 10, 5, 5}, // beyond the window's right edge
           {0, 0, 10, 0, 0, 10, 30000, 5001},  // outer radius past 32767
           {-20000, 0, 20000, 0, -20000, 10, 5, 5},  // a direction longer than 32767
       }) {
    call("fill_sector", args);
  }
  EXPECT_TRUE(lit().empty());
  EXPECT_EQ(scratch_bytes(), before);
  EXPECT_EQ(cp(), (Pixel{7, 8}));
}

// Width 4 is used as 5, and a direction point on the centre points along the
// horizontal axis toward the side the other direction chooses (below the other point:
// the right; above it, as (0, 0) lies above (0, −10) in y, the left).
TEST_F(Shapes, SectorsThatDrawTheSame) {
  struct Case {
    std::vector<int> args, same_as;
  };
  for (const Case& c : {Case{{0, 0, 10, 0, 0, 10, 5, 4}, {0, 0, 10, 0, 0, 10, 5, 5}},
                        Case{{0, 0, 0, 0, 0, 10, 5, 5}, {0, 0, 10, 0, 0, 10, 5, 5}},
                        Case{{0, 0, 0, 0, 0, -10, 5, 5}, {0, 0, -10, 0, 0, -10, 5, 5}}}) {
    clear_screen();
    call("fill_sector", c.same_as);
    const Pixels expected = lit();
    ASSERT_FALSE(expected.empty());
    clear_screen();
    call("fill_sector", c.args);
    EXPECT_EQ(lit(), expected) << c.args[2] << "," << c.args[3] << " width " << c.args[7];
  }
}

// R = 5: the arc's rows 0..5, one or two pixels each; the straight edges are the points
// (5, 0) and (1, 5).
TEST_F(Shapes, SectorOfWidthOneIsAnArc) {
  call("fill_sector", {0, 0, 10, 0, 0, 10, 5, 1});
  EXPECT_EQ(lit_logical(), rows_of({{0, 5, 5}, {1, 5, 5}, {2, 5, 5}, {3, 4, 4}, {4, 3, 3}, {5, 1, 1}}));
}

// Rows past the screen's last row are not filled: with the origin at row 700 only
// logical rows 0..67 are.
TEST_F(Shapes, SectorRowsStopAtTheLastScreenRow) {
  call("set_clip", {0, 0, 1023, 767});
  call("set_origin", {0, 700});
  call("fill_sector", {300, 0, 300, -10, 300, 10, 100, 101});
  const Pixels drawn = lit();
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.back().y, 767);
  EXPECT_EQ(span_entry(67).first, 300 + sector_root(100 * 100 - 67 * 67));  // the inner arc
  EXPECT_TRUE(test::offscreen_untouched(h.pc().adapter()));
}

// A window at the right end of the 16-bit range: the empty marker stops at 32767
// instead of wrapping, so the ring's left edge stays where the ring puts it.
TEST_F(Shapes, SectorAtTheWordsEdgeKeepsItsLeftEdge) {
  call("set_clip", {32000, 0, 32767, 767});
  call("set_origin", {0, 0});
  call("fill_sector", {32100, 300, 32100, 290, 32100, 310, 50, 11});
  const Pixels drawn = lit();
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(std::min_element(drawn.begin(), drawn.end())->x, 101);  // logical 32101
  EXPECT_EQ(span_entry(0), (std::pair<int, int>{32767, 31998}));
}

TEST_F(Shapes, WithoutAScratchBufferSectorsAndGeneralBandsDrawNothing) {
  call("release_buffers");
  call("fill_sector", {0, 0, 10, 0, 0, 10, 5, 5});
  call("thick_line", {0, 0, 100, 30, 9, 2});
  EXPECT_TRUE(lit().empty());
  EXPECT_EQ(cp(), (Pixel{100, 30}));
  call("thick_line", {0, 0, 100, 30, 9, 0});  // the outline needs no buffer
  EXPECT_FALSE(lit().empty());
}

// --- Circles and ovals ------------------------------------------------------------

TEST_F(Shapes, SmallCirclesAndOvalsPixelByPixel) {
  struct Case {
    std::vector<int> args;
    Pixels expected;
    Pixel end;
  };
  const std::vector<Case> cases = {
      {{0, 0, 1, 1, 0}, {{0, -1}, {-1, 0}, {1, 0}, {0, 1}}, {0, 0}},
      {{0, 0, 3, 3, 0},
       joined({rows_of({{-3, -1, 1}, {3, -1, 1}}), {{-2, -2}, {2, -2}, {-2, 2}, {2, 2}},
               {{-3, -1}, {3, -1}, {-3, 0}, {3, 0}, {-3, 1}, {3, 1}}}),
       {0, 0}},
      {{0, 0, 1, 1, 1}, rows_of({{-1, 0, 0}, {0, -1, 1}, {1, 0, 0}}), {0, -1}},
      {{0, 0, 2, 2, 1}, rows_of({{-2, -1, 1}, {-1, -2, 2}, {0, -2, 2}, {1, -2, 2}, {2, -1, 1}}), {1, -2}},
      // Radius 3 ends with x = y = 2: rows ±2 come last.
      {{0, 0, 3, 3, 1}, rows_of({{-3, -1, 1}, {-2, -2, 2}, {-1, -3, 3}, {0, -3, 3}, {1, -3, 3}, {2, -2, 2}, {3, -1, 1}}),
       {2, -2}},
      // Sides from −3 to 3 on rows ±2, half-circles of radius 2 round x = ±3.
      {{0, 0, 5, 2, 0},
       joined({rows_of({{-2, -4, 4}, {2, -4, 4}}), {{-5, -1}, {-5, 0}, {-5, 1}, {5, -1}, {5, 0}, {5, 1}}}),
       {0, 0}},
      // Small radius 1: the band's rectangle only, no round ends.
      {{0, 0, 4, 1, 1}, box(-3, -1, 3, 1), {3, 0}},
      {{0, 0, 1, 4, 1}, box(-1, -3, 1, 3), {0, 3}},
      {{50, 60, 0, 5, 1}, {}, {50, 60}},
      {{50, 60, 5, 0, 0}, {}, {50, 60}},
      {{2000, 60, 5, 5, 1}, {}, {2000, 60}},  // beyond the window
      {{0, 0, 40000, 5, 0}, {}, {0, 0}},      // a radius above 32767
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "circle " << c.args[0] << " " << c.args[1] << " " << c.args[2] << " "
                                    << c.args[3] << " " << c.args[4]);
    clear_screen();
    call("move_to", {9, 9});
    call("circle", c.args);
    EXPECT_EQ(lit_logical(), test::sorted(c.expected));
    EXPECT_EQ(cp(), c.end);
  }
}

TEST_F(Shapes, CircleRelIsCentredOnTheCurrentPositionPlusItsOffset) {
  call("circle", {30, 40, 12, 7, 0});
  const Pixels absolute = lit();
  clear_screen();
  call("move_to", {30, 40});
  call("circle_rel", {0, 0, 12, 7, 0});
  EXPECT_EQ(lit(), absolute);
  EXPECT_EQ(cp(), (Pixel{30, 40}));
  clear_screen();
  call("move_to", {20, 50});
  call("circle_rel", {10, -10, 12, 7, 0});
  EXPECT_EQ(lit(), absolute);
}

// At a scale divisor the filled disc's radius counts device pixels.
TEST_F(Shapes, FilledCircleRadiusIsInDevicePixelsAtEveryScale) {
  call("set_clip", {0, 0, 3069, 2303});
  call("set_scale", {3});
  call("circle", {1500, 1200, 2, 2, 1});
  const Pixels at_three = lit();
  clear_screen();
  call("set_scale", {1});
  call("set_clip", {0, 0, 1023, 767});
  call("circle", {500, 400, 2, 2, 1});
  EXPECT_EQ(at_three, lit());
}

// A radius past those a 16-bit decision value holds: the bottom of a circle of radius
// 16600 still crosses the screen on the circle, through (500, 700).
TEST_F(Shapes, LargeCircleOutlineStaysOnTheCircle) {
  call("set_clip", {0, 0, 1023, 767});
  call("circle", {500, -15900, 16600, 16600, 0});
  const Pixels drawn = lit();
  EXPECT_TRUE(std::binary_search(drawn.begin(), drawn.end(), Pixel{500, 700}, [](Pixel a, Pixel b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  }));
  EXPECT_GE(drawn.size(), 1024u);
  for (const Pixel& p : drawn) ASSERT_NEAR(std::hypot(p.x - 500.0, p.y + 15900.0), 16600.0, 0.75) << p;
}

// --- Thick lines ------------------------------------------------------------------

TEST_F(Shapes, DiagonalOffsetIsSevenTenthsOfTheWidthHalved) {
  const std::array<int, 8> k = {0, 1, 2, 2, 3, 4, 4, 5};  // w = 1, 3, …, 15
  for (int i = 0; i < 8; ++i) {
    const int w = 2 * i + 1;
    clear_screen();
    call("thick_line", {0, 0, 10, 10, w, 0});
    const Pixels drawn = lit_logical();
    // The outline's corners: P1 = (k, −k) is its top, P4 = (10 − k, 10 + k) its bottom.
    EXPECT_EQ(drawn.front().y, -k[i]) << w;
    EXPECT_EQ(drawn.back().y, 10 + k[i]) << w;
  }
}

TEST_F(Shapes, GeneralBandRowsOfTheWorkedExample) {
  call("thick_line", {0, 0, 10, 4, 5, 1});
  const Pixels expected = rows_of({{-2, 1, 2}, {-1, 1, 4}, {0, 0, 7}, {1, 0, 9}, {2, -1, 11},
                                   {3, 1, 11}, {4, 3, 10}, {5, 6, 10}, {6, 8, 9}});
  EXPECT_EQ(lit_logical(), expected);
  // Rows −2..6 are entries 98..106 of a window whose first row is −100.
  EXPECT_EQ(span_entry(98), (std::pair<int, int>{1, 2}));
  EXPECT_EQ(span_entry(102), (std::pair<int, int>{-1, 11}));
  EXPECT_EQ(span_entry(106), (std::pair<int, int>{8, 9}));
  EXPECT_EQ(span_entry(107), (std::pair<int, int>{925, -102}));
  EXPECT_EQ(cp(), (Pixel{10, 4}));
}

TEST_F(Shapes, BandsPixelByPixel) {
  struct Case {
    std::vector<int> args;  // x1 y1 x2 y2 width mode
    Pixels expected;
  };
  const Pixels disc2 = rows_of({{-2, -1, 1}, {-1, -2, 2}, {0, -2, 2}, {1, -2, 2}, {2, -1, 1}});
  const auto moved = [](Pixels p, int dx, int dy) {
    for (Pixel& q : p) q.x += dx, q.y += dy;
    return p;
  };
  const std::vector<Case> cases = {
      {{0, 0, 20, 0, 0, 1}, box(0, 0, 20, 0)},    // width 0 is 1
      {{0, 0, 20, 0, 1, 1}, box(0, 0, 20, 0)},
      {{0, 0, 20, 0, 4, 1}, box(0, -2, 20, 2)},   // width 4 is 5
      {{20, 0, 0, 0, 3, 1}, box(0, -1, 20, 1)},   // either direction
      {{5, 0, 5, 30, 3, 1}, box(4, 0, 6, 30)},
      {{5, 5, 5, 5, 5, 1}, box(5, 3, 5, 7)},      // zero length: a column
      {{0, 0, 20, 0, 3, 2}, box(0, -1, 20, 1)},   // round ends need w ≥ 5
      {{0, 0, 20, 0, 5, 2}, joined({box(0, -2, 20, 2), disc2, moved(disc2, 20, 0)})},
      {{0, 0, 20, 0, 5, 7}, box(0, -2, 20, 2)},   // any mode but 0 and 2: square ends
      {{0, 0, 20, 0, 5, 0x102}, joined({box(0, -2, 20, 2), disc2, moved(disc2, 20, 0)})},  // low byte 2
      {{0, 0, 20, 0, 5, 0}, joined({box(0, -2, 0, 2), box(20, -2, 20, 2), box(0, 2, 20, 2), box(0, -2, 20, -2)})},
      {{0, 0, 10, 10, 1, 1}, test::model_line(0, 0, 10, 10)},  // five times the centre line
      {{-20000, 0, 20000, 0, 5, 1}, {}},          // ends more than 32767 apart
      {{0, 0, 20, 0, 40000, 1}, {}},              // a width above 32767
      {{2000, 0, 2100, 30, 9, 2}, {}},            // beyond the window: no round ends either
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "thick_line " << c.args[0] << " " << c.args[1] << " " << c.args[2] << " "
                                    << c.args[3] << " " << c.args[4] << " " << c.args[5]);
    clear_screen();
    call("thick_line", c.args);
    EXPECT_EQ(lit_logical(), test::sorted(c.expected));
    EXPECT_EQ(cp(), (Pixel{static_cast<int16_t>(c.args[2]), static_cast<int16_t>(c.args[3])}));
  }
}

// The band's rows run from x −29000 to about 3000, 32000 units past a window that
// starts at −30000: each row's right end lies 33000 columns from the window's first,
// beyond a 16-bit word, and is still cut to the screen's last column.
TEST_F(Shapes, GeneralBandReachingFarPastTheWindowIsCutToTheScreen) {
  call("set_clip", {-30000, 0, -28977, 767});
  call("thick_line", {-29000, 100, 3000, 101, 99, 1});
  const Pixels drawn = lit();
  ASSERT_FALSE(drawn.empty());
  for (const Pixel& p : drawn) ASSERT_TRUE(p.x >= 1000 && p.y >= 50 && p.y <= 151) << p;
  EXPECT_EQ(drawn.size() % 24, 0u);  // whole rows 1000..1023
  EXPECT_GE(drawn.size(), 24u * 90u);
}

// The walk's state at a pass, without walking there, is the walked state at every pass
// up to the last one it claims, for every radius to 1500 and radii up to 32767 at random;
// the pass after that one no longer keeps y two ahead of x, and the first pass to come
// down to each y is the walk's.
TEST(Midpoint, AtAPassIsWhereTheWalkStands) {
  std::mt19937 rng(1207);
  std::vector<int32_t> radii;
  for (int32_t r = 1; r <= 1500; ++r) radii.push_back(r);
  for (int i = 0; i < 200; ++i) radii.push_back(std::uniform_int_distribution<int32_t>(1501, 32767)(rng));
  radii.push_back(32767);
  for (const int32_t r : radii) {
    const int32_t last = Midpoint::last_exact_pass(r);
    Midpoint walk(r);
    int32_t first_at_y = 0;
    for (;;) {
      if (walk.x <= last) {
        const Midpoint at = Midpoint::at(r, walk.x);
        ASSERT_EQ(std::tie(at.x, at.y, at.a, at.b, at.decision), std::tie(walk.x, walk.y, walk.a, walk.b, walk.decision))
            << "r " << r << " pass " << walk.x;
      }
      if (walk.x == last + 1) {
        EXPECT_LT(walk.y, walk.x + 2) << "r " << r;
      }
      ASSERT_EQ(Midpoint::first_pass_with_y_at_most(r, walk.y), first_at_y) << "r " << r << " y " << walk.y;
      if (walk.x >= walk.y) break;
      const int32_t y = walk.y;
      walk.step();
      if (walk.y != y) first_at_y = walk.x;
    }
  }
}

// Stretches of one slope, at most one on each 45° line of the screen, in runs of every
// shape (tops and bottoms that wander, jump and leave gaps): the rows drawn are the
// stretches' pixels, each written once, so under XOR a second drawing clears them.
TEST_F(Shapes, DisjointDiagonalsDrawTheirStretchesRowByRow) {
  call("xor_mode");
  Driver& d = h.driver();
  std::mt19937 rng(1791);
  const auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 120; ++round) {
    const bool rising = round % 2 == 0;
    const int wander = std::array{1, 2, 8, 800}[round / 2 % 4];
    DisjointDiagonals table(rising);
    Pixels expected;
    int top = uniform(0, 767), length = uniform(0, 767);
    for (int line = 0; line < DisjointDiagonals::kLines; ++line) {
      top += uniform(-wander, wander), length += uniform(-wander, wander);
      if (uniform(0, 40) == 0) continue;
      // Line i meets the screen in rows i − 1023 … i of 0 … 767, x = y − i + 1023 rising
      // and x = i − y falling.
      const int first = std::max(0, line - 1023), last = std::min(767, line);
      const int t = std::clamp(top, first, last), b = std::clamp(t + std::max(length, 0), t, last);
      const auto x_at = [&](int y) { return rising ? y - line + 1023 : line - y; };
      const auto point = [&](int y) { return DevicePoint{static_cast<int16_t>(x_at(y)), static_cast<int16_t>(y)}; };
      ASSERT_TRUE(table.add(uniform(0, 1) ? DeviceSegment{point(t), point(b)} : DeviceSegment{point(b), point(t)}));
      for (int y = t; y <= b; ++y) expected.push_back({x_at(y), y});
    }
    table.draw(d.video);
    flush_video_writes(d.video);
    ASSERT_EQ(lit(), sorted(expected)) << "round " << round;
    table.draw(d.video);
    flush_video_writes(d.video);
    ASSERT_TRUE(lit().empty()) << "round " << round;
  }
}

TEST_F(Shapes, DisjointDiagonalsKeepOnlyStretchesOfTheirSlopeOnTheScreenOneALine) {
  const auto segment = [](int ax, int ay, int bx, int by) {
    return DeviceSegment{{static_cast<int16_t>(ax), static_cast<int16_t>(ay)},
                         {static_cast<int16_t>(bx), static_cast<int16_t>(by)}};
  };
  DisjointDiagonals rising(true), falling(false);
  EXPECT_TRUE(rising.add(segment(10, 20, 30, 40)));
  EXPECT_FALSE(rising.add(segment(0, 10, 5, 15))) << "line y = x + 10 has a stretch";
  EXPECT_FALSE(rising.add(segment(10, 20, 30, 0))) << "falling";
  EXPECT_FALSE(rising.add(segment(10, 20, 12, 23))) << "off 45°";
  EXPECT_FALSE(rising.add(segment(-1, 0, 5, 6))) << "off the screen";
  EXPECT_TRUE(rising.add(segment(1023, 767, 1023, 767))) << "a pixel";
  EXPECT_TRUE(falling.add(segment(10, 20, 30, 0)));
  EXPECT_TRUE(falling.add(segment(5, 5, 5, 5)));
  EXPECT_FALSE(falling.add(segment(4, 6, 4, 6))) << "line x + y = 10 has a pixel";
}

TEST_F(Shapes, ThickLineRelRunsFromTheCurrentPosition) {
  call("thick_line", {10, 20, 60, 35, 7, 2});
  const Pixels absolute = lit();
  clear_screen();
  call("move_to", {10, 20});
  call("thick_line_rel", {50, 15, 7, 2});
  EXPECT_EQ(lit(), absolute);
  EXPECT_EQ(cp(), (Pixel{60, 35}));
}

// --- Dot grids and point lists ----------------------------------------------------

TEST_F(Shapes, DotGridsCountFromTheLogicalWindow) {
  struct Case {
    int scale, spacing, ox, oy;
    int nx, ny, first_x, first_y, step;
  };
  const Case cases[] = {
      {1, 10, 0, 0, 11, 6, 0, 0, 10},
      {3, 10, 0, 0, 11, 6, 0, 0, 3},  // the window's image reaches 33 and 16
      {1, 10, 5, 5, 10, 5, 5, 5, 10},
      {3, 9, 6, 3, 11, 6, 2, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << " spacing " << c.spacing << " offsets " << c.ox << "," << c.oy);
    clear_screen();
    call("set_scale", {c.scale});
    call("set_clip", {0, 0, 100, 50});
    call("dot_grid_offset", {c.spacing, c.ox, c.oy});
    Pixels expected;
    for (int j = 0; j < c.ny; ++j)
      for (int i = 0; i < c.nx; ++i) expected.push_back({c.first_x + i * c.step, c.first_y + j * c.step});
    EXPECT_EQ(lit(), test::sorted(expected));
    call("set_scale", {1});
    call("set_clip", {-100, -100, 923, 667});
  }
}

TEST_F(Shapes, DotGridsThatDrawNothingAndTheOnePixelGrid) {
  call("set_clip", {0, 0, 100, 50});
  call("move_to", {3, 4});
  call("dot_grid_offset", {10, 101, 0});  // offset beyond the window
  call("dot_grid_offset", {10, 0, 51});
  call("dot_grid_offset", {10, -5, 0});   // negative offsets are refused, on either axis
  call("dot_grid_offset", {8, 0, -1});
  call("dot_grid", {0});                  // and so is spacing 0
  EXPECT_TRUE(lit().empty());
  EXPECT_EQ(cp(), (Pixel{3, 4}));
  // Spacing 2 at scale 3: step 0, 51 × 26 dots on one pixel. Under XOR an even count
  // leaves it, an odd count flips it.
  call("set_scale", {3});
  call("xor_mode");
  call("dot_grid", {2});
  EXPECT_TRUE(lit().empty());
  call("set_clip", {0, 0, 100, 48});  // 51 × 25: odd
  call("dot_grid", {2});
  EXPECT_EQ(lit(), (Pixels{{0, 0}}));
  call("normal_mode");
  call("set_clip", {0, 0, 100, 50});
  call("dot_grid", {2});
  EXPECT_EQ(lit(), (Pixels{{0, 0}}));
}

// Grids find their dots on the screen without visiting the others: spacing 1 over the
// largest window at scale 32 is 32768 × 24576 dots on one pixel (step 0, an even
// count), spacing 32 one dot on every pixel, and a window far beyond the screen only
// the dots of its image that land on it.
TEST_F(Shapes, HugeGridsDrawTheirDotsOnTheScreenOnly) {
  call("set_scale", {32});
  call("set_clip", {0, 0, 32767, 24575});
  call("dot_grid", {1});
  EXPECT_EQ(lit(), (Pixels{{0, 0}}));
  call("dot_grid", {32});
  EXPECT_EQ(lit().size(), 1024u * 768u);
  call("set_scale", {1});
  call("set_clip", {-100, -100, 923, 667});
  clear_screen();
  call("set_clip", {-16000, -16000, 16000, 16000});
  call("set_origin", {-9999, 500});
  call("dot_grid", {3});
  const Pixels dots = lit();
  for (const Pixel& p : dots) ASSERT_TRUE(p.x % 3 == 0 && (p.y - 500) % 3 == 0) << p;
  EXPECT_EQ(dots.size(), 342u * 90u);  // columns 0, 3, … 1023; rows 500, 503, … 767
  EXPECT_TRUE(test::offscreen_untouched(h.pc().adapter()));
}

TEST_F(Shapes, PointListsStopAtTheCountOrTheFirstZeroOffset) {
  call("set_clip", {0, 0, 1023, 767});
  call("move_to", {1, 2});
  struct Case {
    int count;
    std::vector<int> words;
    Pixels expected;
  };
  const std::vector<Case> cases = {
      {4, {100, 100, 5, 0, 0, 0, 7, 7}, {{100, 100}, {105, 100}}},
      {2, {100, 100, 5, 0, 6, 0}, {{100, 100}, {105, 100}}},
      {0, {100, 100, 5, 0}, {{100, 100}}},
      {-3, {100, 100, 5, 0}, {{100, 100}}},
      {3, {100, 100, -100, 0, 2000, 0}, {{0, 100}, {100, 100}}},  // (2100, 100) is clipped
      {8191, {100, 100, 5, 0}, {}},  // one pair more than a list may have: refused
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "count " << c.count);
    clear_screen();
    point_list(c.count, c.words);
    EXPECT_EQ(lit(), test::sorted(c.expected));
    EXPECT_EQ(cp(), (Pixel{1, 2}));
  }
}

TEST_F(Shapes, PointListOfTheLargestCountPlotsEveryPoint) {
  call("set_clip", {0, 0, 1023, 767});
  std::vector<int> words = {0, 0};
  for (int k = 1; k < kMostPointListPairs; ++k) words.push_back(k % 1000 + 1), words.push_back(k / 1000);
  point_list(kMostPointListPairs, words);
  EXPECT_EQ(lit().size(), static_cast<size_t>(kMostPointListPairs));
}

// Under XOR each shape drawn twice leaves the screen as it was.
TEST_F(Shapes, EveryShapeTwiceUnderXorRestoresTheScreen) {
  call("set_colour", {6});
  call("fill_rect", {0, 0, 400, 300});
  call("set_colour", {11});
  call("xor_mode");
  const std::vector<uint32_t> before = planes();
  const std::vector<std::pair<std::string, std::vector<int>>> shapes = {
      {"fill_sector", {200, 150, 260, 100, 220, 250, 40, 31}},
      {"circle", {150, 120, 60, 60, 0}},
      {"circle", {150, 120, 60, 60, 1}},
      {"circle", {150, 120, 90, 30, 1}},
      {"circle", {150, 120, 30, 90, 0}},
      {"thick_line", {10, 10, 300, 200, 17, 2}},
      {"thick_line", {10, 10, 210, 210, 11, 1}},
      {"thick_line", {10, 10, 10, 210, 11, 2}},
      {"thick_line", {10, 210, 300, 10, 17, 0}},
      {"dot_grid", {7}},
  };
  for (const auto& [name, args] : shapes) {
    SCOPED_TRACE(name);
    call(name, args);
    EXPECT_NE(planes(), before);
    call(name, args);
    EXPECT_EQ(planes(), before);
  }
}

// --- Against the reference --------------------------------------------------------

// Random shapes under random clip windows, origins, scales, colours and functions, all
// within the host's contract, against the per-pixel reference: the same screen, current
// position and ScratchBuffer after every call.
TEST_F(Shapes, RandomShapesMatchThePerPixelReference) {
  test::ShapesReference ref;
  ref.scratch = scratch_bytes();
  std::mt19937 rng(1010);
  const auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const auto i16 = [](int v) { return static_cast<int16_t>(v); };
  for (int round = 0; round < 120; ++round) {
    const int s = std::array{1, 1, 1, 2, 3, 5}[uniform(0, 5)];
    const int ox = uniform(0, 1) ? uniform(0, 40) : uniform(0, 1023);
    const int oy = uniform(0, 1) ? uniform(0, 40) : uniform(0, 767);
    const int columns = uniform(1, 1024 - ox), rows = uniform(1, 768 - oy);
    const int x_extent = uniform((columns - 1) * s, columns * s - 1);
    const int y_extent = uniform((rows - 1) * s, rows * s - 1);
    const int xmin = uniform(-8000, 8000), ymin = uniform(-8000, 8000);
    const int xmax = xmin + x_extent, ymax = ymin + y_extent;
    const bool xor_function = uniform(0, 2) == 0;
    set_up({s, xmin, ymin, xmax, ymax, ox, oy, uniform(1, 15), xor_function}, ref);

    const auto x_near = [&] { return uniform(xmin - x_extent / 2 - 20, xmax + x_extent / 2 + 20); };
    const auto y_near = [&] { return uniform(ymin - y_extent / 2 - 20, ymax + y_extent / 2 + 20); };
    const auto size = [&] { return uniform(0, 3) == 0 ? uniform(0, 6) : uniform(0, std::max(x_extent, y_extent) / 2 + 8); };
    for (int call_index = 0; call_index < 12; ++call_index) {
      const int op = uniform(0, 7);
      std::vector<int> args;
      std::string name;
      const int x1 = x_near(), y1 = y_near();
      switch (op) {
        case 0: {
          name = "fill_sector";
          const int reach = uniform(0, 3) == 0 ? uniform(0, 3) : uniform(1, 3000);
          args = {x1, y1, x1 + uniform(-reach, reach), y1 + uniform(-reach, reach), x1 + uniform(-reach, reach),
                  y1 + uniform(-reach, reach), uniform(-2, 400), uniform(-3, 300)};
          if (uniform(0, 1)) args[4] = x1 + (args[2] > x1 ? 1 : -1) * std::abs(args[4] - x1);  // one side
          break;
        }
        case 1:
        case 2: {
          name = op == 1 ? "circle" : "circle_rel";
          const int r = size();
          const bool circular = uniform(0, 1) == 0;
          const int rx = circular ? r : size(), ry = circular ? r : size();
          args = {x1, y1, rx, ry, uniform(0, 1) ? 0 : uniform(1, 255)};
          if (op == 2) {
            call("move_to", {x_near(), y_near()});
            ref.move_to(i16(cp().x), i16(cp().y));
            args[0] = uniform(-300, 300), args[1] = uniform(-300, 300);
          }
          break;
        }
        case 3:
        case 4: {
          name = op == 3 ? "thick_line" : "thick_line_rel";
          int x2 = x_near(), y2 = y_near();
          switch (uniform(0, 4)) {
            case 0: y2 = y1 + (uniform(0, 1) ? 1 : -1) * std::abs(x2 - x1); break;
            case 1: x2 = x1; break;
            case 2: y2 = y1; break;
            default: break;
          }
          const int width = uniform(0, 2) == 0 ? uniform(0, 12) : uniform(0, 400);
          const int mode = std::array{0, 1, 2, 2, 3}[uniform(0, 4)];
          args = {x1, y1, x2, y2, width, mode};
          if (op == 4) {
            call("move_to", {x1, y1});
            ref.move_to(i16(x1), i16(y1));
            args = {x2 - x1, y2 - y1, width, mode};
          }
          break;
        }
        case 5: {
          name = "dot_grid_offset";
          const int spacing = std::max(1, uniform(0, 3) == 0 ? uniform(1, 2 * s) : uniform(s, std::max(s, x_extent / 10)));
          args = {spacing, uniform(0, 3) == 0 ? 0 : uniform(0, x_extent + 5), uniform(0, 3) == 0 ? 0 : uniform(0, y_extent + 5)};
          if (int64_t{x_extent / spacing + 1} * (y_extent / spacing + 1) > 300000) args[0] = std::max(1, x_extent / 20);
          break;
        }
        default: {
          name = "point_list";
          const int count = uniform(-2, 40);
          std::vector<int> words = {x_near(), y_near()};
          for (int k = 1; k < std::max(count, 1) + 2; ++k) {
            const bool zero = uniform(0, 25) == 0;
            words.push_back(zero ? 0 : uniform(-x_extent, x_extent)), words.push_back(zero ? 0 : uniform(-y_extent, y_extent));
          }
          std::vector<std::pair<int, int>> pairs;
          for (size_t k = 0; k < words.size(); k += 2) pairs.push_back({words[k], words[k + 1]});
          SCOPED_TRACE(testing::Message() << "round " << round << " point_list " << count);
          point_list(count, words);
          ref.point_list(count, pairs);
          break;
        }
      }
      std::ostringstream what;
      what << "round " << round << " scale " << s << " clip " << xmin << "," << ymin << " " << xmax << "," << ymax
           << " origin " << ox << "," << oy << (xor_function ? " xor" : " or") << ": " << name;
      for (int a : args) what << " " << a;
      SCOPED_TRACE(what.str());
      if (!args.empty()) call(name, args);
      switch (op) {
        case 0: ref.fill_sector(args[0], args[1], args[2], args[3], args[4], args[5], args[6], args[7]); break;
        case 1: ref.circle(args[0], args[1], args[2], args[3], args[4]); break;
        case 2: ref.circle(ref.cp_x + args[0], ref.cp_y + args[1], args[2], args[3], args[4]); break;
        case 3: ref.thick_line(args[0], args[1], args[2], args[3], args[4], args[5]); break;
        case 4: ref.thick_line(ref.cp_x, ref.cp_y, ref.cp_x + args[0], ref.cp_y + args[1], args[2], args[3]); break;
        case 5: ref.dot_grid_offset(args[0], args[1], args[2]); break;
        default: break;
      }
      ASSERT_EQ(cp(), (Pixel{ref.cp_x, ref.cp_y}));
      const auto words = h.pc().adapter().words();
      ASSERT_TRUE(std::equal(ref.words.begin(), ref.words.end(), words.begin()) &&
                  test::offscreen_untouched(h.pc().adapter()))
          << first_difference(ref);
      ASSERT_EQ(scratch_bytes(), ref.scratch);
    }
  }
}

// Any words at all, in and out of the contract: every call returns, writes nothing but
// the screen, and ends in bounded work.
TEST_F(Shapes, AnyArgumentsStayOnTheScreen) {
  std::mt19937 rng(99);
  const auto word = [&]() {
    switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
      case 0: return std::uniform_int_distribution<int>(-32768, 32767)(rng);
      case 1: return std::uniform_int_distribution<int>(-40, 40)(rng);
      case 2: return std::array{-32768, -32767, -1, 0, 1, 32766, 32767}[std::uniform_int_distribution<int>(0, 6)(rng)];
      default: return std::uniform_int_distribution<int>(-2000, 2000)(rng);
    }
  };
  const std::vector<std::pair<std::string, int>> operations = {
      {"fill_sector", 8}, {"circle", 5}, {"circle_rel", 5}, {"thick_line", 6},
      {"thick_line_rel", 4}, {"dot_grid_offset", 3}, {"dot_grid", 1}};
  for (int i = 0; i < 600; ++i) {
    if (i % 20 == 0) {
      call("set_clip", {word(), word(), word(), word()});
      call("set_origin", {word(), word()});
      call("set_scale", {std::array{1, 2, 3, 64}[i / 20 % 4]});
      call(i % 40 == 0 ? "xor_mode" : "normal_mode");
    }
    const auto& [name, count] = operations[static_cast<size_t>(i) % operations.size()];
    std::vector<int> args;
    for (int a = 0; a < count; ++a) args.push_back(word());
    if (name.starts_with("dot_grid") && i % 3 != 0) args[0] = std::abs(args[0]) % 64;
    SCOPED_TRACE(testing::Message() << i << " " << name);
    call(name, args);
    ASSERT_TRUE(test::offscreen_untouched(h.pc().adapter()));
  }
}

// The example renders, and its picture shows what its comments say.
TEST(ShapesExample, Renders) {
  std::ifstream script(std::filesystem::path(PLANAR16_EXAMPLES_DIR) / "shapes.calls");
  ASSERT_TRUE(script) << "examples/shapes.calls";
  const test::ScriptRun run = test::run_with_planes(script, "shapes.calls");
  ASSERT_EQ(run.status, runner::kExitOk) << run.err;
  EXPECT_NE(run.out.find("state: colour=10 scale=1 table_scale=65535 cp=884,572"), std::string::npos) << run.out;
  ASSERT_EQ(run.planes.size(), 4u * 131072u);
  const auto pixel = [&](int x, int y) { return run.pixel(x, y); };
  EXPECT_EQ(pixel(0, 0), 8);      // a grid dot
  EXPECT_EQ(pixel(8, 0), 0);      // between dots
  EXPECT_EQ(pixel(240, 230), 14);  // the hub pad over the traces
  EXPECT_EQ(pixel(320, 230), 12);  // a trace
  EXPECT_EQ(pixel(820, 90), 14);   // an oblong pad
  EXPECT_EQ(pixel(760, 190), 0);   // a via's hole
  EXPECT_EQ(pixel(770, 190), 11);  // its ring
  for (int y = 178; y <= 183; ++y) EXPECT_EQ(pixel(760, y), 0) << y;  // the centre's column stays open
  EXPECT_EQ(pixel(180, 520), 12);  // the first corner's quarter ring
  EXPECT_EQ(pixel(200, 580), 12);  // and the trace below it
}

}  // namespace
}  // namespace planar16
