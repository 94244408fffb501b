// One screen rectangle saved off-screen and restored; screen rows read back as a band.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "planar16/host/host.hpp"
#include "screen_support.hpp"

namespace planar16 {
namespace {

using test::kRegionSaveWord;

constexpr uint32_t kWhite = 0xFFFFFFFF;  // colour 15: every plane of the byte set

struct Regions : test::ScreenHost {
  Regions() {
    paint();
    painted = screen();
  }

  // Slanted lines of all sixteen colours over colour 0, so that neighbouring byte
  // addresses differ.
  void paint() {
    call("clear_rect", {0, 0, 1023, 767});
    for (int y = 0; y < 768; ++y) {
      call("set_colour", {y % 16});
      call("line", {0, y, 1023, (y + 300) % 768});
    }
  }

  std::vector<uint32_t> screen() {
    const std::vector<uint32_t> words = all_words();
    return {words.begin(), words.begin() + test::kScreenWords};
  }
  void save(int x1, int y1, int x2, int y2) { call("save_region", {x1, y1, x2, y2}); }
  void restore() { call("restore_region"); }
  void scribble() {
    call("set_colour", {15});
    call("fill_rect", {0, 0, 1023, 767});
  }

  std::vector<uint32_t> painted;
};

TEST_F(Regions, ARectangleIsWidenedToWholeBytesAndRestoredOnce) {
  save(13, 20, 30, 21);  // x1 becomes 8: columns 8 to 31, three bytes, two rows
  const SavedRegion& r = h.driver().screen.region;
  EXPECT_EQ(r.region_bytes, 3);
  EXPECT_EQ(r.region_rows, 2);
  const std::vector<uint32_t> words = all_words();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(words[kRegionSaveWord + i], painted[(20 + i / 3) * 128 + 1 + i % 3]) << i;
  EXPECT_EQ(words[kRegionSaveWord + 6], 0u);
  scribble();
  restore();
  std::vector<uint32_t> expected(test::kScreenWords, kWhite);
  for (int y = 20; y <= 21; ++y)
    for (int b = 1; b <= 3; ++b) expected[y * 128 + b] = painted[y * 128 + b];
  EXPECT_EQ(screen(), expected);
  scribble();
  restore();  // nothing waits any more
  EXPECT_EQ(screen(), std::vector<uint32_t>(test::kScreenWords, kWhite));
}

TEST_F(Regions, ASecondSaveReplacesTheFirst) {
  save(100, 100, 200, 150);
  save(600, 300, 700, 350);
  scribble();
  restore();
  restore();
  const std::vector<uint32_t> now = screen();
  EXPECT_EQ(now[300 * 128 + 75], painted[300 * 128 + 75]);
  EXPECT_EQ(now[100 * 128 + 12], kWhite);
}

TEST_F(Regions, RectanglesAcrossTheWindowsAndAsLargeAsTheAreaComeBackWhole) {
  for (const auto& c : std::vector<std::array<int, 4>>{{3, 500, 1020, 520}, {0, 0, 1023, 253}, {0, 514, 1023, 767}}) {
    save(c[0], c[1], c[2], c[3]);
    scribble();
    restore();
    const std::vector<uint32_t> now = screen();
    for (int y = 0; y < 768; ++y)
      for (int b = 0; b < 128; ++b) {
        const bool inside = y >= c[1] && y <= c[3] && b >= c[0] / 8 && b <= c[2] / 8;
        ASSERT_EQ(now[y * 128 + b], inside ? painted[y * 128 + b] : kWhite) << y << "," << b;
      }
    paint();
  }
}

TEST_F(Regions, RefusedSavesKeepTheEarlierOneRestorable) {
  save(40, 40, 80, 60);
  const std::vector<uint32_t> offscreen_before = all_words();
  for (const auto& c : std::vector<std::array<int, 4>>{
           {0, 0, 1023, 254},  // 128 × 255 bytes: more than the 32,536 of the area
           {80, 40, 40, 60},   // corners in the wrong order
           {0, 700, 1023, 768},
           {-8, 0, 10, 10}}) {
    save(c[0], c[1], c[2], c[3]);
    EXPECT_EQ(all_words(), offscreen_before) << c[0] << "," << c[1] << "," << c[2] << "," << c[3];
  }
  scribble();
  restore();
  EXPECT_EQ(screen()[50 * 128 + 6], painted[50 * 128 + 6]);
}

// enter_graphics keeps the save area, but the mode set it makes after leave_graphics
// (mode 5Fh, top bit clear) has the video BIOS clear all video memory, as a BIOS does:
// the region then comes back as colour 0. With the mode still on, it comes back whole.
TEST_F(Regions, ARegionSurvivesEnterGraphicsButNotLeavingGraphicsMode) {
  save(0, 100, 1023, 110);
  enter(64);
  call("set_clip", {0, 0, 1023, 767});
  scribble();
  restore();
  EXPECT_EQ(screen()[105 * 128 + 40], painted[105 * 128 + 40]);
  ASSERT_NE(painted[105 * 128 + 40], 0u);

  save(0, 100, 1023, 110);
  call("leave_graphics");
  enter(64);
  call("set_clip", {0, 0, 1023, 767});
  scribble();
  restore();
  std::vector<uint32_t> expected(test::kScreenWords, kWhite);
  std::fill(expected.begin() + 100 * 128, expected.begin() + 111 * 128, 0u);
  EXPECT_EQ(screen(), expected);
}

TEST_F(Regions, ABandIsOneBitPerPixelThatIsNotColourZero) {
  h.pc().memory().fill(scratch(), 0x4000, 0xA5);
  const std::vector<uint16_t> descriptor = band(760, 16);
  EXPECT_EQ(descriptor, (std::vector<uint16_t>{0, scratch().segment, 128}));
  const std::vector<uint8_t> bytes = scratch_bytes(0, 0x4000);
  for (int r = 0; r < 16; ++r)
    for (int b = 0; b < 128; ++b) {
      uint8_t expected = 0;
      if (r < 8) {
        const uint32_t word = painted[(760 + r) * 128 + b];
        expected = static_cast<uint8_t>(word | word >> 8 | word >> 16 | word >> 24);
      }
      ASSERT_EQ(bytes[r * 128 + b], expected) << r << "," << b;
    }
  EXPECT_EQ(bytes[16 * 128], 0xA5);  // past the band
  EXPECT_EQ(h.pc().adapter().graphics(4), 0);
}

TEST_F(Regions, ABandAcrossTheWindowsAndColourEightReadAsOnes) {
  call("set_colour", {0});
  call("clear_rect", {0, 0, 1023, 767});
  call("set_colour", {7});  // host colour 7 is stored in plane 3 alone: pixel value 8
  call("fill_rect", {16, 505, 23, 520});
  call("fill_rect", {1023, 511, 1023, 512});
  band(500, 30);
  const std::vector<uint8_t> bytes = scratch_bytes(0, 30 * 128);
  for (int r = 0; r < 30; ++r)
    for (int b = 0; b < 128; ++b) {
      const int y = 500 + r;
      uint8_t expected = (b == 2 && y >= 505 && y <= 520) ? 0xFF : 0x00;
      if (b == 127 && (y == 511 || y == 512)) expected = 0x01;
      ASSERT_EQ(bytes[r * 128 + b], expected) << y << "," << b;
    }
}

TEST_F(Regions, BandsBeyondTheLimitsAreRefused) {
  h.pc().memory().fill(scratch(), 0x4000, 0xA5);
  for (const auto& [first, count] : std::vector<std::pair<int, int>>{{0, 0}, {0, 129}, {-1, 4}, {768, 1}, {0, -5}}) {
    EXPECT_EQ(band(first, count), (std::vector<uint16_t>{0xFFFF, 0xFFFF, 0xFFFF})) << first << "," << count;
  }
  EXPECT_EQ(scratch_bytes(0, 0x4000), std::vector<uint8_t>(0x4000, 0xA5));
  EXPECT_EQ(band(767, 128)[2], 128);  // the largest band, clamped to one row read
  call("release_buffers");
  EXPECT_EQ(band(0, 1), (std::vector<uint16_t>{0xFFFF, 0xFFFF, 0xFFFF}));
}

TEST(ScratchBuffer, ItsAddressIsZeroUntilTheBuffersAreAcquired) {
  host::LoadedHost h;
  const int slot = find_operation("get_scratch_buffer");
  EXPECT_EQ(h.call(slot, {}).far_address(), (FarAddress{0, 0}));
  const host::BuffersCall acquired = h.call_with_buffers("acquire_buffers", 1);
  EXPECT_EQ(h.call(slot, {}).far_address(), (FarAddress{acquired.scratch_segment, 0}));
  h.call("release_buffers", {});
  EXPECT_EQ(h.call(slot, {}).far_address(), (FarAddress{0, 0}));
}

// What a script sees: `.peek scratch` shows the band as it lies in the ScratchBuffer,
// and the planes file holds the off-screen save areas after the visible rows.
TEST(ScreenRunner, PeekShowsTheBandAndThePlanesFileTheSaveAreas) {
  std::istringstream script(
      "enter_graphics 1\n"
      "set_clip 0 0 1023 767\n"
      "set_colour 3\n"
      "fill_rect 8 600 23 601\n"    // bytes 1 and 2 of rows 600 and 601
      "read_band 600 2\n"
      ".peek scratch 4\n"
      "save_region 8 600 15 601\n"  // one byte of each row to B000h:80E8h
      "place_cursor 1 8 600\n");    // the arrow's background from B000h:80C8h
  const test::ScriptRun run = test::run_with_planes(script, "screen_runner.calls");
  ASSERT_EQ(run.status, runner::kExitOk) << run.err;
  EXPECT_NE(run.out.find(":0000: 00 FF FF 00\n"), std::string::npos) << run.out;
  ASSERT_EQ(run.planes.size(), 4u * 131072u);
  for (int p = 0; p < 4; ++p) {
    const auto byte = [&](uint32_t at) { return run.plane_byte(p, at); };
    const uint8_t lit = p < 2 ? 0xFF : 0x00;  // colour 3: planes 0 and 1
    EXPECT_EQ(byte(0x10000 + 0x80E8), lit) << p;
    EXPECT_EQ(byte(0x10000 + 0x80E9), lit) << p;
    EXPECT_EQ(byte(0x10000 + 0x80C8), lit) << p;  // row 600 under the arrow
    EXPECT_EQ(byte(0x10000 + 0x80C9), lit) << p;  // row 601
  }
}

}  // namespace
}  // namespace planar16
