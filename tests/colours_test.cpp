// Colours, plane masks and the three drawing modes.
#include <gtest/gtest.h>

#include <string_view>

#include "planar16/driver.hpp"
#include "planar16/host/host.hpp"
#include "planar16/state/colours.hpp"
#include "planar16/state/drawing_state.hpp"

namespace planar16 {
namespace {

// On a loaded host; ColoursOnScreen in graphics mode, where pixels are drawn.
template <class StartingHost>
struct ColoursOn : ::testing::Test {
  // ASSERT_TRUE leaves only this helper, so a call that fails marks the test as failed with the
  // host's error text, but the test body carries on.
  void call(std::string_view name, std::initializer_list<uint16_t> words = {}) {
    const host::CallResult r = h.call(name, words);
    ASSERT_TRUE(r.returned) << r.error;
  }
  // Plots logical (x, y) in the current colour and mode.
  void plot(int16_t x, int16_t y) {
    call("move_to", {static_cast<uint16_t>(x), static_cast<uint16_t>(y)});
    // move_to has to come first, because offset (0, 0) is taken from the point it sets. The flush
    // comes last so that pixel() reads the adapter after the plot's writes are done.
    prepare_plotting(d().video);
    plot_offset(d(), 0, 0);
    flush_video_writes(d().video);
  }
  uint8_t pixel(int x, int y) { return h.pc().adapter().pixel(x, y); }
  uint8_t get_colour() { return h.call("get_colour", {}).byte(); }
  Driver& d() { return h.driver(); }
  StartingHost h;
};
using ColoursTest = ColoursOn<host::LoadedHost>;
using ColoursOnScreen = ColoursOn<host::GraphicsHost>;

TEST_F(ColoursTest, GetColourBeforeAnySetColourIsFifteen) { EXPECT_EQ(get_colour(), 15); }

TEST_F(ColoursTest, SetColourStoresTheColourAndItsPlaneMask) {
  // The order of the cases matters, since the driver keeps its state between them: 16 expects
  // colour 3 only because 3 was set just before. 256 is 0x0100, whose low byte is 0.
  struct Case { uint16_t host_colour; uint8_t colour, plane_mask; };
  // 16 and 255 are ignored: the previous case's values stay. 256 is colour 0.
  const Case cases[] = {{7, 7, 0x08}, {8, 8, 0x07}, {3, 3, 0x03}, {16, 3, 0x03},
                        {15, 15, 0x0F}, {255, 15, 0x0F}, {256, 0, 0x00}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host_colour);
    call("set_colour", {c.host_colour});
    EXPECT_EQ(get_colour(), c.colour);
    EXPECT_EQ(d().video.plane_mask, c.plane_mask);
    EXPECT_EQ(d().colours.colour_map, DefaultColourMap);
  }
}

TEST_F(ColoursOnScreen, ColourSevenIsPixelValueEightAndEightIsSeven) {
  call("set_colour", {7});
  plot(1, 1);
  call("set_colour", {8});
  plot(2, 1);
  call("set_colour", {9});
  plot(3, 1);
  EXPECT_EQ(pixel(1, 1), 8);
  EXPECT_EQ(pixel(2, 1), 7);
  EXPECT_EQ(pixel(3, 1), 9);
}

// highlight_mode changes the map and the mask but leaves the stored colour alone. The next
// set_colour looks its colour up in the new map, so 3 becomes 15 while 0 stays 0.
TEST_F(ColoursTest, HighlightMapsEveryColourButZeroToFifteenWithXor) {
  call("set_colour", {3});
  call("highlight_mode");
  EXPECT_EQ(get_colour(), 3);  // not re-applied
  EXPECT_EQ(d().video.plane_mask, 0x0F);  // at once
  EXPECT_EQ(d().video.raster_function, 0x18);
  EXPECT_EQ(d().colours.colour_map, (ColourTable{0, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15}));

  call("set_colour", {3});
  EXPECT_EQ(get_colour(), 15);
  EXPECT_EQ(d().video.plane_mask, 0x0F);
  call("set_colour", {0});
  EXPECT_EQ(get_colour(), 0);
  EXPECT_EQ(d().video.plane_mask, 0x00);
}

TEST_F(ColoursOnScreen, HighlightInvertsAndColourZeroChangesNothing) {
  call("set_colour", {5});
  plot(10, 10);
  call("highlight_mode");
  // Colour 2 is mapped to 15, so each plot flips all four planes: 5 ^ 15 = 10, then 10 ^ 15 = 5.
  call("set_colour", {2});
  plot(10, 10);
  EXPECT_EQ(pixel(10, 10), 10);  // 15 − 5
  plot(10, 10);
  EXPECT_EQ(pixel(10, 10), 5);

  // With plane mask 0 no plane changes. One pixel already set and one still blank show that
  // nothing is cleared and nothing is drawn.
  call("set_colour", {0});
  plot(10, 10);
  plot(11, 10);
  EXPECT_EQ(pixel(10, 10), 5);
  EXPECT_EQ(pixel(11, 10), 0);
}

TEST_F(ColoursOnScreen, NormalAfterHighlightKeepsPlaneMaskFifteenUntilSetColour) {
  call("set_colour", {2});
  call("highlight_mode");
  call("normal_mode");
  EXPECT_EQ(d().video.raster_function, 0x10);
  EXPECT_EQ(d().video.plane_mask, 0x0F);
  EXPECT_EQ(d().colours.colour_map, DefaultColourMap);
  EXPECT_EQ(get_colour(), 2);
  // Colour 2's own mask would be 0x02, so the value 15 shows the mask left over from
  // highlight_mode.
  plot(20, 20);
  plot(20, 20);
  EXPECT_EQ(pixel(20, 20), 15);  // OR: drawing again changes nothing
}

TEST_F(ColoursOnScreen, XorTwiceRestoresTheScreen) {
  call("set_colour", {6});
  // At 128 bytes a row, row 600 starts at byte 76800 of each plane, beyond the first 64 KB.
  plot(30, 600);
  call("highlight_mode");
  call("xor_mode");
  EXPECT_EQ(d().colours.colour_map, DefaultColourMap);
  EXPECT_EQ(d().video.plane_mask, 0x0F);  // as highlight_mode left it
  call("set_colour", {7});
  plot(30, 600);
  EXPECT_EQ(pixel(30, 600), 6 ^ 8);
  plot(30, 600);
  EXPECT_EQ(pixel(30, 600), 6);
}

// The save holds colour 4 itself, not its mapped value, and a restore doesn't use it up, so one
// save serves both restores.
TEST_F(ColoursTest, RestoreMapsTheSavedColourThroughTheMapInForce) {
  call("set_colour", {4});
  call("save_state");
  call("highlight_mode");
  call("restore_state");
  EXPECT_EQ(get_colour(), 15);
  call("normal_mode");
  call("restore_state");
  EXPECT_EQ(get_colour(), 4);
  EXPECT_EQ(d().video.plane_mask, 0x04);
}

TEST_F(ColoursOnScreen, ColourSetupProgramsPlaneMaskAndFunction) {
  // Colour 8 has mask 0x07, so the check can tell the mask from the colour number.
  call("set_colour", {8});
  call("xor_mode");
  colour_setup(d().video);
  EXPECT_EQ(h.pc().adapter().sequencer(kSequencerMapMask), 0x07);
  EXPECT_EQ(h.pc().adapter().graphics(kGraphicsDataRotate), kFunctionXor);
}

}  // namespace
}  // namespace planar16
