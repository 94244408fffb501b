// Solid, dashed and wide lines as a host draws them: the clip, the mapping and the
// current position.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "lines_support.hpp"
#include "planar16/lines/segment_clip.hpp"
#include "planar16/runner/runner.hpp"

namespace planar16 {
namespace {

using test::box;
using test::joined;
using test::model_line;
using test::Pixel;
using test::Pixels;

using Lines = test::HostScreen;

TEST_F(Lines, EveryOperationLeavesTheCurrentPositionAtTheUnclippedEnd) {
  call("set_clip", {100, 100, 200, 200});
  struct Case {
    std::string name;
    std::vector<int> args;
    Pixel start;  // the current position before the call
    Pixel end;
  };
  const std::vector<Case> cases = {
      {"line", {10, 20, 30, 40}, {0, 0}, {30, 40}},
      {"line_rel", {-5, 7}, {150, 150}, {145, 157}},
      {"line_rel", {0, 0}, {150, 150}, {150, 150}},
      {"line_rel", {1, 0}, {32767, 5}, {-32768, 5}},
      {"dashed_line", {500, 500, 120, 130}, {0, 0}, {120, 130}},
      {"dashed_line_rel", {0, -300}, {150, 150}, {150, -150}},
      {"wide_line", {0, 0, 900, 40}, {3, 3}, {900, 40}},
      {"wide_line_rel", {0, 25}, {150, 150}, {150, 175}},
      {"wide_line_rel", {-25, 0}, {150, 150}, {125, 150}},
      {"wide_line_rel", {10, 10}, {150, 150}, {160, 160}},
      {"wide_line_rel", {10, -90}, {150, 150}, {160, 60}},
      {"fill_rect", {0, 0, 300, 300}, {7, 8}, {7, 8}},
      {"clear_rect", {0, 0, 300, 300}, {7, 8}, {7, 8}},
      {"invert_rect", {0, 0, 300, 300}, {7, 8}, {7, 8}},
      {"reserved_op", {1, 2, 3}, {7, 8}, {7, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    call("move_to", {c.start.x, c.start.y});
    call(c.name, c.args);
    EXPECT_EQ(cp(), c.end);
  }
  call("set_scale", {5});
  call("move_to", {150, 150});
  call("wide_line_rel", {30, 40});
  EXPECT_EQ(cp(), (Pixel{180, 190}));
}

TEST_F(Lines, ASegmentOutsideDrawsNothingAndTheNextStartsAtItsEnd) {
  call("set_clip", {100, 100, 200, 200});
  call("line", {0, 0, 90, 50});
  EXPECT_TRUE(lit().empty());
  call("line_rel", {60, 100});  // from (90, 50) to (150, 150)
  EXPECT_EQ(lit().front(), (Pixel{20, 0}));  // entering at (120, 100)
  EXPECT_EQ(lit().back(), (Pixel{50, 50}));
}

TEST_F(Lines, APointInsideIsOnePixelAndOutsideNone) {
  call("set_clip", {10, 10, 20, 20});
  for (const char* name : {"line_rel", "dashed_line_rel"}) {
    SCOPED_TRACE(name);
    call("clear_rect", {0, 0, 1023, 767});
    call("move_to", {15, 20});
    call(name, {0, 0});
    EXPECT_EQ(lit(), (Pixels{{5, 10}}));
    call("move_to", {15, 21});
    call(name, {0, 0});
    EXPECT_EQ(lit(), (Pixels{{5, 10}}));
  }
}

TEST_F(Lines, AxisParallelLinesOnTheBoundsAreDrawnAndOneUnitOutsideNot) {
  call("set_clip", {100, 200, 300, 400});
  call("set_origin", {0, 0});
  struct Case {
    int x1, y1, x2, y2;
    bool drawn;
  };
  const Case cases[] = {
      {100, 150, 100, 450, true},  {300, 150, 300, 450, true},  {99, 150, 99, 450, false},
      {301, 150, 301, 450, false}, {50, 200, 350, 200, true},   {50, 400, 350, 400, true},
      {50, 199, 350, 199, false},  {50, 401, 350, 401, false},  {150, 401, 150, 900, false},
      {150, 100, 150, 199, false}, {301, 250, 900, 250, false}, {0, 250, 99, 250, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
    call("clear_rect", {100, 200, 300, 400});
    call("line", {c.x1, c.y1, c.x2, c.y2});
    const int x1 = std::clamp(c.x1, 100, 300) - 100, x2 = std::clamp(c.x2, 100, 300) - 100;
    const int y1 = std::clamp(c.y1, 200, 400) - 200, y2 = std::clamp(c.y2, 200, 400) - 200;
    EXPECT_EQ(lit(), c.drawn ? box(x1, y1, x2, y2) : Pixels{});
  }
}

TEST_F(Lines, TheSolidPathHandsAxisParallelLinesTopOrLeftEndFirst) {
  call("line", {10, 50, 10, 20});
  const Pixels up = lit();
  call("clear_rect", {0, 0, 1023, 767});
  call("line", {10, 20, 10, 50});
  EXPECT_EQ(lit(), up);
  EXPECT_EQ(up, box(10, 20, 10, 50));
  call("clear_rect", {0, 0, 1023, 767});
  call("line", {600, 40, 30, 40});
  EXPECT_EQ(lit(), box(30, 40, 600, 40));
}

TEST_F(Lines, TheClipQuotientIsTruncatedTowardZero) {
  call("set_clip", {0, 0, 100, 100});
  call("line", {50, 50, 150, 260});
  // (150, 260) moves onto y = 100 with q = 16000 ÷ −210 = −76: (74, 100).
  EXPECT_EQ(lit(), model_line(74, 100, 50, 50));
  EXPECT_EQ(pixel(74, 100), 15);
  EXPECT_EQ(pixel(73, 100), 0);
  EXPECT_EQ(cp(), (Pixel{150, 260}));
}

// Clips worked out by hand against the window (0, 0)–(100, 100), so that a mistake the
// driver and the per-pixel reference share would still show: the ends drawn, in the
// order the clip leaves them.
TEST_F(Lines, HandComputedClips) {
  call("set_clip", {0, 0, 100, 100});
  struct Case {
    std::array<int, 4> segment, drawn;
  };
  const Case cases[] = {
      // A (code 1) moves first: q = 50 × 50 ÷ 200 = 12, A = (0, 42); then B (code 2):
      // q = (−38 × −50) ÷ −150 = −12, B = (100, 68).
      {{-50, 30, 150, 80}, {100, 68, 0, 42}},
      // A onto x = 0: q = (−70 × 20) ÷ 70 = −20, (0, 30); B onto y = 0: (−50 × 20) ÷ 50 = −20, (30, 0).
      {{-20, 50, 50, -20}, {30, 0, 0, 30}},
      // B has code 10: y first, q = (−200 × −30) ÷ −80 = −75, (175, 100); then x, q = (−50 × −75) ÷ −125 = −30, (100, 70).
      {{50, 50, 250, 130}, {100, 70, 50, 50}},
      // q = (−37 × 90) ÷ 100 = −33.3, truncated to −33, not floored to −34: (0, 14).
      {{10, 10, -90, 47}, {0, 14, 10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.segment[0] << "," << c.segment[1] << " " << c.segment[2] << ","
                                    << c.segment[3]);
    call("clear_rect", {0, 0, 100, 100});
    call("line", {c.segment[0], c.segment[1], c.segment[2], c.segment[3]});
    EXPECT_EQ(lit(), model_line(c.drawn[0], c.drawn[1], c.drawn[2], c.drawn[3]));
    call("clear_rect", {0, 0, 100, 100});
    call("dashed_line", {c.segment[0], c.segment[1], c.segment[2], c.segment[3]});
    EXPECT_EQ(lit(), model_line(c.drawn[0], c.drawn[1], c.drawn[2], c.drawn[3], true));
  }
}

TEST_F(Lines, ASegmentPassingBeyondACornerIsRejected) {
  call("set_clip", {100, 100, 200, 200});
  for (const auto& [x1, y1, x2, y2] : std::vector<std::array<int, 4>>{
           {160, 50, 260, 150}, {260, 150, 160, 50}, {50, 160, 140, 250}, {210, 90, 90, -30}}) {
    call("line", {x1, y1, x2, y2});
    call("dashed_line", {x1, y1, x2, y2});
  }
  EXPECT_TRUE(lit().empty());
}

// Segments of every direction against a window inside the screen: each pixel lies in
// the window; one wholly inside is exactly the model's line; one through a point near
// the window's centre is drawn, whatever its length; drawing it again with XOR
// restores the screen.
TEST_F(Lines, RandomSegmentsAgainstTheClipWindow) {
  call("set_clip", {300, 200, 700, 500});
  call("set_origin", {100, 50});
  call("xor_mode");
  std::mt19937 rng(77);
  std::uniform_int_distribution<int> coordinate(-2000, 3000), inside_x(300, 700), inside_y(200, 500),
      near_centre(-50, 50), reach(-1500, 1500);
  for (int i = 0; i < 1500; ++i) {
    const int kind = i % 3;  // 0 inside, 1 through the centre, 2 anywhere
    int x1 = coordinate(rng), y1 = coordinate(rng), x2 = coordinate(rng), y2 = coordinate(rng);
    if (kind == 0) {
      x1 = inside_x(rng), y1 = inside_y(rng), x2 = inside_x(rng), y2 = inside_y(rng);
    } else if (kind == 1) {
      const int cx = 500 + near_centre(rng), cy = 350 + near_centre(rng), dx = reach(rng), dy = reach(rng);
      const int before = 1 + i % 4, after = 1 + i % 3;
      x1 = cx - before * dx, y1 = cy - before * dy, x2 = cx + after * dx, y2 = cy + after * dy;
    }
    if (i % 7 == 0) x2 = x1;
    if (i % 11 == 0) y2 = y1;
    const bool dashed = i % 2 == 0;
    const char* name = dashed ? "dashed_line" : "line";
    SCOPED_TRACE(testing::Message() << name << " " << x1 << "," << y1 << " " << x2 << "," << y2);
    call(name, {x1, y1, x2, y2});
    const Pixels drawn = lit();
    for (const Pixel& p : drawn) ASSERT_TRUE(p.x >= 100 && p.x <= 500 && p.y >= 50 && p.y <= 350) << p;
    if (kind == 0) {
      ASSERT_EQ(drawn, model_line(x1 - 200, y1 - 150, x2 - 200, y2 - 150, dashed));
    } else if (kind == 1 && i % 7 != 0 && i % 11 != 0) {
      ASSERT_FALSE(drawn.empty());
    }
    call(name, {x1, y1, x2, y2});
    ASSERT_TRUE(lit().empty());
    ASSERT_EQ(cp(), (Pixel{x2, y2}));
  }
}

// Random calls of every line and rectangle operation under random clip windows,
// origins, scales, colours and functions, all within the host's contract, against the
// per-pixel reference: the same screen and current position after every call.
TEST_F(Lines, RandomCallsMatchThePerPixelReference) {
  test::Reference ref;
  ref.xmax = 1023, ref.ymax = 767;
  std::mt19937 rng(2024);
  const auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const auto i16 = [](int v) { return static_cast<int16_t>(v); };
  for (int round = 0; round < 80; ++round) {
    // A window of device size columns × rows at the origin, whose logical extent lies
    // within the scale's table span.
    const int s = std::array{1, 1, 1, 2, 2, 3, 5, 40}[uniform(0, 7)];
    const int ox = uniform(0, 1) ? uniform(0, 40) : uniform(0, 1023);
    const int oy = uniform(0, 1) ? uniform(0, 40) : uniform(0, 767);
    const int columns = uniform(1, 1024 - ox), rows = uniform(1, 768 - oy);
    const int x_extent = std::min(uniform((columns - 1) * s, columns * s - 1), 32759);
    const int y_extent = std::min(uniform((rows - 1) * s, rows * s - 1), 32759);
    const int xmin = uniform(-20000, std::min(20000, 32000 - x_extent));
    const int ymin = uniform(-20000, std::min(20000, 32000 - y_extent));
    const int xmax = xmin + x_extent, ymax = ymin + y_extent;
    const int colour = uniform(0, 15);
    const bool xor_function = uniform(0, 2) == 0;
    set_up({s, xmin, ymin, xmax, ymax, ox, oy, colour, xor_function}, ref);

    // Inside, around, on a bound or far away; never beyond ±32000, so that every
    // difference, wide strokes included, fits in 16 bits.
    const auto coordinate = [&](int lo, int hi) {
      const int extent = hi - lo;
      switch (uniform(0, 3)) {
        case 0: return uniform(lo, hi);
        case 1: return uniform(lo - extent - 20, hi + extent + 20);
        case 2: return (uniform(0, 1) ? lo : hi) + uniform(-2, 2);
        default: return uniform(-12000, 12000);
      }
    };
    for (int call_index = 0; call_index < 25; ++call_index) {
      int x1, y1, x2, y2;
      do {
        const bool from_cp = uniform(0, 2) == 0;
        x1 = from_cp ? cp().x : coordinate(xmin, xmax), y1 = from_cp ? cp().y : coordinate(ymin, ymax);
        x2 = coordinate(xmin, xmax), y2 = coordinate(ymin, ymax);
        switch (uniform(0, 6)) {
          case 0: x2 = x1; break;
          case 1: y2 = y1; break;
          case 2: x2 = x1, y2 = y1; break;
          case 3: y2 = y1 + (uniform(0, 1) ? 1 : -1) * std::abs(x2 - x1); break;
          case 4: x2 = x1 + uniform(-3 * s, 3 * s), y2 = y1 + uniform(-3 * s, 3 * s); break;
          default: break;
        }
      } while (std::max({std::abs(x1), std::abs(y1), std::abs(x2), std::abs(y2)}) > 32000 ||
               std::abs(x2 - x1) > 32000 || std::abs(y2 - y1) > 32000);
      const int op = uniform(0, 8);
      const bool relative = op < 6 && op % 2 == 1;
      if (relative) {
        call("move_to", {x1, y1});
        ref.move_to(i16(x1), i16(y1));
      }
      if (op >= 6 && uniform(0, 5) != 0) {  // corners mostly in order
        if (x1 > x2) std::swap(x1, x2);
        if (y1 > y2) std::swap(y1, y2);
      }
      const std::vector<int> args = relative ? std::vector<int>{x2 - x1, y2 - y1} : std::vector<int>{x1, y1, x2, y2};
      static constexpr const char* Names[] = {"line",      "line_rel",  "dashed_line", "dashed_line_rel", "wide_line",
                                               "wide_line_rel", "fill_rect", "clear_rect",  "invert_rect"};
      SCOPED_TRACE(testing::Message() << "round " << round << " scale " << s << " clip " << xmin << "," << ymin
                                      << " " << xmax << "," << ymax << " origin " << ox << "," << oy << ": "
                                      << Names[op] << " " << x1 << "," << y1 << " " << x2 << "," << y2);
      call(Names[op], args);
      using R = test::Reference::Rect;
      switch (op) {
        case 0: ref.line(i16(x1), i16(y1), i16(x2), i16(y2)); break;
        case 1: ref.line_rel(i16(x2 - x1), i16(y2 - y1)); break;
        case 2: ref.dashed_line(i16(x1), i16(y1), i16(x2), i16(y2)); break;
        case 3: ref.dashed_line_rel(i16(x2 - x1), i16(y2 - y1)); break;
        case 4: ref.wide_line(i16(x1), i16(y1), i16(x2), i16(y2)); break;
        case 5: ref.wide_line_rel(i16(x2 - x1), i16(y2 - y1)); break;
        case 6: ref.rect(R::fill, i16(x1), i16(y1), i16(x2), i16(y2)); break;
        case 7: ref.rect(R::clear, i16(x1), i16(y1), i16(x2), i16(y2)); break;
        default: ref.rect(R::invert, i16(x1), i16(y1), i16(x2), i16(y2)); break;
      }
      ASSERT_EQ(cp(), (Pixel{ref.cp_x, ref.cp_y}));
      const auto words = h.pc().adapter().words();
      ASSERT_TRUE(std::equal(ref.words.begin(), ref.words.end(), words.begin()) &&
                  test::offscreen_untouched(h.pc().adapter()))
          << first_difference(ref);
    }
  }
}

TEST_F(Lines, ALineThatMapsToOneDevicePixelIsThatPixel) {
  call("set_clip", {0, 0, 8000, 6000});
  call("set_scale", {8});
  call("line", {17, 17, 22, 23});  // offsets 17..23 are device pixel 2
  EXPECT_EQ(lit(), (Pixels{{2, 2}}));
  call("dashed_line", {41, 9, 47, 14});
  EXPECT_EQ(lit(), (Pixels{{5, 1}, {2, 2}}));
  // A line that collapses to one device column still goes top end first.
  call("line", {800, 500, 803, 100});
  EXPECT_EQ(lit().size(), 2u + (62 - 12 + 1));
  EXPECT_EQ(pixel(100, 12), 15);
  EXPECT_EQ(pixel(100, 62), 15);
}

TEST_F(Lines, ADashedLineStartsItsPatternAtTheVisibleEnd) {
  call("set_clip", {100, 0, 1023, 767});
  call("dashed_line", {90, 10, 109, 10});   // x-major: visible from x = 100
  call("dashed_line", {200, -7, 200, 12});  // y-major: visible from y = 0
  Pixels expected;
  for (int x : {100, 101, 104, 105, 108, 109}) expected.push_back({x - 100, 10});
  for (int y : {0, 1, 4, 5, 8, 9, 12}) expected.push_back({100, y});
  EXPECT_EQ(lit(), test::sorted(expected));
}

TEST_F(Lines, AnEmptyClipWindowDrawsNothing) {
  // Bounds stored crossed on one axis: no point is inside, so no line either; the
  // clamped ends of an axis-parallel line would cross and lie outside the window. At
  // scale 2 the crossed, negative offset of a rectangle's corner would look up a huge
  // ScaleTable index and come out to the right of the other corner.
  for (const auto& [scale, origin] : std::vector<std::array<int, 2>>{{1, 200}, {2, 0}}) {
    call("set_scale", {scale});
    for (const auto& [xmin, ymin, xmax, ymax] : std::vector<std::array<int, 4>>{{100, 300, 500, 200},
                                                                                {500, 100, 400, 600}}) {
      call("set_clip", {xmin, ymin, xmax, ymax});
      call("set_origin", {origin, origin});
      for (const char* name : {"line", "dashed_line", "fill_rect", "invert_rect"}) {
        for (const auto& [x1, y1, x2, y2] : std::vector<std::array<int, 4>>{
                 {450, 150, 450, 650}, {50, 250, 700, 250}, {50, 50, 700, 700}, {0, 0, 1000, 1000}}) {
          SCOPED_TRACE(testing::Message() << "scale " << scale << " clip " << xmin << "," << ymin << " " << xmax
                                          << "," << ymax << ": " << name << " " << x1 << "," << y1);
          call(name, {x1, y1, x2, y2});
          EXPECT_TRUE(lit().empty());
        }
      }
    }
  }
}

// Outside the contract: end points more than 32767 apart, and a window that maps off
// the screen. The calls end, write only screen pixels, and nothing off the screen.
TEST_F(Lines, OutOfContractLinesStayOnTheScreen) {
  call("set_origin", {0, 0});
  call("line", {-30000, 10, 30000, 700});
  call("dashed_line", {-30000, 700, 30000, -20000});
  call("line", {32767, -32768, -32768, 32767});
  EXPECT_EQ(cp(), (Pixel{-32768, 32767}));
  call("wide_line", {-32768, 0, 32767, 30});
  call("set_clip", {-32768, -32768, 32767, 32767});
  call("set_origin", {600, 500});
  call("line", {-32768, -32768, 32767, 32767});
  call("line", {0, 0, 2000, 300});
  call("line_rel", {-3000, 0});
  call("dashed_line", {0, 0, 300, 2000});
  call("wide_line", {-100, 0, 2000, 0});
  call("fill_rect", {-500, -500, 30000, 30000});
  EXPECT_TRUE(test::offscreen_untouched(h.pc().adapter()));
  const Pixels drawn = lit();
  EXPECT_FALSE(drawn.empty());
  for (const Pixel& p : drawn) ASSERT_TRUE(p.x >= 0 && p.x < 1024 && p.y >= 0 && p.y < 768);
}

TEST_F(Lines, AWindowMappedOffTheScreenKeepsTheLinesPixelsOnIt) {
  call("set_origin", {700, 600});
  call("line", {0, 0, 400, 300});
  EXPECT_EQ(lit(), test::on_screen_only(model_line(700, 600, 1100, 900)));
  EXPECT_TRUE(test::offscreen_untouched(h.pc().adapter()));
}

// The direction class compares the magnitudes unsigned: dx = −32768 is the longest
// difference there is, so the line is shallow, with its neighbours on the rows above
// and below; taken as −32768 it would be steep, its neighbours a column aside.
TEST_F(Lines, AWideLineWithAnXDifferenceOfMinus32768IsShallow) {
  test::Reference ref;
  ref.xmax = 1023, ref.ymax = 767;
  call("wide_line", {16000, 100, -16768, 101});
  ref.wide_line(16000, 100, -16768, 101);
  const auto words = h.pc().adapter().words();
  EXPECT_TRUE(std::equal(ref.words.begin(), ref.words.end(), words.begin()));
  EXPECT_EQ(pixel(1023, 99), 15);
  EXPECT_EQ(pixel(0, 102), 15);
}

TEST_F(Lines, WideLinesAboveScaleTwoAreJustTheLine) {
  call("set_clip", {0, 0, 3071, 2303});
  call("set_scale", {3});
  call("move_to", {300, 600});
  call("line_rel", {900, -450});
  const Pixels line = lit();
  const Pixel after_line = cp();
  call("clear_rect", {0, 0, 3071, 2303});
  call("move_to", {300, 600});
  call("wide_line_rel", {900, -450});
  EXPECT_EQ(lit(), line);
  EXPECT_EQ(cp(), after_line);
}

TEST_F(Lines, WideLineStrokes) {
  call("set_clip", {-100, -100, 923, 667});
  call("set_origin", {0, 0});  // logical (x, y) is device (x + 100, y + 100)
  const auto device = [](Pixels p) {
    for (Pixel& q : p) q = {q.x + 100, q.y + 100};
    return test::sorted(p);
  };
  call("move_to", {40, 40});
  call("wide_line_rel", {0, 0});
  EXPECT_EQ(lit(), device({{39, 40}, {41, 40}, {40, 40}}));
  call("clear_rect", {-100, -100, 923, 667});

  call("wide_line", {10, 20, 30, 20});
  EXPECT_EQ(lit(), device(box(10, 19, 30, 21)));
  call("clear_rect", {-100, -100, 923, 667});

  call("wide_line", {0, 0, 10, 10});
  EXPECT_EQ(lit(), joined({model_line(100, 99, 111, 110), model_line(99, 100, 110, 111),
                           model_line(100, 100, 110, 110)}));
  EXPECT_EQ(cp(), (Pixel{10, 10}));
  call("clear_rect", {-100, -100, 923, 667});

  call("wide_line", {10, 0, 0, 10});  // opposite signs: (−1, 0) to (0, −1), (0, +1) to (+1, 0)
  EXPECT_EQ(lit(), joined({model_line(109, 100, 100, 109), model_line(110, 101, 101, 110),
                           model_line(110, 100, 100, 110)}));
  call("clear_rect", {-100, -100, 923, 667});

  call("wide_line", {0, 0, 100, 10});  // shallow: a row above and below
  EXPECT_EQ(lit(), joined({model_line(100, 99, 200, 109), model_line(100, 101, 200, 111),
                           model_line(100, 100, 200, 110)}));
  call("clear_rect", {-100, -100, 923, 667});

  call("wide_line", {0, 0, 10, 100});  // steep: a column left and right
  EXPECT_EQ(lit(), joined({model_line(99, 100, 109, 200), model_line(101, 100, 111, 200),
                           model_line(100, 100, 110, 200)}));
}

TEST_F(Lines, WideLinesAtScaleTwoPutTheirNeighboursOneDevicePixelAway) {
  call("set_clip", {0, 0, 2047, 1535});
  call("set_scale", {2});
  call("wide_line", {20, 40, 60, 40});  // device row 20, x 10..30
  EXPECT_EQ(lit(), box(10, 19, 30, 21));
  call("clear_rect", {0, 0, 2047, 1535});
  call("wide_line", {100, 100, 100, 300});
  EXPECT_EQ(lit(), box(49, 50, 51, 150));
  call("clear_rect", {0, 0, 2047, 1535});
  call("wide_line", {100, 100, 300, 300});  // the doubled diagonal row
  EXPECT_EQ(lit(), joined({model_line(50, 49, 151, 150), model_line(49, 50, 150, 151),
                           model_line(50, 50, 150, 150)}));
}

TEST_F(Lines, XorTwiceRestoresTheScreen) {
  call("set_colour", {9});
  call("fill_rect", {100, 100, 700, 500});
  call("set_colour", {6});
  call("fill_rect", {300, 50, 400, 700});
  const std::vector<uint32_t> before = planes();
  call("xor_mode");
  call("set_colour", {13});
  struct Figure {
    std::string name;
    std::vector<int> args;
  };
  const std::vector<Figure> figures = {
      {"line", {0, 0, 1023, 767}},      {"line", {5, 700, 1000, 600}},   {"line", {60, 0, 61, 767}},
      {"line", {0, 300, 1023, 300}},    {"line", {20, 20, 500, 500}},    {"dashed_line", {0, 767, 1023, 0}},
      {"wide_line", {10, 10, 900, 700}}, {"wide_line", {50, 600, 990, 590}}, {"wide_line", {500, 10, 500, 760}},
      {"wide_line", {800, 100, 300, 600}}, {"fill_rect", {3, 490, 1000, 530}}, {"invert_rect", {7, 7, 8, 760}},
  };
  for (const Figure& f : figures) {
    SCOPED_TRACE(f.name);
    call(f.name, f.args);
    call(f.name, f.args);
    EXPECT_EQ(planes(), before);
  }
}

TEST_F(Lines, ReservedOpChangesNothing) {
  call("set_clip", {1, 2, 300, 400});
  call("move_to", {5, 6});
  call("line", {0, 0, 200, 100});
  const std::vector<uint32_t> screen = planes();
  const DrawingState s = h.driver().drawing;
  call("reserved_op", {-1, 1000, 7});
  EXPECT_EQ(planes(), screen);
  EXPECT_EQ(h.driver().drawing.cp_x, s.cp_x);
  EXPECT_EQ(h.driver().drawing.cp_y, s.cp_y);
  EXPECT_EQ(h.driver().drawing.clip_xmax, s.clip_xmax);
  EXPECT_EQ(h.driver().drawing.colour, s.colour);
}

// The example script renders; its panels show what its comments say.
TEST(LinesExample, Renders) {
  const std::filesystem::path planes_file = std::filesystem::path(testing::TempDir()) / "planar16_lines_example.planes";
  std::ifstream script(std::filesystem::path(PLANAR16_EXAMPLES_DIR) / "lines.calls");
  ASSERT_TRUE(script) << "examples/lines.calls";
  runner::RunOptions options;
  options.script_name = "lines.calls";
  options.planes_path = planes_file.string();
  options.quiet = true;
  std::ostringstream out, err;
  ASSERT_EQ(runner::run_script(script, options, out, err), runner::kExitOk) << err.str();
  EXPECT_EQ(err.str(), "");
  EXPECT_NE(out.str().find("state: colour=15 scale=1 table_scale=65535 cp=1010,545"), std::string::npos) << out.str();

  std::ifstream in(planes_file, std::ios::binary);
  const std::vector<char> planes{std::istreambuf_iterator<char>(in), {}};
  std::filesystem::remove(planes_file);
  ASSERT_EQ(planes.size(), 4u * 131072u);
  const auto pixel = [&](int x, int y) {
    int v = 0;
    for (int p = 0; p < 4; ++p) v |= ((planes[p * 131072 + y * 128 + x / 8] >> (7 - x % 8)) & 1) << p;
    return v;
  };
  // Clipped: nothing beyond the grey frame around the window.
  for (const Pixel& p : box(770, 320, 1020, 382)) ASSERT_EQ(pixel(p.x, p.y), 0) << p;
  for (const Pixel& p : box(990, 100, 1020, 300)) ASSERT_EQ(pixel(p.x, p.y), 0) << p;
  // Inverted twice: the colour band as it was above it.
  for (int x = 560; x <= 720; ++x) ASSERT_EQ(pixel(x, 600), pixel(x, 550)) << x;
  // XOR: the cross drawn twice left nothing at its lower left end; the star stayed.
  for (const Pixel& p : box(786, 742, 800, 752)) ASSERT_EQ(pixel(p.x, p.y), 0) << p;
  EXPECT_EQ(pixel(918, 650), 14);
}

// Seeded clip windows, most of them far from the screen, a few of them one or four
// units wide or with a bound anywhere, and coordinates on and beside their bounds, 8000h
// from them, at the 16-bit limits or anywhere.
struct Seeded45Degrees {
  std::mt19937 random;
  explicit Seeded45Degrees(uint32_t seed) : random(seed) {}
  int16_t any() { return static_cast<int16_t>(random()); }
  int16_t near(int32_t v) { return static_cast<int16_t>(v + static_cast<int32_t>(random() % 5) - 2); }
  int16_t limit() { return near(random() % 2 ? -32768 : 32767); }
  DrawingState window(uint32_t widest) {
    DrawingState s;
    const int16_t x0 = random() % 4 == 0 ? limit() : any();
    const int16_t y0 = random() % 4 == 0 ? limit() : any();
    const auto extent = [&] { return static_cast<int32_t>(random() % 3 == 0 ? random() % 4 : random() % widest); };
    s.clip_xmin = x0;
    s.clip_ymin = y0;
    s.clip_xmax = random() % 16 == 0 ? any() : wrap(x0 + extent());
    s.clip_ymax = random() % 16 == 0 ? any() : wrap(y0 + extent());
    return s;
  }
  int16_t coordinate(const DrawingState& s) {
    const Array<int16_t, 4> bounds{s.clip_xmin, s.clip_xmax, s.clip_ymin, s.clip_ymax};
    switch (random() % 4) {
      case 0: return any();
      case 1: return near(bounds[random() % 4]);
      case 2: return near(bounds[random() % 4] + 0x8000);
      default: return limit();
    }
  }
};

// The 45° test rejects only what the moves reject: seeded segments on 45° lines modulo
// 65536 (wrapped ends, differences of 8000h, far points on the bounds the test rules
// out, points on and beside the window's lines), in seeded windows, most of them far
// from the screen, each rejected by the test only where the moves alone reject it.
TEST(SegmentClip, The45DegreeTestRejectsOnlyWhatTheMovesReject) {
  Seeded45Degrees seeded(2027);
  auto& random = seeded.random;
  int rejected = 0, guarded = 0;
  for (int n = 0; n < 300000; ++n) {
    const DrawingState s = seeded.window(2048);
    const Array<int16_t, 4> bounds{s.clip_xmin, s.clip_xmax, s.clip_ymin, s.clip_ymax};
    const auto coordinate = [&] { return seeded.coordinate(s); };
    const bool anti = random() % 2 != 0;
    const int16_t d = random() % 3 == 0 ? seeded.limit() : coordinate();
    Point16 a{coordinate(), coordinate()};
    Point16 b{wrap(a.x + d), wrap(a.y + (anti ? -d : d))};
    if (random() % 8 == 0) {
      // b's far point on a bound: the test must leave such a segment to the moves.
      b = {wrap(bounds[random() % 2] + 0x8000), coordinate()};
      a = {wrap(b.x - d), wrap(b.y + (anti ? d : -d))};
      ++guarded;
    }
    if (!clip_moves_pass_by(s, a, b)) continue;
    ++rejected;
    Point16 ma = a, mb = b;
    ASSERT_FALSE(clip_by_moves(s, ma, mb)) << "window " << s.clip_xmin << "," << s.clip_ymin << " "
                                            << s.clip_xmax << "," << s.clip_ymax << " segment " << a.x << ","
                                            << a.y << " " << b.x << "," << b.y;
  }
  EXPECT_GT(rejected, 100000);
  EXPECT_GT(guarded, 10000);
  // Why the far point is ruled out: x + y of this segment misses the window, but its
  // first move ends on b + (8000h, 8000h), and the second, along y − x, finds a part
  // inside.
  DrawingState s;
  s.clip_xmin = 5088, s.clip_ymin = 20005, s.clip_xmax = 5787, s.clip_ymax = 20007;
  Point16 a{5786, 20009}, b{-26981, -12760};
  EXPECT_FALSE(clip_moves_pass_by(s, a, b));
  EXPECT_TRUE(clip_by_moves(s, a, b));
}

// A run of 45° segments moved by a step of −1, 0 or 1 in each coordinate: the run the
// test counts is the one the per-segment test gives, in seeded windows and segments as
// above, both ends wrapped, far points coming onto the bounds. Every segment of a short
// run is checked, the first and last 2048 of a long one, and the one after it is not
// rejected unless the run is cut at 65535 or the window's range is 0 or less (where the
// count stops early: a rising or falling value may wrap past the range).
TEST(SegmentClip, TheRunOfMovedSegmentsPassingByIsTheOnePerSegmentTestsGive) {
  Seeded45Degrees seeded(2028);
  auto& random = seeded.random;
  const auto moved = [](Point16 p, Point16 step, uint32_t t) {
    return Point16{wrap(p.x + step.x * static_cast<int32_t>(t)), wrap(p.y + step.y * static_cast<int32_t>(t))};
  };
  int runs = 0, ended_on_far_point = 0;
  for (int n = 0; n < 200000; ++n) {
    const DrawingState s = seeded.window(8192);
    const auto coordinate = [&] { return seeded.coordinate(s); };
    const bool anti = random() % 2 != 0;
    const int16_t d = random() % 3 == 0 ? seeded.limit() : coordinate();
    const Point16 a{coordinate(), coordinate()};
    const Point16 b{wrap(a.x + d), wrap(a.y + (anti ? -d : d))};
    const auto unit = [&] { return static_cast<int16_t>(static_cast<int32_t>(random() % 3) - 1); };
    const Point16 step{unit(), unit()};
    const uint32_t run = clip_moves_pass_by_run(s, a, b, step);
    const auto passes_by = [&](uint32_t t) { return clip_moves_pass_by(s, moved(a, step, t), moved(b, step, t)); };
    const auto where = [&](uint32_t t) {
      std::ostringstream o;
      o << "window " << s.clip_xmin << "," << s.clip_ymin << " " << s.clip_xmax << "," << s.clip_ymax << " segment "
        << a.x << "," << a.y << " " << b.x << "," << b.y << " step " << step.x << "," << step.y << " run " << run
        << " at " << t;
      return o.str();
    };
    ASSERT_EQ(run > 0, passes_by(0)) << where(0);
    if (run == 0) continue;
    ++runs;
    for (uint32_t t = 0; t < run; ++t) {
      if (t == 2048 && run > 4096) t = run - 2048;
      ASSERT_TRUE(passes_by(t)) << where(t);
    }
    const int32_t range = int32_t{s.clip_xmax} - s.clip_xmin + s.clip_ymax - s.clip_ymin;
    if (run < 0xFFFF && range > 0) {
      ASSERT_FALSE(passes_by(run)) << where(run);
      const Point16 far = moved(b, step, run);
      const int16_t far_x = wrap(far.x + 0x8000), far_y = wrap(far.y + 0x8000);
      if (anti && (far_x == s.clip_xmin || far_x == s.clip_xmax || far_y == s.clip_ymin || far_y == s.clip_ymax)) {
        ++ended_on_far_point;
      }
    }
  }
  EXPECT_GT(runs, 50000);
  EXPECT_GT(ended_on_far_point, 1000);
}

}  // namespace
}  // namespace planar16
