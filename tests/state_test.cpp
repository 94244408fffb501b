// The drawing state, the ScaleTable and the logical-to-device mapping.
#include <gtest/gtest.h>

#include <string_view>

#include "planar16/driver.hpp"
#include "planar16/host/host.hpp"
#include "planar16/state/drawing_state.hpp"

namespace planar16 {
namespace {

// Slot numbers for buffers(), which pushes the same three parameters for either slot.
constexpr int kEnterGraphics = 0, kAcquireBuffers = 2;

// A signed argument as the word the host pushes.
constexpr uint16_t w(int value) { return static_cast<uint16_t>(value); }

// gtest constructs a new fixture for each test, so nothing that one test saves, builds or plots is
// seen by another.
struct StateTest : ::testing::Test {
  // enter_graphics or acquire_buffers, with a ScaleTable for divisors up to `max_scale`.
  void buffers(int slot, uint16_t max_scale) {
    h.begin_call();
    host::Words words;
    // The order of the pushes is the parameter order: far address of a word result, max_scale, far
    // address of a byte result.
    host::push_far(words, h.place_output(2));
    words.push_back(max_scale);
    host::push_far(words, h.place_output(1));
    ASSERT_TRUE(h.call(slot, words).returned);
  }
  void enter(uint16_t max_scale) { buffers(kEnterGraphics, max_scale); }
  // A failed ASSERT leaves only this helper; the failure is recorded and the test body runs on.
  void call(std::string_view name, std::initializer_list<uint16_t> words = {}) {
    const host::CallResult r = h.call(name, words);
    ASSERT_TRUE(r.returned) << r.error;
  }
  uint16_t get_scale() { return h.call("get_scale", {}).word(); }
  // Entries are 16-bit words, so entry i lies at byte 2 * i: entry 5 at offset 10, and entry 32767
  // at 65534, the highest index whose offset still fits 16 bits.
  uint16_t entry(uint16_t i) { return h.read16({d().graphics.scale_table_segment, static_cast<uint16_t>(2 * i)}); }
  Driver& d() { return h.driver(); }
  const DrawingState& s() { return h.driver().drawing; }
  // Pixels of colour 15 plotted by plot_offset(dx, dy) from the current position.
  void plot(int16_t dx, int16_t dy) {
    // The tests read the adapter straight after plot(), so the writes are flushed before it
    // returns.
    prepare_plotting(d().video);
    plot_offset(d(), dx, dy);
    flush_video_writes(d().video);
  }
  // Counts nonzero adapter words, not plots. Plotting the same pixel again adds nothing, so tests
  // that compare the count before and after need distinct points.
  int lit_pixels() {
    int n = 0;
    for (const uint32_t w : h.pc().adapter().words()) n += w != 0;
    return n;
  }

  host::LoadedHost h;
};

TEST_F(StateTest, LoadValues) {
  EXPECT_EQ(get_scale(), 1);
  EXPECT_EQ(h.call("get_colour", {}).byte(), 15);
  EXPECT_EQ(s().table_scale, 0xFFFF);
  // The members in order are colour, divisor, table_scale, current position x and y, the four clip
  // values, and origin x and y. A table_scale of FFFFh means that no build is in the table.
  EXPECT_EQ(s(), (DrawingState{15, 1, 0xFFFF, 0, 0, 0, 0, 0, 0, 0, 0}));
  // The saved copy holds colour 15, divisor 1 and zeros.
  call("set_clip", {1, 2, 3, 4});
  call("move_to", {5, 6});
  call("restore_state");
  EXPECT_EQ(s(), (DrawingState{15, 1, 0xFFFF, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(StateTest, GetExtentWritesTheLargestColumnAndRow) {
  h.begin_call();
  const FarAddress x = h.place_output(2), y = h.place_output(2);
  host::Words words;
  host::push_far(words, x);
  host::push_far(words, y);
  // Two far addresses are four words, hence 8 bytes removed.
  ASSERT_EQ(h.call(find_operation("get_extent"), words).bytes_removed, 8);
  EXPECT_EQ(h.read16(x), 1023);
  EXPECT_EQ(h.read16(y), 767);
}

TEST_F(StateTest, TheClipWindowsCornersMapToTheScreensCorners) {
  enter(1);
  call("set_clip", {100, 200, 1123, 967});
  call("set_origin", {0, 0});
  // At divisor 1 a device coordinate is the logical one, less the window's first corner, plus the
  // origin: 1123 - 100 + 0 = 1023 and 967 - 200 + 0 = 767.
  EXPECT_EQ(map_to_device(d(), 100, 200), (DevicePoint{0, 0}));
  EXPECT_EQ(map_to_device(d(), 1123, 967), (DevicePoint{1023, 767}));

  call("move_to", {100, 200});
  // x = 99 is one unit outside the window. Plotting does not move the current position, so the
  // later offsets also count from (100, 200).
  plot(-1, 0);
  EXPECT_EQ(lit_pixels(), 0);
  plot(0, 0);
  plot(1023, 767);
  EXPECT_EQ(h.pc().adapter().pixel(0, 0), 15);
  EXPECT_EQ(h.pc().adapter().pixel(1023, 767), 15);
  EXPECT_EQ(lit_pixels(), 2);
  EXPECT_EQ(s().cp_x, 100);
  EXPECT_EQ(s().cp_y, 200);
}

TEST_F(StateTest, PlotOffsetPlotsTheBoundaryAndNothingOneUnitOutside) {
  enter(1);
  call("set_clip", {w(-10), w(-20), 10, 20});
  call("set_origin", {500, 300});
  call("move_to", {0, 0});
  struct Case { int16_t dx, dy; bool inside; };
  const Case cases[] = {{-10, 0, true}, {10, 0, true}, {0, -20, true}, {0, 20, true}, {-10, 20, true},
                        {-11, 0, false}, {11, 0, false}, {0, -21, false}, {0, 21, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    const int before = lit_pixels();
    plot(c.dx, c.dy);
    EXPECT_EQ(lit_pixels() - before, c.inside ? 1 : 0);
    if (c.inside) {
      // The constants are the origin less the window's first corner: 500 + 10 = 510 and 300 + 20 =
      // 320. Offset (-10, 0) therefore lights (500, 320).
      EXPECT_EQ(h.pc().adapter().pixel(510 + c.dx, 320 + c.dy), 15);
    }
  }
}

TEST_F(StateTest, AnEmptyClipWindowHoldsNoPoint) {
  enter(1);
  // The left edge 10 exceeds the right edge 9, so x = 10 fails the right bound and x = 9 the left
  // one.
  call("set_clip", {10, 0, 9, 100});
  EXPECT_FALSE(inside_clip(d(), 10, 50));
  EXPECT_FALSE(inside_clip(d(), 9, 50));
  call("move_to", {9, 50});
  plot(0, 0);
  plot(1, 0);
  EXPECT_EQ(lit_pixels(), 0);
}

// A build at 3 covers the quotients 0 to 1023, one for each screen column, with three entries for
// each: 3 * 1024 = 3072.
TEST_F(StateTest, ABuildAtThreeFills3072Entries) {
  enter(8);
  call("set_scale", {3});
  EXPECT_EQ(get_scale(), 3);
  EXPECT_EQ(s().table_scale, 3);
  for (uint16_t i = 0; i < 3072; ++i) ASSERT_EQ(entry(i), i / 3) << i;
  EXPECT_EQ(entry(3072), 3072);  // above the build: as the set-up left it

  call("set_clip", {1000, 2000, 4071, 4303});
  call("set_origin", {0, 0});
  const int16_t xs[] = {1000, 1001, 1002, 1003, 1004, 1005};
  const int16_t expected[] = {0, 0, 0, 1, 1, 1};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(map_x(d(), xs[k]), expected[k]);
  // Offset 4071 - 1000 = 3071 is the last entry of the build and gives 1023; 4303 - 2000 = 2303
  // gives 767.
  EXPECT_EQ(map_to_device(d(), 4071, 4303), (DevicePoint{1023, 767}));
}

// All 1024 quotients would need 40 * 1024 = 40960 entries, more than the table has. The build
// stops after the last whole run of 40: 32767 / 40 = 819 quotients, so 819 * 40 = 32760 entries.
TEST_F(StateTest, ABuildAtFortyWrites819Values) {
  enter(0);
  call("set_scale", {40});
  for (uint16_t i = 0; i < 32760; ++i) ASSERT_EQ(entry(i), i / 40) << i;
  EXPECT_EQ(entry(32759), 818);
  EXPECT_EQ(entry(32760), 32760);
}

TEST_F(StateTest, ALaterBuildLeavesTheEntriesAboveItAsTheyWere) {
  enter(8);
  call("set_scale", {8});
  // This build rewrites only the first 2 * 1024 = 2048 of the 8192 entries written at 8, so entry
  // 2048 keeps 2048 / 8 = 256.
  call("set_scale", {2});
  EXPECT_EQ(entry(2047), 1023);
  EXPECT_EQ(entry(2048), 256);  // from the build at 8
}

TEST_F(StateTest, TwoOneTwoDoesNotRebuild) {
  enter(4);
  call("set_scale", {2});
  // A mark in the table shows whether it is written again.
  h.pc().memory().write16({d().graphics.scale_table_segment, 10}, 0x1234);
  // Divisor 1 needs no table, so table_scale stays 2 and the return to 2 can reuse the build. A
  // rebuild would replace the mark in entry 5 with 5 / 2 = 2.
  call("set_scale", {1});
  EXPECT_EQ(get_scale(), 1);
  EXPECT_EQ(s().table_scale, 2);
  call("set_scale", {2});
  EXPECT_EQ(get_scale(), 2);
  EXPECT_EQ(entry(5), 0x1234);
}

TEST_F(StateTest, DivisorsAreTakenOnlyWhenTheTableCanServeThem) {
  struct Case { uint16_t max_scale, prior, divisor; bool accepted = false; };
  // 0 and above 32767 are never divisors; a table for 4 holds 4096 entries, a build
  // at 5 needs 5120, one at 32 needs 32736; max_scale 1 gives no table. The whole
  // table takes the largest divisor, 32767, whose build is its 32767 entries of 0.
  const Case cases[] = {{4, 3, 0}, {4, 3, 32768}, {4, 3, 65535}, {4, 3, 5}, {4, 1, 32},
                        {1, 1, 2},  {0, 3, 0},     {0, 40, 40000}, {0, 3, 32767, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.max_scale << " " << c.divisor);
    // The table's size is fixed on entering graphics, so each case leaves and enters again with
    // its own max_scale.
    call("leave_graphics");
    enter(c.max_scale);
    call("set_scale", {c.prior});
    const DrawingState before = s();
    call("set_scale", {c.divisor});
    if (c.accepted) {
      EXPECT_EQ(get_scale(), c.divisor);
      EXPECT_EQ(s().table_scale, c.divisor);
      EXPECT_EQ(entry(32766), 0);
      continue;
    }
    // A refused divisor must change neither the state nor the table, so the whole state is
    // compared, not just the divisor.
    EXPECT_EQ(s(), before);
    // Entry 3071 lies in the builds at 3 and at 40, giving 1023 and 76. A prior divisor of 1
    // builds nothing, so there is no quotient to check.
    if (c.prior != 1) {
      EXPECT_EQ(entry(3071), 3071 / c.prior);
    }
  }
}

TEST_F(StateTest, MoveRelWraps) {
  call("move_to", {32767, w(-32768)});
  // FFFFh is -1 as a signed word, so y goes from -32768 to 32767 while x goes from 32767 to
  // -32768.
  call("move_rel", {1, 0xFFFF});
  EXPECT_EQ(s().cp_x, -32768);
  EXPECT_EQ(s().cp_y, 32767);
}

TEST_F(StateTest, RestorePutsBackClipPositionAndOrigin) {
  call("set_clip", {w(-5), 6, 700, 800});
  call("set_origin", {11, 12});
  call("move_to", {13, w(-14)});
  call("save_state");
  call("set_clip", {0, 0, 1, 1});
  call("set_origin", {0, 0});
  call("move_to", {99, 99});
  call("restore_state");
  EXPECT_EQ(s(), (DrawingState{15, 1, 0xFFFF, 13, -14, -5, 6, 700, 800, 11, 12}));
}

TEST_F(StateTest, RestoreRebuildsTheTableForTheRestoredDivisor) {
  enter(8);
  call("set_clip", {0, 0, 4095, 3071});
  call("set_scale", {4});
  call("save_state");
  call("set_scale", {8});
  call("restore_state");
  EXPECT_EQ(get_scale(), 4);
  EXPECT_EQ(s().table_scale, 4);
  EXPECT_EQ(map_to_device(d(), 4095, 3071), (DevicePoint{1023, 767}));
  // 7 / 4 = 1, whereas entries left from the build at 8 would give 0.
  EXPECT_EQ(map_x(d(), 7), 1);
}

TEST_F(StateTest, RestoreKeepsTheDivisorInForceWhenTheTableCannotHoldTheSavedOne) {
  enter(8);
  call("set_scale", {8});
  call("save_state");
  call("leave_graphics");
  enter(2);
  call("set_scale", {2});
  // The saved divisor 8 outlasts leaving graphics, but its build needs 8192 entries and a table
  // for 2 holds 2048.
  call("restore_state");
  EXPECT_EQ(get_scale(), 2);
  EXPECT_EQ(s().table_scale, 2);

  call("leave_graphics");
  enter(1);
  call("restore_state");
  EXPECT_EQ(get_scale(), 1);
}

// Out of contract: the mapping divides where the table has no answer, and pixels off
// the screen are not written.
TEST_F(StateTest, OffsetsBeyondTheBuildAreDivided) {
  enter(2);
  call("set_scale", {2});
  // With the window starting at -32768, the logical x of -32768 + k has offset k.
  call("set_clip", {w(-32768), w(-32768), 32767, 32767});
  call("set_origin", {0, 0});
  EXPECT_EQ(map_x(d(), static_cast<int16_t>(-32768 + 2047)), 1023);  // the last entry of the build
  EXPECT_EQ(map_x(d(), static_cast<int16_t>(-32768 + 2048)), 1024);  // the first offset past it
  EXPECT_EQ(map_x(d(), static_cast<int16_t>(-32768 + 5001)), 2500);
  // The offset is unsigned: 65535 / 2 = 32767. Taken as signed it would be -1 and give 0.
  EXPECT_EQ(map_x(d(), 32767), static_cast<int16_t>(32767));  // offset FFFFh
}

TEST_F(StateTest, WithoutABuildTheDivisorStillDivides) {
  enter(4);
  call("set_scale", {4});
  // Releasing the table leaves the divisor in force, so the mapping divides directly: 9 / 4 = 2.
  call("release_buffers");
  EXPECT_EQ(get_scale(), 4);
  EXPECT_EQ(map_x(d(), 9), 2);
  // A new table holds no build until the next set_scale.
  buffers(kAcquireBuffers, 4);
  EXPECT_EQ(s().table_scale, 0xFFFF);
  EXPECT_EQ(map_x(d(), 9), 2);
}

TEST_F(StateTest, PointsMappedOffTheScreenAreNotPlotted) {
  enter(1);
  call("set_clip", {0, 0, 2000, 2000});
  call("move_to", {10, 10});
  // Each origin gets the points at offsets (10, 10) and (0, 10) from it.
  struct Case { int16_t x, y; int plotted; };
  // With origin x = -5 the points land at x = 5 and x = -5, so one is plotted. With 1000 they land
  // at 1010 and 1000, both on the screen. With origin y = 760 both have y = 770, below the last
  // row 767.
  const Case cases[] = {{-5, 0, 1}, {1000, 0, 2}, {0, 760, 0}, {32767, 32767, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    call("set_origin", {w(c.x), w(c.y)});
    const int before = lit_pixels();
    plot(0, 0);
    plot(-10, 0);
    EXPECT_EQ(lit_pixels() - before, c.plotted);
  }
}

}  // namespace
}  // namespace planar16
