// Pixel addressing through the two windows, the register set-ups and the pixel write.
#include <gtest/gtest.h>

#include <vector>

#include "planar16/driver.hpp"
#include "planar16/pc/emulated_pc.hpp"
#include "planar16/video/frame_buffer.hpp"
#include "planar16/video/walks.hpp"

namespace planar16 {
namespace {

// A driver over an adapter in the 1024 × 768 mode with the 128 KB memory map.
struct GraphicsAdapter : ::testing::Test {
  GraphicsAdapter() {
    pc.bios().set_video_mode(0x5F);
    // The mode set comes first because it reprograms the adapter's registers, so a memory map
    // chosen before it would be lost.
    map_both_windows(d.video);
  }
  pc::EmulatedPc pc;
  Driver d{pc.platform()};
};

struct Located {
  int16_t x, y;
  uint16_t window, offset;
  uint8_t mask;
};

TEST_F(GraphicsAdapter, LocatePixelAtTheWindowEdges) {
  // Eight pixels share a byte, the leftmost in its top bit, and a row takes 128 bytes. So (1023,
  // 511) is at 511 * 128 + 127 = FFFFh, the last byte of window A; row 512 starts again at 0 in
  // window B, and (1023, 767) is at 255 * 128 + 127 = 7FFFh there.
  const Located cases[] = {
      {0, 0, kWindowA, 0x0000, 0x80},    {7, 0, kWindowA, 0x0000, 0x01},
      {8, 0, kWindowA, 0x0001, 0x80},    {1023, 511, kWindowA, 0xFFFF, 0x01},
      {0, 512, kWindowB, 0x0000, 0x80},  {1023, 767, kWindowB, 0x7FFF, 0x01},
  };
  for (const Located& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    const PixelAddress at = locate_pixel(d.video, c.x, c.y);
    EXPECT_EQ(d.video.current_window, c.window);
    EXPECT_EQ(d.video.window_select, c.window == kWindowA ? kWindowSelectA : kWindowSelectB);
    EXPECT_EQ(at.offset, c.offset);
    EXPECT_EQ(at.mask, c.mask);

    // The pixel write lands on exactly that pixel, in every plane of the mask.
    d.video.plane_mask = 0x0F;
    write_pixel(d.video, c.x, c.y);
    flush_video_writes(d.video);
    EXPECT_EQ(pc.adapter().pixel(c.x, c.y), 15);
  }
}

// A pixel's write waits in the queue until the operation ends, which hands it over and
// forgets the window, but not window_select.
TEST_F(GraphicsAdapter, AnOperationsEndHandsItsWritesOverAndForgetsTheWindow) {
  d.video.plane_mask = 0x0F;
  run_operation(d, [&] {
    write_pixel(d.video, 5, 600);
    EXPECT_EQ(pc.adapter().pixel(5, 600), 0);
    EXPECT_EQ(d.video.current_window, kWindowB);
  });
  EXPECT_EQ(pc.adapter().pixel(5, 600), 15);
  EXPECT_EQ(d.video.current_window, kNoWindow);
  EXPECT_EQ(d.video.window_select, kWindowSelectB);
}

// Pixels 8, 9 and 10 share byte 1 of the row, so too wide a bit mask would show in the neighbours.
// The two writes reach different planes, and 02h | 05h = 7.
TEST_F(GraphicsAdapter, OrKeepsNeighboursAndPlanesOutsideTheMask) {
  d.video.plane_mask = 0x02;
  write_pixel(d.video, 9, 3);
  d.video.plane_mask = 0x05;
  write_pixel(d.video, 9, 3);
  flush_video_writes(d.video);
  EXPECT_EQ(pc.adapter().pixel(9, 3), 7);
  EXPECT_EQ(pc.adapter().pixel(8, 3), 0);
  EXPECT_EQ(pc.adapter().pixel(10, 3), 0);
}

TEST_F(GraphicsAdapter, XorTwiceRestoresAllPlanes) {
  d.video.plane_mask = 0x06;
  write_pixel(d.video, 100, 600);
  // 6 ^ 0Fh = 9 after the first XOR, and 9 ^ 0Fh = 6 after the second.
  d.video.plane_mask = 0x0F;
  d.video.raster_function = kFunctionXor;
  write_pixel(d.video, 100, 600);
  flush_video_writes(d.video);
  EXPECT_EQ(pc.adapter().pixel(100, 600), 9);
  write_pixel(d.video, 100, 600);
  flush_video_writes(d.video);
  EXPECT_EQ(pc.adapter().pixel(100, 600), 6);
}

// Down column 40 from row 510 to 513 with walk_rows, then back up with step_up: the
// window changes once each way, between rows 511 and 512, and each row's byte is the
// one of its own pixel.
TEST_F(GraphicsAdapter, WalksChangeTheWindowOnlyBetweenRows511And512) {
  d.video.plane_mask = 0x0F;
  colour_setup(d.video);
  std::vector<uint16_t> windows;
  walk_rows(d.video, locate_pixel(d.video, 40, 510).offset, 510, 513, [&](uint16_t offset, int16_t y) {
    windows.push_back(d.video.current_window);
    EXPECT_EQ(offset, row_start(y) + 5) << y;
    masked_write(d.video, offset, BitMask[0]);
  });
  flush_video_writes(d.video);
  EXPECT_EQ(windows, (std::vector<uint16_t>{kWindowA, kWindowA, kWindowB, kWindowB}));
  for (int y = 509; y <= 514; ++y) EXPECT_EQ(pc.adapter().pixel(40, y), y >= 510 && y <= 513 ? 15 : 0) << y;

  windows.clear();
  uint16_t offset = locate_pixel(d.video, 40, 513).offset;
  for (int y = 513; y >= 510; --y) {
    windows.push_back(d.video.current_window);
    EXPECT_EQ(offset, row_start(y) + 5) << y;
    step_up(d.video, offset);
  }
  EXPECT_EQ(windows, (std::vector<uint16_t>{kWindowB, kWindowB, kWindowA, kWindowA}));
}

TEST_F(GraphicsAdapter, PixelsOffTheScreenAreNotWritten) {
  d.video.plane_mask = 0x0F;
  // Comparing the whole memory also catches a write that lands elsewhere: unchecked, x = 1024 in
  // row 0 would be the first byte of row 1.
  const std::vector<uint32_t> before(pc.adapter().words().begin(), pc.adapter().words().end());
  for (auto [x, y] : {std::pair<int16_t, int16_t>{-1, 0}, {1024, 0}, {0, -1}, {0, 768}, {-32768, 32767}}) {
    write_pixel(d.video, x, y);
  }
  flush_video_writes(d.video);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), pc.adapter().words().begin()));
}

TEST_F(GraphicsAdapter, SetUpsProgramTheirRegisters) {
  d.video.plane_mask = 0x0B;
  // XOR is set first so that the AND of clear_setup and the OR of normal_reset are seen to replace
  // another function.
  d.video.raster_function = kFunctionXor;
  colour_setup(d.video);
  EXPECT_EQ(pc.adapter().sequencer(kSequencerMapMask) & 0x0F, 0x0B);
  EXPECT_EQ(pc.adapter().graphics(kGraphicsDataRotate), kFunctionXor);
  clear_setup(d.video);
  EXPECT_EQ(pc.adapter().graphics(kGraphicsMode), kWriteMode0);
  EXPECT_EQ(pc.adapter().graphics(kGraphicsDataRotate), kFunctionAnd);
  EXPECT_EQ(pc.adapter().sequencer(kSequencerMapMask) & 0x0F, 0x0F);
  latch_copy_setup(d.video);
  EXPECT_EQ(pc.adapter().graphics(kGraphicsMode) & 0x03, kWriteMode1);
  normal_reset(d.video);
  EXPECT_EQ(pc.adapter().graphics(kGraphicsMode), kWriteMode0);
  EXPECT_EQ(pc.adapter().graphics(kGraphicsDataRotate), kFunctionOr);
}

}  // namespace
}  // namespace planar16
