/*
 * Drives the emulated video BIOS through its calls and checks both what the BIOS reports and what
 * it leaves in the adapter. The fixture builds the BIOS on top of one adapter, so a mode set shows
 * up in the registers, planes and windows that the tests read directly. Tests that care about
 * clearing mark the planes first and then set a mode, since power-on contents alone would prove
 * nothing.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "planar16/pc/video_bios.hpp"
#include "planar16/pc/vga.hpp"

namespace planar16::pc {
namespace {

class PcBios : public ::testing::Test {
 protected:
  void mark_memory() {
    // These are the first and last addresses of both 64 KB halves, so a clear that stops at one
    // window or one address short leaves a mark behind.
    for (uint32_t address : {0x00000u, 0x0FFFFu, 0x10000u, 0x1FFFFu}) {
      adapter.set_word(address, 0xA5A5A5A5);
    }
  }
  bool memory_clear() const {
    for (uint32_t word : adapter.words()) {
      if (word != 0) return false;
    }
    return true;
  }

  EmulatedAdapter adapter;
  EmulatedVideoBios bios{adapter};
};

TEST_F(PcBios, StartsIn80ColumnTextMode) {
  const VideoModeInfo info = bios.get_video_mode();
  EXPECT_EQ(info.mode, 3);
  EXPECT_EQ(info.columns, 80);
  EXPECT_EQ(info.page, 0);
}

TEST_F(PcBios, Mode5FLeavesTheAdapterAsABiosModeSetDoesAndClearsThePlanes) {
  mark_memory();
  bios.set_video_mode(0x5F);

  EXPECT_EQ(adapter.sequencer(kSequencerMapMask), 0x0F);  // map mask
  struct Register {
    int index;
    uint8_t value;
  };
  const Register expected[] = {
      {0, 0x00}, {1, 0x00}, {2, 0x00}, {3, 0x00}, {4, 0x00},
      {5, 0x00}, {6, 0x05}, {7, 0x0F}, {8, 0xFF},
  };
  for (const Register& r : expected) EXPECT_EQ(adapter.graphics(r.index), r.value) << r.index;
  EXPECT_TRUE(memory_clear());
  // 128 bytes a row; 768 lines: vertical display end 2FFh, bit 9 in bit 6 of the overflow.
  EXPECT_EQ(adapter.crtc(kCrtcOffset), 0x40);
  EXPECT_EQ(adapter.crtc(kCrtcVerticalDisplayEnd), 0xFF);
  // The last line is 767 = 2FFh: FFh goes to the register itself, bit 8 (0) to overflow bit 1 and
  // bit 9 (1) to bit 6, hence 40h under mask 42h.
  EXPECT_EQ(adapter.crtc(kCrtcOverflow) & 0x42, 0x40);

  const VideoModeInfo info = bios.get_video_mode();
  EXPECT_EQ(info.mode, 0x5F);
  EXPECT_EQ(info.columns, 128);
  EXPECT_EQ(info.page, 0);
  EXPECT_EQ(adapter.read_memory(kWindowA, 0xFFFF), 0x00);
  EXPECT_EQ(adapter.read_memory(kWindowB, 0x0000), 0xFF);  // 64 KB map: B000h unmapped
}

TEST_F(PcBios, Mode5FWithBit7KeepsVideoMemory) {
  mark_memory();
  bios.set_video_mode(0xDF);
  EXPECT_EQ(bios.get_video_mode().mode, 0x5F);
  EXPECT_EQ(adapter.graphics(kGraphicsMiscellaneous), 0x05);
  EXPECT_EQ(adapter.words()[0x1FFFF], 0xA5A5A5A5u);
}

TEST_F(PcBios, TextModesMapMemoryAtB800Again) {
  for (const uint8_t mode : {uint8_t{2}, uint8_t{3}}) {
    // Going back to 5Fh in each round makes mode 2 and mode 3 each undo the A000h mapping
    // themselves.
    bios.set_video_mode(0x5F);
    bios.set_video_mode(mode);
    const VideoModeInfo info = bios.get_video_mode();
    EXPECT_EQ(info.mode, mode);
    EXPECT_EQ(info.columns, 80);
    EXPECT_EQ((adapter.graphics(kGraphicsMiscellaneous) & kMemoryMapSelect) >> 2, 3);
    EXPECT_EQ(adapter.read_memory(kWindowA, 0), 0xFF);
  }
}

TEST_F(PcBios, OtherModesAreRecordedWithoutTouchingTheAdapter) {
  bios.set_video_mode(0x5F);
  // The marks must follow the 5Fh set, which clears the planes.
  mark_memory();
  bios.set_video_mode(0x12);
  EXPECT_EQ(bios.get_video_mode().mode, 0x12);
  EXPECT_EQ(adapter.graphics(kGraphicsMiscellaneous), 0x05);
  EXPECT_EQ(adapter.sequencer(kSequencerMapMask), 0x0F);
  EXPECT_EQ(adapter.words()[0], 0xA5A5A5A5u);
}

TEST_F(PcBios, PagesKeepTheirOwnCursorsUntilTheNextModeSet) {
  bios.select_display_page(2);
  bios.set_cursor_position(2, 5, 10);
  bios.set_cursor_position(0, 1, 1);
  // Page 8 is out of range: the selected page stays 2, and the cursor call that follows leaves
  // pages 0, 2 and 7 as they were.
  bios.select_display_page(8);
  bios.set_cursor_position(8, 9, 9);

  EXPECT_EQ(bios.get_video_mode().page, 2);
  EXPECT_EQ(bios.cursor_position(2), (CursorPosition{5, 10}));
  EXPECT_EQ(bios.cursor_position(0), (CursorPosition{1, 1}));
  EXPECT_EQ(bios.cursor_position(7), (CursorPosition{0, 0}));

  bios.set_video_mode(3);
  EXPECT_EQ(bios.get_video_mode().page, 0);
  EXPECT_EQ(bios.cursor_position(2), (CursorPosition{0, 0}));
}

}  // namespace
}  // namespace planar16::pc
