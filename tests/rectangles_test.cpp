// Rectangles filled, cleared and inverted as a host draws them.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "planar16/lines/rectangles.hpp"
#include "lines_support.hpp"

namespace planar16 {
namespace {

using test::box;
using test::model_line;
using test::Pixel;
using test::Pixels;

using Rectangles = test::HostScreen;

TEST_F(Rectangles, FromFarOutsideTheWindowTheWholeScreenAndNothingMore) {
  call("set_colour", {3});
  call("fill_rect", {-100, -100, 5000, 5000});
  // Columns 7 and 8 lie on either side of a byte boundary. Rows 511 and 512 lie on either side of
  // the window change: at 128 bytes a row, row 512 starts at byte 65,536.
  for (int y : {0, 511, 512, 767})
    for (int x : {0, 1, 7, 8, 1022, 1023}) EXPECT_EQ(pixel(x, y), 3) << x << "," << y;
  EXPECT_EQ(lit().size(), 1024u * 768u);
  EXPECT_TRUE(test::offscreen_untouched(h.pc().adapter()));
  call("invert_rect", {-100, -100, 5000, 5000});
  EXPECT_EQ(pixel(600, 600), 12);
  call("clear_rect", {-100, -100, 5000, 5000});
  EXPECT_TRUE(lit().empty());
}

TEST_F(Rectangles, CornersInTheWrongOrderDrawNothing) {
  for (const char* name : {"fill_rect", "invert_rect"}) {
    call(name, {300, 100, 200, 400});
    call(name, {200, 400, 300, 100});
    call(name, {300, 400, 200, 100});
  }
  EXPECT_TRUE(lit().empty());
  // On an empty screen a stray clear would go unseen, so the screen is filled before clear_rect
  // gets its reversed corners.
  call("fill_rect", {0, 0, 1023, 767});
  for (const auto& c : std::vector<std::array<int, 4>>{{300, 100, 200, 400}, {200, 400, 300, 100}}) {
    call("clear_rect", {c[0], c[1], c[2], c[3]});
  }
  EXPECT_EQ(lit().size(), 1024u * 768u);
}

TEST_F(Rectangles, ClearSetsColourZeroAndKeepsTheNeighboursInItsBytes) {
  call("set_colour", {5});
  call("fill_rect", {0, 0, 63, 20});
  call("set_colour", {2});
  call("xor_mode");  // clear_rect ignores colour and function
  // Column 0 of a byte is bit 80h, so columns 3 to 6 are 10h + 08h + 04h + 02h = 1Eh; E1h is the
  // rest, the pixels to keep.
  call("clear_rect", {3, 4, 6, 9});     // inside one byte: mask E1h
  // Column 13 is in byte 1 and column 50 in byte 6: both edge bytes are cleared in part, bytes 2
  // to 5 whole.
  call("clear_rect", {13, 12, 50, 15});  // across bytes
  for (const Pixel& p : box(0, 0, 63, 20)) {
    const bool cleared = (p.x >= 3 && p.x <= 6 && p.y >= 4 && p.y <= 9) ||
                         (p.x >= 13 && p.x <= 50 && p.y >= 12 && p.y <= 15);
    ASSERT_EQ(pixel(p.x, p.y), cleared ? 0 : 5) << p;
  }
}

TEST_F(Rectangles, FillInsideOneByteTakesOnlyItsColumns) {
  call("fill_rect", {3, 30, 6, 32});  // mask 1Eh
  EXPECT_EQ(lit(), box(3, 30, 6, 32));
}

TEST_F(Rectangles, InvertTurnsFiveIntoTenAndTwiceRestores) {
  call("set_colour", {5});
  call("fill_rect", {10, 10, 200, 100});
  call("set_colour", {9});
  // Overlaps the first fill in columns 150 to 200, rows 50 to 100, so the later inversions also
  // cross mixed values.
  call("fill_rect", {150, 50, 400, 300});
  // The planes are compared because lit() could not tell 5 from its inverse 10: both are lit.
  const std::vector<uint32_t> before = planes();
  call("invert_rect", {20, 20, 30, 30});
  EXPECT_EQ(pixel(20, 20), 10);
  EXPECT_EQ(pixel(19, 20), 5);
  call("invert_rect", {20, 20, 30, 30});
  EXPECT_EQ(planes(), before);
  // A large block cutting through the second fill, a single column over the full height, and
  // full-width rows on both sides of row 512.
  for (const auto& c : std::vector<std::array<int, 4>>{{5, 5, 390, 290}, {77, 0, 77, 767}, {0, 505, 1023, 519}}) {
    call("invert_rect", {c[0], c[1], c[2], c[3]});
    call("invert_rect", {c[0], c[1], c[2], c[3]});
    EXPECT_EQ(planes(), before);
  }
}

TEST_F(Rectangles, OneColumnIsTheVerticalLineAndOnePixelIsOnePixel) {
  call("fill_rect", {40, 100, 40, 600});
  const Pixels column = lit();
  EXPECT_EQ(column, box(40, 100, 40, 600));
  // Without this clear, the pixels of the fill would still be there and the line would match even
  // if it drew nothing.
  call("clear_rect", {0, 0, 1023, 767});
  call("line", {40, 600, 40, 100});
  EXPECT_EQ(lit(), column);
  call("clear_rect", {0, 0, 1023, 767});
  call("fill_rect", {41, 7, 41, 7});
  EXPECT_EQ(lit(), (Pixels{{41, 7}}));
}

// Rows 500..520 go through both windows; every path writes exactly the rectangle.
TEST_F(Rectangles, RowsAcrossRow512) {
  call("set_colour", {15});
  call("fill_rect", {0, 490, 1023, 530});
  struct Case {
    int x1, x2;
  };
  // One column, columns inside one byte, partial bytes at both ends with whole bytes between, and
  // the full width.
  for (const Case& c : {Case{5, 5}, Case{3, 6}, Case{3, 900}, Case{0, 1023}}) {
    SCOPED_TRACE(testing::Message() << c.x1 << ".." << c.x2);
    call("clear_rect", {c.x1, 500, c.x2, 520});
    Pixels expected = box(0, 490, 1023, 530);
    std::erase_if(expected, [&](Pixel p) { return p.x >= c.x1 && p.x <= c.x2 && p.y >= 500 && p.y <= 520; });
    EXPECT_EQ(lit(), expected);
    call("invert_rect", {c.x1, 500, c.x2, 520});
    // The cleared pixels go from 0 to 15, which brings back all 41 rows. An inversion that strayed
    // onto a neighbour would turn its 15 into 0 and lower the count.
    EXPECT_EQ(lit().size(), 1024u * 41u);
    call("clear_rect", {c.x1, 500, c.x2, 520});
    call("fill_rect", {c.x1, 500, c.x2, 520});
    EXPECT_EQ(lit().size(), 1024u * 41u);
  }
}

// Rows of the whole width go as one run a window; where the part in window B000h is one
// row, the run is that row.
TEST_F(Rectangles, FullWidthRowsWhosePartBelowRow511IsOneRow) {
  // Row 600 lies wholly in the second window; the other two cases reach it with row 512 alone, and
  // the last also has just one row, 511, in the first.
  for (const auto& c : std::vector<std::array<int, 4>>{{0, 600, 1023, 600}, {0, 500, 1023, 512}, {0, 511, 1023, 512}}) {
    SCOPED_TRACE(testing::Message() << c[1] << ".." << c[3]);
    call("clear_rect", {0, 0, 1023, 767});
    call("fill_rect", {c[0], c[1], c[2], c[3]});
    EXPECT_EQ(lit(), box(c[0], c[1], c[2], c[3]));
  }
}

// Random rectangles over a patterned screen: each routine changes exactly the pixels
// of the clipped rectangle, as the colour rules say.
TEST_F(Rectangles, RandomRectanglesChangeExactlyTheirPixels) {
  for (int c = 1; c < 16; ++c) {
    call("set_colour", {c});
    call("line", {0, 40 * c, 1023, 40 * c + 300});
    call("fill_rect", {60 * c, 0, 60 * c + 25, 767});
  }
  // The origin is where the window's top left corner lands on the screen. Being equal to that
  // corner here, it leaves coordinates unshifted, so the model needs only the clipping.
  call("set_clip", {50, 40, 950, 730});
  call("set_origin", {50, 40});
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> x_at(0, 1023), y_at(0, 767), colour(0, 15), routine(0, 2), function(0, 1);
  std::vector<uint8_t> screen(1024 * 768);
  // The model starts from what the screen shows, so the drawing of the pattern itself is not under
  // test.
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x) screen[y * 1024 + x] = pixel(x, y);
  for (int i = 0; i < 300; ++i) {
    int x1 = x_at(rng), x2 = x_at(rng), y1 = y_at(rng), y2 = y_at(rng);
    // Corners are put in order because a reversed pair draws nothing.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (i % 5 == 0) x2 = x1;
    const int c = colour(rng), r = routine(rng);
    const bool xor_function = function(rng);
    call(xor_function ? "xor_mode" : "normal_mode");
    call("set_colour", {c});
    call(r == 0 ? "clear_rect" : r == 1 ? "fill_rect" : "invert_rect", {x1, y1, x2, y2});
    SCOPED_TRACE(testing::Message() << r << " " << x1 << "," << y1 << " " << x2 << "," << y2);
    const uint8_t mask = PlaneMaskMap[c];
    for (int y = std::max(y1, 40); y <= std::min(y2, 730); ++y) {
      for (int x = std::max(x1, 50); x <= std::min(x2, 950); ++x) {
        uint8_t& v = screen[y * 1024 + x];
        // Clear and invert ignore colour and function. A normal fill ORs its planes in: mask 3
        // over 4 gives 7, not 3; with XOR, 3 over 6 gives 5.
        v = r == 0 ? 0 : r == 2 ? v ^ 15 : xor_function ? v ^ mask : v | mask;
      }
    }
    // The screen is compared after every tenth call, so the rectangle named in a failure may not
    // be the one that caused it.
    if (i % 10 != 9) continue;
    for (int y = 0; y < 768; ++y)
      for (int x = 0; x < 1024; ++x) ASSERT_EQ(pixel(x, y), screen[y * 1024 + x]) << x << "," << y;
  }
}

TEST_F(Rectangles, TheAdapterIsLeftAsEachRoutineSays) {
  call("set_colour", {6});
  call("xor_mode");
  struct Case {
    const char* name;
    uint8_t function, map_mask;
  };
  // In the data rotate register 10h selects OR and 18h XOR. Only fill_rect takes the stored
  // function and the planes of colour 6.
  for (const Case& c : {Case{"clear_rect", 0x10, 0x0F}, Case{"invert_rect", 0x10, 0x0F},
                        Case{"fill_rect", 0x18, 0x06}}) {
    SCOPED_TRACE(c.name);
    call(c.name, {10, 10, 100, 20});
    EXPECT_EQ(h.pc().adapter().graphics(kGraphicsMode), kWriteMode0);
    EXPECT_EQ(h.pc().adapter().graphics(kGraphicsDataRotate), c.function);
    EXPECT_EQ(h.pc().adapter().sequencer(kSequencerMapMask) & 0x0F, c.map_mask);
  }
  // The stored function is untouched: a line after them still draws with XOR.
  call("clear_rect", {0, 0, 1023, 767});
  // Leaves OR in the adapter, so the lines below must set XOR again themselves. Drawn twice they
  // then cancel out; with OR the row would stay lit.
  call("invert_rect", {0, 0, 0, 0});
  call("line", {0, 300, 1023, 300});
  call("line", {0, 300, 1023, 300});
  EXPECT_EQ(lit(), (Pixels{{0, 0}}));
}

// The host reaches the three routines by slot number: 43 clears, 44 fills, 45 inverts.
TEST_F(Rectangles, SlotsFortyThreeToFortyFiveClearFillAndInvert) {
  call("set_colour", {5});
  call("fill_rect", {0, 0, 99, 99});
  call("set_colour", {3});
  for (const int slot : {43, 44, 45}) {
    // Gives columns 10 to 19, 30 to 39 and 50 to 59; the samples below fall inside each, and
    // column 75 outside them all.
    const int x = 10 + 20 * (slot - 43);
    ASSERT_TRUE(h.call(slot, {test::w(x), 10, test::w(x + 9), 19}).returned);
  }
  EXPECT_EQ(pixel(15, 15), 0);
  EXPECT_EQ(pixel(35, 15), 5 | 3);
  EXPECT_EQ(pixel(55, 15), 5 ^ 15);
  EXPECT_EQ(pixel(75, 15), 5);
}

// Outside the contract: a window mapped partly off the screen is cut to the screen.
TEST_F(Rectangles, AWindowMappedOffTheScreenIsCutToIt) {
  call("set_origin", {900, 700});
  call("fill_rect", {0, 0, 500, 500});
  EXPECT_EQ(lit(), box(900, 700, 1023, 767));
  // This puts the whole window off the screen, so the inversion must change nothing.
  call("set_origin", {-30000, 30000});
  call("invert_rect", {0, 0, 1023, 767});
  call("set_origin", {-500, -600});
  call("invert_rect", {0, 0, 1023, 767});
  EXPECT_TRUE(test::offscreen_untouched(h.pc().adapter()));
  // The window's last corner lands at 1023 - 500 = 523 and 767 - 600 = 167, clear of the earlier
  // fill, which therefore stays lit.
  Pixels expected = box(0, 0, 523, 167);
  for (const Pixel& p : box(900, 700, 1023, 767)) expected.push_back(p);
  EXPECT_EQ(lit(), test::sorted(expected));
}

}  // namespace
}  // namespace planar16
