// Bitmaps drawn at the current position, clipped, shifted and oriented, as a host draws
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>


#include "screen_support.hpp"

namespace planar16 {
namespace {

using test::box;
using test::Pixel;
using test::Pixels;

struct Bitmaps : test::ScreenHost {
  // The pixels a bitmap of `rows` × `bytes_per_row` bytes sets with its top-left pixel at
  // device (x, y), keeping only its columns first..last.
  static Pixels pixels_of(const std::vector<uint8_t>& bytes, int bytes_per_row, int x, int y, int first_row = 0,
                          int last_row = -1, int first = 0, int last = -1) {
    const int rows = static_cast<int>(bytes.size()) / bytes_per_row;
    if (last_row < 0) last_row = rows - 1;
    if (last < 0) last = 8 * bytes_per_row - 1;
    Pixels p;
    for (int r = first_row; r <= last_row; ++r)
      for (int k = first; k <= last; ++k)
        if (bytes[r * bytes_per_row + k / 8] >> (7 - k % 8) & 1) p.push_back({x + k, y + r});
    return test::sorted(p);
  }
};

const std::vector<uint8_t> kTwoByThree = {0xC3, 0x81, 0xFF, 0xFF, 0x81, 0xC3};

TEST_F(Bitmaps, AlignedAndShiftedRowsSetOnlyTheirOnesAndKeepTheNeighbours) {
  call("set_colour", {6});
  call("fill_rect", {0, 0, 1023, 80});
  call("set_colour", {9});
  for (const int x : {16, 8 * 9 + 3}) {  // aligned, and 8k + 3: three video bytes a row
    call("move_to", {x, 40});
    bitmap(kTwoByThree, 3, 2, 0, 0);
    const Pixels drawn = pixels_of(kTwoByThree, 2, x, 40);
    for (int yy = 38; yy <= 44; ++yy)
      for (int xx = x - 8; xx < x + 24; ++xx) {
        const bool set = std::find(drawn.begin(), drawn.end(), Pixel{xx, yy}) != drawn.end();
        ASSERT_EQ(pixel(xx, yy), set ? (6 | 9) : 6) << xx << "," << yy;
      }
  }
  EXPECT_EQ(cp(), (Pixel{75, 40}));
}

TEST_F(Bitmaps, ALeftCutDropsWholeBytesAndARightCutLikewise) {
  const std::vector<uint8_t> ones(3 * 4, 0xFF);  // 4 rows of 24 pixels
  call("set_clip", {100, 0, 1023, 767});
  call("set_origin", {100, 0});
  struct Case {
    int x, first_drawn;
  };
  for (const Case c : {Case{99, 107}, Case{95, 103}, Case{92, 100}, Case{91, 107}}) {
    call("clear_rect", {0, 0, 1023, 767});
    call("move_to", {c.x, 10});
    bitmap(ones, 4, 3, 0, 0);
    EXPECT_EQ(lit(), box(c.first_drawn, 10, c.x + 23, 13)) << "left edge " << 100 - c.x << " pixels out";
  }
  call("set_clip", {0, 0, 500, 767});
  call("set_origin", {0, 0});
  call("clear_rect", {0, 0, 1023, 767});
  call("move_to", {480, 10});  // the last pixel lies at 503: the last byte goes
  bitmap(ones, 4, 3, 0, 0);
  EXPECT_EQ(lit(), box(480, 10, 495, 13));
}

TEST_F(Bitmaps, BottomAndTopCutsAreExactToTheRow) {
  const std::vector<uint8_t> rows = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04};
  call("set_clip", {0, 20, 1023, 40});
  call("set_origin", {0, 20});
  call("move_to", {200, 37});  // y + rows − 1 = ymax + 2
  bitmap(rows, 6, 1, 0, 0);
  EXPECT_EQ(lit(), pixels_of(rows, 1, 200, 37, 0, 3));
  call("clear_rect", {0, 0, 1023, 767});
  call("move_to", {200, 18});
  bitmap(rows, 6, 1, 0, 0);
  EXPECT_EQ(lit(), pixels_of(rows, 1, 200, 18, 2, 5));
}

TEST_F(Bitmaps, OneOutsideTheWindowDrawsNothingAndStillMovesThePosition) {
  call("set_clip", {0, 100, 1023, 767});
  call("move_to", {300, 90});
  bitmap(kTwoByThree, 3, 2, 10, 5);  // rows 95 to 97, above the window
  EXPECT_TRUE(lit().empty());
  EXPECT_EQ(cp(), (Pixel{310, 95}));
  bitmap(kTwoByThree, 3, 2, 800, 0);  // right of the window
  EXPECT_TRUE(lit().empty());
  EXPECT_EQ(cp(), (Pixel{1110, 95}));
  call("move_to", {203, 300});
  h.begin_call();
  const std::vector<uint8_t> ones_before = {0xFF, 0xFF, 0xFF};
  bitmap_at(h.place(ones_before).plus(1), 3, 0, 0, 0);  // rows of no bytes, at a shifted column
  EXPECT_TRUE(lit().empty());
}

TEST_F(Bitmaps, AtScaleTwoTheBitmapSpansTwiceItsPixelsForClippingOnly) {
  call("set_scale", {2});
  call("set_clip", {0, 0, 199, 1535});
  const std::vector<uint8_t> ones(2 * 2, 0xFF);  // 2 rows of 16 pixels: 32 logical units
  call("move_to", {168, 100});                    // device column 84; ends at unit 199
  bitmap(ones, 2, 2, 0, 0);
  EXPECT_EQ(lit(), box(84, 50, 99, 51));
  call("clear_rect", {0, 0, 2047, 1535});
  call("move_to", {170, 100});  // two units over: 1 bitmap pixel, so the last byte goes
  bitmap(ones, 2, 2, 0, 0);
  EXPECT_EQ(lit(), box(85, 50, 92, 51));
  call("clear_rect", {0, 0, 2047, 1535});
  call("set_clip", {21, 0, 199, 1535});
  call("move_to", {0, 100});  // 21 units left of the window: 11 pixels, two bytes dropped
  bitmap(std::vector<uint8_t>(3 * 2, 0xFF), 2, 3, 0, 0);
  EXPECT_EQ(lit(), box(-10 + 16, 50, -10 + 23, 51));  // corner at −(21 / 2) = −10
}

// The stored bitmaps of the orientation cases: 16 × 8 with one pixel in each top corner
// and the bottom-left one, and a 3-row bitmap 11 pixels wide.
const std::vector<uint8_t> kCorners = {0x80, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x00};
const std::vector<uint8_t> kThreeRows = {0xE0, 0x20, 0x80, 0x00, 0x00, 0x40};

TEST_F(Bitmaps, QuarterTurnsPutTheCornersWhereTheTableSays) {
  call("move_to", {100, 100});
  bitmap(kCorners, 16, 1, 0, 0, 15, 7, 1);  // counter-clockwise: 16 rows of one byte
  EXPECT_EQ(lit(), test::sorted({{100, 115}, {100, 100}, {107, 115}}));
  call("clear_rect", {0, 0, 1023, 767});
  bitmap(kCorners, 16, 1, 0, 0, 15, 7, 3);  // clockwise
  EXPECT_EQ(lit(), test::sorted({{107, 100}, {107, 115}, {100, 100}}));
}

TEST_F(Bitmaps, MirrorsKeepTheSpareBitsWhereTheyBelong) {
  call("move_to", {200, 100});
  bitmap(kThreeRows, 3, 2, 0, 0, 10, 2, 6);  // rows in the order 2, 1, 0, whole bytes
  EXPECT_EQ(lit(), test::sorted({{209, 100}, {200, 101}, {200, 102}, {201, 102}, {202, 102}, {210, 102}}));
  call("clear_rect", {0, 0, 1023, 767});
  bitmap(kThreeRows, 3, 2, 0, 0, 10, 2, 4);  // each row mirrored within its 11 pixels
  EXPECT_EQ(lit(), test::sorted({{210, 100}, {209, 100}, {208, 100}, {200, 100}, {210, 101}, {201, 102}}));
}

TEST_F(Bitmaps, CodesBeyondSevenFoldOntoTheEight) {
  for (const auto& [code, same_as] : std::vector<std::pair<int, int>>{{9, 2}, {13, 5}, {0x80, 2}, {0x1FD, 5}}) {
    call("clear_rect", {0, 0, 1023, 767});
    call("move_to", {100, 100});
    const bool quarter = same_as == 5;
    bitmap(kCorners, quarter ? 16 : 8, quarter ? 1 : 2, 0, 0, 15, 7, same_as);
    const Pixels expected = lit();
    call("clear_rect", {0, 0, 1023, 767});
    bitmap(kCorners, quarter ? 16 : 8, quarter ? 1 : 2, 0, 0, 15, 7, code);
    EXPECT_EQ(lit(), expected) << "code " << code;
    EXPECT_FALSE(expected.empty());
  }
}

TEST_F(Bitmaps, TheTransformLeavesItsWorkInTheScratchBuffer) {
  call("move_to", {100, 100});
  bitmap(kThreeRows, 3, 2, 0, 0, 10, 2, 6);
  EXPECT_EQ(scratch_bytes(0x2000, 6), (std::vector<uint8_t>{0x00, 0x40, 0x80, 0x00, 0xE0, 0x20}));
  h.pc().memory().fill(scratch(), 0x40, 0x5A);
  bitmap(kCorners, 16, 1, 0, 0, 15, 7, 1);
  // ((15 + 9) × (7 + 9) / 8 + 1) / 2 + 1 = 25 words cleared: the 16 result bytes and
  // 34 zeros; the bytes after them keep what they held.
  std::vector<uint8_t> expected(64, 0x5A);
  std::fill_n(expected.begin(), 50, 0);
  expected[0] = 0x80, expected[15] = 0x81;
  EXPECT_EQ(scratch_bytes(0, 64), expected);
}

TEST_F(Bitmaps, AStoredBitmapInTheScratchBufferTurnsAsItWas) {
  call("fill_rect", {8, 200, 15, 207});  // one byte column of 8 rows: a band of 8 rows
  band(200, 8);
  call("move_to", {300, 300});
  // The band's 8 rows of 1024 pixels turned clockwise are 1024 rows of one byte, though
  // the turn clears the band's bytes before it sets the first pixel: the square at
  // columns 8 to 15 comes back as rows 8 to 15.
  bitmap_at(scratch(), 1024, 1, 0, 0, 1023, 7, 3);
  EXPECT_EQ(lit(), test::joined({box(8, 200, 15, 207), box(300, 308, 307, 315)}));
}

TEST_F(Bitmaps, CallsBeyondTheTransformLimitsAreRefused) {
  h.pc().memory().fill(scratch(), 0x4000, 0x77);
  const std::vector<uint8_t> ones(0x2000, 0xFF);
  struct Case {
    const char* what;
    int rows, bytes_per_row, last_col, last_row, code;
  };
  const Case cases[] = {
      {"(A + 9) × (C + 9) = 65536", 248, 31, 247, 247, 1},
      {"a turn after the mirror clears into the copy", 247, 32, 246, 248, 5},
      {"the screen bitmap reads past the mirror's half", 9, 1000, 7, 7, 6},
      {"no pixel", 1, 1, -1, 0, 2},
  };
  for (const Case& c : cases) {
    call("move_to", {0, 0});
    bitmap(ones, c.rows, c.bytes_per_row, 0, 0, c.last_col, c.last_row, c.code);
    EXPECT_TRUE(lit().empty()) << c.what;
    EXPECT_EQ(scratch_bytes(0, 0x4000), std::vector<uint8_t>(0x4000, 0x77)) << c.what;
  }
  call("release_buffers");
  call("move_to", {0, 0});
  bitmap(kCorners, 16, 1, 5, 6, 15, 7, 1);
  EXPECT_TRUE(lit().empty()) << "no ScratchBuffer";
  EXPECT_EQ(cp(), (Pixel{5, 6}));
  bitmap(kCorners, 8, 2, 0, 0);  // code 0 needs none
  EXPECT_EQ(lit(), pixels_of(kCorners, 2, 5, 6));
}

// Random bitmaps, positions, clip windows, scales, colours and orientations against the
// pixel-by-pixel reference.
TEST_F(Bitmaps, RandomCallsMatchThePixelReference) {
  std::mt19937 rng(7101);
  auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  test::ScreenModel model;
  for (int i = 0; i < 3000; ++i) {
    test::BitmapReference ref;
    ref.scale = below(4) == 0 ? 2 + below(3) : 1;
    const int z = ref.scale;
    ref.origin_x = below(600), ref.origin_y = below(500);
    ref.xmin = below(400) - 200, ref.ymin = below(400) - 200;
    ref.xmax = ref.xmin + z * below(1024 - ref.origin_x);
    ref.ymax = ref.ymin + z * below(768 - ref.origin_y);
    ref.xor_function = below(2) == 0;
    const int colour = 1 + below(15);
    ref.plane_mask = static_cast<uint8_t>(colour == 7 ? 8 : colour == 8 ? 7 : colour);
    call("set_scale", {z});
    call("set_clip", {ref.xmin, ref.ymin, ref.xmax, ref.ymax});
    call("set_origin", {ref.origin_x, ref.origin_y});
    call(ref.xor_function ? "xor_mode" : "normal_mode");
    call("set_colour", {colour});

    const int code = below(3) == 0 ? 0 : below(256);
    const int a = below(40), c = below(30);
    std::vector<uint8_t> stored(static_cast<size_t>((c + 1) * (a / 8 + 1)));
    for (uint8_t& b : stored) b = static_cast<uint8_t>(rng());
    const test::PixelBitmap screen =
        code == 0 ? test::unpack(stored, c + 1, a / 8 + 1) : test::oriented(stored, a, c, code);
    const int x = ref.xmin + below(ref.xmax - ref.xmin + 160) - 100;
    const int y = ref.ymin + below(ref.ymax - ref.ymin + 100) - 60;
    call("move_to", {x, y});
    bitmap(stored, screen.rows, screen.width / 8, 0, 0, a, c, code);
    ref.draw(model, screen, x, y);
    const auto words = h.pc().adapter().words();
    ASSERT_TRUE(std::equal(model.words.begin(), model.words.end(), words.begin()))
        << "case " << i << ": code " << code << " A " << a << " C " << c << " at " << x << "," << y << " scale " << z;
  }
}

// The example script renders; its panels show what its comments say.
TEST(ScreenExample, Renders) {
  std::ifstream script(std::filesystem::path(PLANAR16_EXAMPLES_DIR) / "screen.calls");
  ASSERT_TRUE(script) << "examples/screen.calls";
  const test::ScriptRun run = test::run_with_planes(script, "screen.calls");
  ASSERT_EQ(run.status, runner::kExitOk) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find(": 00 00 00 00 02 00 80 00\n"), std::string::npos) << run.out;
  ASSERT_EQ(run.planes.size(), 4u * 131072u);
  const auto pixel = [&](int x, int y) { return run.pixel(x, y); };
  EXPECT_EQ(pixel(24 + 1, 36 + 1), 14);        // code 0: the top bar starts at column 1
  EXPECT_EQ(pixel(528 + 30, 36 + 1), 14);      // code 4: and ends at column 30
  EXPECT_EQ(pixel(528 + 1, 36 + 1), 0);
  EXPECT_EQ(pixel(205, 340), 4);               // the crosshair's arm: light cyan inverted
  EXPECT_EQ(pixel(200, 340), 11);              // its centre, inverted twice
  EXPECT_EQ(pixel(325, 380), 15);              // the arrow's hot spot, and its black rim
  EXPECT_EQ(pixel(326, 380), 0);
  EXPECT_EQ(pixel(700, 300), 11);              // the restored stripes inside the block
  EXPECT_EQ(pixel(600, 210), 14);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 1024; ++x) ASSERT_EQ(pixel(x, 575 + y) != 0, pixel(x, 495 + y) != 0) << x << "," << y;
}

}  // namespace
}  // namespace planar16
