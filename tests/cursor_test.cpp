// The crosshair and the arrow as a host shows, moves and hides them.
#include <gtest/gtest.h>

#include <vector>

#include "planar16/screen/screen.hpp"
#include "screen_support.hpp"

namespace planar16 {
namespace {

using test::Pixel;

struct Cursor : test::ScreenHost {
  Cursor() {
    // A background of vertical stripes two pixels wide in colours 1 to 14, so that
    // every pixel the arrow covers differs from its neighbours.
    for (int x = 0; x < 1024; x += 2) {
      call("set_colour", {1 + (x / 2) % 14});
      call("fill_rect", {x, 0, x + 1, 767});
    }
    call("set_colour", {15});
    background = screen();
  }

  void place(int show, int x, int y) { call("place_cursor", {show, x, y}); }
  bool visible() { return h.driver().screen.cursor.cursor_visible != 0; }
  // Host colours 7 and 8 take each other's planes.
  static uint8_t stripe(int x) {
    const int c = 1 + (x / 2) % 14;
    return static_cast<uint8_t>(c == 7 ? 8 : c == 8 ? 7 : c);
  }
  // The visible rows (the arrow's save area keeps the last background it saved).
  std::vector<uint32_t> screen() {
    const std::vector<uint32_t> words = all_words();
    return {words.begin(), words.begin() + test::kScreenWords};
  }

  // The arrow's `rows` rows with its hot spot at (x, y) over the stripes, and every
  // pixel round it as it was.
  void expect_arrow(int x, int y, int rows) {
    for (int yy = std::max(0, y - 2); yy <= std::min(767, y + 17); ++yy) {
      for (int xx = std::max(0, x - 9); xx <= std::min(1023, x + 16); ++xx) {
        uint8_t expected = stripe(xx);
        const int r = yy - y, k = xx - x;
        if (r >= 0 && r < rows && k >= 0 && k < 8) {
          const char c = ArrowPicture[r][k];
          if (c == 'W') expected = 15;
          if (c == 'K') expected = 0;
        }
        ASSERT_EQ(pixel(xx, yy), expected) << "arrow at " << x << "," << y << ": pixel " << xx << "," << yy;
      }
    }
  }

  std::vector<uint32_t> background;
};

TEST_F(Cursor, TheArrowCoversItsRowsAndGoesAsItCame) {
  struct Case {
    int x, y, rows;  // rows 0: not drawn
  };
  const Case cases[] = {{5, 100, 15},   {1016, 300, 15}, {1017, 300, 0}, {400, 752, 15},
                        {400, 760, 7},  {403, 766, 1},   {400, 767, 0},  {0, 0, 15},
                        {601, 505, 15}};  // 505: rows 505 to 519 straddle 511 and 512
  for (const Case& c : cases) {
    place(1, c.x, c.y);
    EXPECT_EQ(visible(), c.rows != 0) << c.x << "," << c.y;
    if (c.rows == 0) {
      EXPECT_EQ(screen(), background) << c.x << "," << c.y;
      continue;
    }
    expect_arrow(c.x, c.y, c.rows);
    place(0, 0, 0);
    EXPECT_EQ(screen(), background) << c.x << "," << c.y;
    EXPECT_FALSE(visible());
  }
}

TEST_F(Cursor, TheBackgroundWaitsInTheOffScreenSaveArea) {
  place(1, 1005, 510);  // two bytes a row, rows 510 to 524
  const std::vector<uint32_t> shown = all_words();
  for (int r = 0; r < 15; ++r) {
    for (int b = 0; b < 2; ++b) {
      ASSERT_EQ(shown[test::kArrowSaveWord + 2 * r + b], background[(510 + r) * 128 + 125 + b]) << r << "," << b;
    }
  }
  EXPECT_EQ(shown[test::kArrowSaveWord + 30], 0u);  // the 32-byte area's last two stay free
  // The arrow is black and white whatever the colour and function, and leaves write
  // mode 0, OR and all planes enabled behind.
  place(0, 0, 0);
  call("xor_mode");
  call("set_colour", {3});
  place(1, 40, 40);
  expect_arrow(40, 40, 15);
  const pc::EmulatedAdapter& a = h.pc().adapter();
  EXPECT_EQ(a.graphics(5), 0x00);
  EXPECT_EQ(a.graphics(3), 0x10);
  EXPECT_EQ(a.sequencer(2), 0x0F);
}

TEST_F(Cursor, OverlappingMovesLeaveNoTraceOfTheEarlierPlaces) {
  for (const Pixel p : {Pixel{100, 100}, {103, 105}, {98, 96}, {98, 97}, {300, 500}, {301, 510}}) {
    place(1, p.x, p.y);
    expect_arrow(p.x, p.y, 15);
  }
  place(0, 0, 0);
  EXPECT_EQ(screen(), background);
}

TEST_F(Cursor, TheArrowIsMappedAndGivesUpLeftOfOrAboveTheWindow) {
  call("set_clip", {100, 200, 300, 400});
  call("set_origin", {50, 60});
  place(1, 99, 250);
  EXPECT_FALSE(visible());
  place(1, 150, 199);
  EXPECT_FALSE(visible());
  place(1, 900, 950);  // device row 810: off the screen
  EXPECT_FALSE(visible());
  place(1, 900, 300);  // beyond the window's maximum corner: device (850, 160)
  expect_arrow(850, 160, 15);
  place(0, 0, 0);
  call("set_scale", {2});
  place(1, 121, 241);  // offsets 21 and 41 halved
  expect_arrow(60, 80, 15);
}

TEST_F(Cursor, TheCrosshairInvertsTwoArmsAndTheCentreKeeps) {
  call("set_cursor_style", {1, 10});
  place(1, 500, 400);
  for (int i = -12; i <= 12; ++i) {
    const bool on_arm = i >= -10 && i <= 10 && i != 0;
    EXPECT_EQ(pixel(500 + i, 400), on_arm ? stripe(500 + i) ^ 15 : stripe(500 + i)) << i;
    EXPECT_EQ(pixel(500, 400 + i), on_arm ? stripe(500) ^ 15 : stripe(500)) << i;
  }
  EXPECT_EQ(h.driver().screen.cursor.cursor_x, 500);
  place(1, 510, 395);  // the old one goes first
  place(0, 0, 0);
  EXPECT_EQ(screen(), background);
  call("set_clip", {0, 0, 100, 100});
  place(1, 500, 400);  // clipped away, and still shown
  EXPECT_TRUE(visible());
  EXPECT_EQ(screen(), background);
}

TEST_F(Cursor, AStyleChangeErasesInTheOldStyle) {
  call("set_cursor_style", {1, 6});
  place(1, 200, 200);
  call("set_cursor_style", {0, 10});
  EXPECT_EQ(screen(), background);
  EXPECT_FALSE(visible());
  place(1, 200, 200);
  expect_arrow(200, 200, 15);
  call("set_cursor_style", {7, -3});  // a negative size draws no crosshair
  EXPECT_EQ(screen(), background);
  place(1, 200, 200);
  EXPECT_TRUE(visible());
  EXPECT_EQ(screen(), background);
}

TEST_F(Cursor, HidingTwiceDoesNothingTheSecondTime) {
  place(1, 300, 300);
  place(0, 0, 0);
  call("fill_rect", {296, 296, 320, 320});  // drawn where the arrow stood
  const std::vector<uint32_t> drawn = screen();
  place(0, 0, 0);
  EXPECT_EQ(screen(), drawn);
}

}  // namespace
}  // namespace planar16
