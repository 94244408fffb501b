// Entering and leaving graphics mode, and the two DOS blocks.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "planar16/driver.hpp"
#include "planar16/mode/graphics_mode.hpp"
#include "planar16/host/host.hpp"
#include "planar16/pc/emulated_pc.hpp"

namespace planar16 {
namespace {

// The outputs read back as these all-ones values when the driver has not stored into them:
// ScreenClear fills its output paragraph with FFh bytes beforehand, so an untouched word reads as
// FFFFh.
constexpr uint16_t kNotWrittenWord = 0xFFFF;
constexpr uint8_t kNotWrittenByte = 0xFF;
constexpr uint16_t kArenaEnd = pc::EmulatedPc::kArenaEndSegment;

// What enter_graphics or acquire_buffers gave back and wrote.
host::BuffersCall call_with_buffers(host::Host& h, std::string_view name, uint16_t max_scale) {
  // An allocation failure is not an error here: it arrives in `status`, which each caller checks
  // itself. Only a call that does not return, or returns a nonzero word, fails at this point.
  const host::BuffersCall r = h.call_with_buffers(name, max_scale);
  EXPECT_TRUE(r.call.returned) << r.call.error;
  EXPECT_EQ(r.call.word(), 0);
  return r;
}

// ASSERT_TRUE returns from this helper alone, so a failed call marks the test as failed but the
// test goes on with its next statement.
void call(host::Host& h, std::string_view name, std::initializer_list<uint16_t> words = {}) {
  const host::CallResult r = h.call(name, words);
  ASSERT_TRUE(r.returned) << r.error;
}

// Size of the allocated DOS block that starts at `segment`.
std::optional<uint16_t> allocated_size(host::Host& h, uint16_t segment) {
  for (const pc::BlockInfo& b : h.pc().dos().blocks()) {
    // A block's control block sits in the paragraph just below its data, so the data segment is
    // mcb + 1. Owner 0 marks a free block, which must not count as a match.
    if (b.mcb + 1 == segment && b.owner != 0) return b.size;
  }
  return std::nullopt;
}

// Tests take this count before and after a sequence of calls, so a leaked or wrongly freed block
// shows without knowing its segment.
int allocated_blocks(host::Host& h) {
  int n = 0;
  for (const pc::BlockInfo& b : h.pc().dos().blocks()) n += b.owner != 0;
  return n;
}

struct Loaded : ::testing::Test {
  // A reference into the live driver, so it shows the state after the latest call and not a
  // snapshot.
  const GraphicsModeState& g() { return h.driver().graphics; }
  host::LoadedHost h;
};

struct TableSize {
  // The sizes follow 1024 two-byte entries per unit of max_scale plus one spare paragraph: 2 gives
  // 2048 entries, 4096 bytes, 256 + 1 = 257 paragraphs.
  uint16_t max_scale;
  uint16_t paragraphs;  // 0: no table
  // Stops at 8000h, because 2 × 8000h bytes is all that a 16-bit offset can address within one
  // segment, however many paragraphs the block has.
  uint16_t reachable_entries;
};

// GoogleTest finds this by argument-dependent lookup and prints the case readably instead of
// dumping its bytes.
void PrintTo(const TableSize& c, std::ostream* os) { *os << "max_scale " << c.max_scale; }

class ScaleTableBlock : public ::testing::TestWithParam<TableSize> {};

TEST_P(ScaleTableBlock, IsSizedByMaxScaleAndPlacedHigh) {
  const TableSize c = GetParam();
  host::LoadedHost h;
  const int before = allocated_blocks(h);
  const host::BuffersCall r = call_with_buffers(h, "acquire_buffers", c.max_scale);
  EXPECT_EQ(r.status, 0);
  const GraphicsModeState& g = h.driver().graphics;
  EXPECT_EQ(r.scratch_segment, g.scratch_start.segment);
  EXPECT_EQ(allocated_size(h, r.scratch_segment), kScratchParagraphs);
  // The scratch block is 400h paragraphs, 16 KB, so offset 2000h is its halfway point.
  EXPECT_EQ(g.scratch_middle, (FarAddress{r.scratch_segment, 0x2000}));
  // Only the blocks themselves remain: the fillers were given back.
  EXPECT_EQ(allocated_blocks(h), before + (c.paragraphs ? 2 : 1));
  // FFFFh is what table_scale holds as long as no set_scale has built the table for a divisor.
  EXPECT_EQ(h.driver().drawing.table_scale, 0xFFFF);

  if (c.paragraphs == 0) {
    EXPECT_EQ(g.scale_table_segment, 0);
    // Above the block lies only the empty control block that placing it high leaves.
    EXPECT_EQ(r.scratch_segment + kScratchParagraphs + 1, kArenaEnd);
    return;
  }
  const uint16_t table = g.scale_table_segment;
  EXPECT_EQ(allocated_size(h, table), c.paragraphs);
  // The table is placed first and so gets the top of the arena, with the scratch buffer below it.
  // The extra 1 is the empty control block left above the table.
  EXPECT_EQ(table + c.paragraphs + 1, kArenaEnd);
  EXPECT_LT(r.scratch_segment, table);
  // Each entry that can be reached holds its own index.
  for (const uint16_t i : {uint16_t{0}, uint16_t{1}, uint16_t(c.reachable_entries - 1)}) {
    // The byte offset of the last entry is 2 × 7FFFh = FFFEh for the large tables, so the cast
    // loses nothing.
    EXPECT_EQ(h.read16({table, static_cast<uint16_t>(2 * i)}), i);
  }
}

INSTANTIATE_TEST_SUITE_P(MaxScales, ScaleTableBlock,
                         ::testing::Values(TableSize{1, 0, 0}, TableSize{2, 257, 2048},
                                           TableSize{40, 40 * 128 + 1, 0x8000},
                                           TableSize{0, 0x1001, 0x8000}, TableSize{64, 0x1001, 0x8000}));

TEST_F(Loaded, AcquireBuffersKeepsTheModeAndSetsNormalDrawing) {
  call(h, "highlight_mode");
  const host::BuffersCall r = call_with_buffers(h, "acquire_buffers", 2);
  // The routine takes two far output pointers of four bytes and the max_scale word, and the call
  // takes all ten bytes off the stack itself.
  EXPECT_EQ(r.call.bytes_removed, 10);
  EXPECT_EQ(h.pc().bios().mode(), pc::EmulatedVideoBios::kInitialMode);
  EXPECT_EQ(g().graphics_active, 0);
  EXPECT_EQ(h.driver().video.raster_function, 0x10);
  EXPECT_EQ(h.driver().colours.colour_map, DefaultColourMap);
  EXPECT_EQ(h.driver().video.plane_mask, 0x0F);  // as highlight_mode left it
}

TEST_F(Loaded, ASecondAcquireKeepsBothBlocksAndTheTableSize) {
  const host::BuffersCall first = call_with_buffers(h, "acquire_buffers", 2);
  const uint16_t table = g().scale_table_segment;
  // The larger max_scale is ignored while a table is held: 8 would need 8 × 128 + 1 = 1025
  // paragraphs, yet the block stays at 257.
  const host::BuffersCall second = call_with_buffers(h, "acquire_buffers", 8);
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.scratch_segment, first.scratch_segment);
  EXPECT_EQ(g().scale_table_segment, table);
  EXPECT_EQ(allocated_size(h, table), 257);
  call(h, "set_scale", {8});
  EXPECT_EQ(h.call("get_scale", {}).word(), 1);  // a 2048-entry table cannot hold 8
}

TEST_F(Loaded, EnterGraphicsSwitchesModeAndResetsScaleAndColourMode) {
  // Page 2 and xor_mode are set first so that the saved page and the reset raster function differ
  // from what an untouched driver would show.
  h.pc().bios().select_display_page(2);
  call(h, "xor_mode");
  const host::BuffersCall r = call_with_buffers(h, "enter_graphics", 4);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.scratch_segment, g().scratch_start.segment);
  EXPECT_NE(g().scale_table_segment, 0);
  EXPECT_EQ(h.pc().bios().mode(), 0x5F);
  EXPECT_EQ(g().graphics_active, 0xFF);
  EXPECT_EQ(g().saved_video_mode, pc::EmulatedVideoBios::kInitialMode);
  EXPECT_EQ(g().saved_video_page, 2);
  EXPECT_EQ(h.pc().adapter().graphics(kGraphicsMiscellaneous) & kMemoryMapSelect, 0);  // memory at A000h–BFFFh
  EXPECT_EQ(h.driver().video.raster_function, 0x10);
  EXPECT_EQ(h.driver().drawing.scale, 1);
}

TEST_F(Loaded, ASecondEnterGraphicsDoesNotClearButResetsTheScale) {
  call_with_buffers(h, "enter_graphics", 4);
  call(h, "set_scale", {4});
  // Mask 05h selects planes 0 and 2, so the pixel reads back as colour 5. It must be set before
  // prepare_plotting, and the writes must be flushed before the adapter is examined.
  h.driver().video.plane_mask = 0x05;
  prepare_plotting(h.driver().video);
  write_pixel_prepared(h.driver().video, 10, 600);
  flush_video_writes(h.driver().video);
  call(h, "xor_mode");

  const host::BuffersCall r = call_with_buffers(h, "enter_graphics", 4);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(h.pc().adapter().pixel(10, 600), 5);
  EXPECT_EQ(h.driver().drawing.scale, 1);
  // Only the scale in use goes back to 1; the table keeps its contents for divisor 4, and
  // table_scale still says so.
  EXPECT_EQ(h.driver().drawing.table_scale, 4);
  EXPECT_EQ(h.driver().video.raster_function, 0x10);
}

TEST_F(Loaded, LeaveGraphicsRestoresTheDisplayAndFreesBothBlocks) {
  h.pc().bios().select_display_page(3);
  const int before = allocated_blocks(h);
  call_with_buffers(h, "enter_graphics", 0);
  call(h, "set_scale", {5});
  // A position other than the origin, so that 0,0 after leaving proves that the cursor was moved.
  h.pc().bios().set_cursor_position(3, 9, 9);

  call(h, "leave_graphics");
  EXPECT_EQ(h.pc().bios().mode(), pc::EmulatedVideoBios::kInitialMode);
  EXPECT_EQ(h.pc().bios().active_page(), 3);
  EXPECT_EQ(h.pc().bios().cursor_position(3), (pc::CursorPosition{0, 0}));
  EXPECT_EQ(g().graphics_active, 0);
  EXPECT_EQ(allocated_blocks(h), before);
  EXPECT_EQ(g().scale_table_segment, 0);
  EXPECT_EQ(g().scratch_start, (FarAddress{0, 0}));
  // Only the segment is cleared; the offset of the middle stays 2000h even with no buffer held.
  EXPECT_EQ(g().scratch_middle, (FarAddress{0, 0x2000}));
  EXPECT_EQ(h.driver().drawing.table_scale, 0xFFFF);
  EXPECT_EQ(h.call("get_scratch_buffer", {}).far_address(), (FarAddress{0, 0}));
}

TEST_F(Loaded, LeaveGraphicsWithoutTheModeMakesNoBiosCallButFreesTheBlocks) {
  const int before = allocated_blocks(h);
  call_with_buffers(h, "acquire_buffers", 2);
  // Mode, page and cursor are changed after the acquire, so a restore of anything by
  // leave_graphics would show in the checks below.
  h.pc().bios().set_video_mode(0x12);
  h.pc().bios().select_display_page(1);
  h.pc().bios().set_cursor_position(1, 4, 5);

  call(h, "leave_graphics");
  EXPECT_EQ(allocated_blocks(h), before);
  EXPECT_EQ(h.driver().drawing.table_scale, 0xFFFF);
  // With no blocks held and the mode off, another leave must change neither the display nor the
  // arena.
  call(h, "leave_graphics");
  EXPECT_EQ(h.pc().bios().mode(), 0x12);
  EXPECT_EQ(h.pc().bios().active_page(), 1);
  EXPECT_EQ(h.pc().bios().cursor_position(1), (pc::CursorPosition{4, 5}));
  EXPECT_EQ(allocated_blocks(h), before);
}

TEST_F(Loaded, ReleaseBuffersKeepsTheModeAndASecondCallFindsNothing) {
  const int before = allocated_blocks(h);
  call_with_buffers(h, "enter_graphics", 2);
  call(h, "set_scale", {2});
  call(h, "release_buffers");
  EXPECT_EQ(h.pc().bios().mode(), 0x5F);
  EXPECT_EQ(g().graphics_active, 0xFF);
  EXPECT_EQ(allocated_blocks(h), before);
  EXPECT_EQ(h.driver().drawing.table_scale, 0xFFFF);
  // The segments are already zero by now, so this call must not free a block belonging to someone
  // else.
  call(h, "release_buffers");
  EXPECT_EQ(allocated_blocks(h), before);
}

TEST_F(Loaded, TheFourLeaveTheRestOfTheDrawingStateAlone) {
  call(h, "set_clip", {1, 2, 300, 400});
  call(h, "set_origin", {5, 6});
  call(h, "move_to", {7, 8});
  call(h, "set_colour", {9});
  // The whole struct is compared, scale and table_scale included. That works because no set_scale
  // comes before the copy, so the scale reset in enter_graphics changes nothing.
  const DrawingState before = h.driver().drawing;
  call_with_buffers(h, "acquire_buffers", 2);
  call_with_buffers(h, "enter_graphics", 2);
  call(h, "release_buffers");
  call(h, "leave_graphics");
  EXPECT_EQ(h.driver().drawing, before);
  EXPECT_EQ(h.driver().video.plane_mask, 0x09);
}

TEST_F(Loaded, AfterLeavingANewTableIsSizedByTheNewMaxScale) {
  call_with_buffers(h, "enter_graphics", 2);
  call(h, "leave_graphics");
  // 0 asks for the largest table, so 1001h paragraphs instead of 257 shows that the old size was
  // not remembered.
  call_with_buffers(h, "enter_graphics", 0);
  EXPECT_EQ(allocated_size(h, g().scale_table_segment), 0x1001);
}

// Out of memory, with the largest free block cut down to `free` paragraphs; with
// `mode_on`, after an enter_graphics without a table has put the mode on.
struct Starved {
  uint16_t free;
  std::string_view operation;
  uint16_t max_scale;
  uint8_t status;
  // Whether each block is held after the call, including one kept from the enter_graphics that
  // `mode_on` runs first.
  bool table, scratch;
  bool mode_on = false;
};

void PrintTo(const Starved& c, std::ostream* os) {
  *os << c.operation << " max_scale " << c.max_scale << " free " << c.free << (c.mode_on ? " mode on" : "");
}

class OutOfMemory : public ::testing::TestWithParam<Starved> {};

TEST_P(OutOfMemory, ReportsTheStatusAndKeepsWhatItGot) {
  const Starved c = GetParam();
  host::LoadedHost h(host::HostOptions{.free_paragraphs = c.free});
  // Max_scale 1 wants no table, so this first entry takes just the scratch buffer and the call
  // under test then finds the mode on.
  if (c.mode_on) call_with_buffers(h, "enter_graphics", 1);
  // XOR sets the raster function to 18h, so the last check can tell whether the call got as far as
  // setting it back to 10h.
  h.call("xor_mode", {});
  const host::BuffersCall r = call_with_buffers(h, c.operation, c.max_scale);
  const GraphicsModeState& g = h.driver().graphics;
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(g.scale_table_segment != 0, c.table);
  EXPECT_EQ(h.driver().drawing.table_scale, 0xFFFF);
  // With the mode on, a missing table ends the buffers' part before the scratch segment.
  const bool segment_written = c.scratch && !c.mode_on;
  EXPECT_EQ(r.scratch_segment, segment_written ? g.scratch_start.segment : kNotWrittenWord);
  EXPECT_EQ(g.scratch_start.segment != 0, c.scratch);
  // acquire_buffers stops before normal_mode only when the table is missing.
  const bool normal = c.operation == "enter_graphics" || c.table || c.max_scale == 1;
  // For example, acquire_buffers with 258 free paragraphs and max_scale 2 gets no table and leaves
  // 18h. With 259 it gets the table, fails on the scratch buffer and still ends at 10h.
  EXPECT_EQ(h.driver().video.raster_function, normal ? 0x10 : 0x18);
}

// With 500h free and max_scale 0 the table would need 1001h + 2 paragraphs and fails, but the
// scratch buffer's 402h fit. With 259 free the table takes the room and leaves too little for the
// scratch buffer.
INSTANTIATE_TEST_SUITE_P(
    Statuses, OutOfMemory,
    ::testing::Values(
        // A block of n paragraphs needs a largest free block of n + 2: 259 for the
        // 257-paragraph table, 402h for the scratch buffer.
        Starved{258, "acquire_buffers", 2, 8, false, false},
        Starved{259, "acquire_buffers", 2, 8, true, false},
        Starved{0x401, "acquire_buffers", 1, 8, false, false},
        Starved{0x402, "acquire_buffers", 1, 0, false, true},
        // The mode switch sets the scratch buffer up again and overwrites the table's 8.
        Starved{0x500, "enter_graphics", 0, 0, false, true},
        Starved{0x300, "enter_graphics", 1, 8, false, false},
        // With the mode already on, the table's 8 is written over with 0 all the same.
        Starved{0x500, "enter_graphics", 0, 0, false, true, true}));

TEST(OutOfMemoryTable, WithoutATableOnlyDivisorOneIsUsable) {
  host::LoadedHost h(host::HostOptions{.free_paragraphs = 0x500});
  // Status 0 does not promise a table: here the table was refused and only the scratch buffer was
  // granted, so set_scale 2 has to leave the divisor at 1.
  EXPECT_EQ(call_with_buffers(h, "enter_graphics", 0).status, 0);
  h.call("set_scale", {2});
  EXPECT_EQ(h.call("get_scale", {}).word(), 1);
}

// The emulated DOS, with every request and free recorded; it refuses requests of one size.
class RecordingDos final : public DosServices {
 public:
  explicit RecordingDos(pc::DosArena& dos) : dos_(dos) {}
  DosAllocation allocate_memory(uint16_t paragraphs) override {
    requests.push_back(paragraphs);
    // The request is recorded before it is refused, and the refusal reports the arena's real
    // largest block. An empty `refused` compares unequal to any size, so by default nothing is
    // refused here.
    if (paragraphs == refused) return {DosError::insufficient_memory, 0, dos_.largest_free()};
    const DosAllocation a = dos_.allocate_memory(paragraphs);
    if (a.ok()) granted.push_back(a.segment);
    return a;
  }
  DosError free_memory(uint16_t segment) override {
    freed.push_back(segment);
    return dos_.free_memory(segment);
  }
  DosResize resize_memory(uint16_t segment, uint16_t paragraphs) override {
    return dos_.resize_memory(segment, paragraphs);
  }
  void display_string(FarAddress text) override { dos_.display_string(text); }

  // Kept in call order, so a test can compare the exact sequence; `granted` leaves out failed
  // requests.
  std::vector<uint16_t> requests, granted, freed;
  std::optional<uint16_t> refused;

 private:
  // Not owned: the arena must outlive this object.
  pc::DosArena& dos_;
};

TEST(AllocateHigh, ProbesThenFillsBelowAndFreesTheFillerWhateverTheBlockGot) {
  constexpr uint16_t kBlock = 0x123;
  for (const bool refuse_block : {false, true}) {
    SCOPED_TRACE(refuse_block);
    pc::EmulatedPc pc;
    RecordingDos dos{pc.dos()};
    Driver d{Platform{pc.memory(), dos, pc.bios(), pc.adapter()}};
    // Taken before the allocation, since the filler size and the room left afterwards are both
    // worked out from it.
    const uint16_t largest = pc.dos().largest_free();
    if (refuse_block) dos.refused = kBlock;

    const DosAllocation r = allocate_high(d, kBlock);
    // The first request is too big to succeed and only learns the largest free block. The filler
    // leaves room for the block and two control blocks: with 500h free it would be 500h − 2 − 123h
    // = 3DBh paragraphs.
    EXPECT_EQ(dos.requests, (std::vector<uint16_t>{0xFF00, static_cast<uint16_t>(largest - 2 - kBlock), kBlock}));
    ASSERT_FALSE(dos.granted.empty());
    EXPECT_EQ(dos.freed, std::vector<uint16_t>{dos.granted.front()});  // the filler only
    // After a refusal the freed filler merges back into the whole block. After a success the
    // largest free block is the filler's old place below the new one.
    EXPECT_EQ(pc.dos().largest_free(), refuse_block ? largest : largest - 2 - kBlock);  // the filler's room
    if (refuse_block) {
      EXPECT_EQ(r.error, DosError::insufficient_memory);
    } else {
      ASSERT_TRUE(r.ok());
      EXPECT_EQ(r.segment + kBlock + 1, kArenaEnd);  // below the empty control block at the top
    }
  }
}

// The adapter's video BIOS, with every mode set keeping video memory, so that what
// enter_graphics writes is all that changes it.
class KeepMemoryBios final : public VideoBios {
 public:
  explicit KeepMemoryBios(pc::EmulatedVideoBios& bios) : bios_(bios) {}
  VideoModeInfo get_video_mode() override { return bios_.get_video_mode(); }
  // Bit 7 of a mode number asks the BIOS not to clear video memory, so 5Fh is passed on as DFh
  // while the mode still reads back as 5Fh.
  void set_video_mode(uint8_t mode) override { bios_.set_video_mode(static_cast<uint8_t>(mode | 0x80)); }
  void select_display_page(uint8_t page) override { bios_.select_display_page(page); }
  void set_cursor_position(uint8_t page, uint8_t row, uint8_t column) override {
    bios_.set_cursor_position(page, row, column);
  }

 private:
  pc::EmulatedVideoBios& bios_;
};

struct ScreenClear : ::testing::Test {
  ScreenClear() {
    // The outputs get a DOS paragraph of their own, so they cannot overlap the blocks the driver
    // allocates: the segment word goes at offset 0 and the status byte at 2.
    outputs = pc.dos().allocate_memory(1).segment;
    pc.memory().fill({outputs, 0}, 16, kNotWrittenByte);
    // Each 32-bit word holds one byte from each of the four planes, so all ones sets that address
    // in all planes.
    for (uint32_t a = 0; a < pc::EmulatedAdapter::kPlaneBytes; ++a) pc.adapter().set_word(a, kAllSet);
  }
  // Leaves one free block of `paragraphs` for the driver.
  void leave_free(uint16_t paragraphs) {
    // The extra 1 is the control block: with 1000h free this takes CFFh, and 1000h − CFFh − 1 =
    // 300h remain.
    pc.dos().allocate_memory(static_cast<uint16_t>(pc.dos().largest_free() - paragraphs - 1));
  }
  // Calls the driver directly, without the host. Max_scale 1 asks for no table, so only the
  // scratch buffer can run short.
  void enter() { enter_graphics(d, WordOut{{outputs, 0}}, 1, ByteOut{{outputs, 2}}); }
  uint8_t status() const { return pc.memory().read8({outputs, 2}); }

  static constexpr uint32_t kAllSet = 0xFFFFFFFF;
  // Members are built in this order, and the driver holds on to the ones before it, so `pc`,
  // `bios` and `d` must stay in this sequence.
  pc::EmulatedPc pc;
  KeepMemoryBios bios{pc.bios()};
  Driver d{Platform{pc.memory(), pc.dos(), bios, pc.adapter()}};
  uint16_t outputs = 0;
};

TEST_F(ScreenClear, ClearsTheScreenAndTheArrowBackgroundButNotTheSavedRegion) {
  enter();
  ASSERT_EQ(status(), 0);
  // Plane address 10000h + o is B000h:o; rows 0 to 767 end at 17FFFh.
  constexpr uint32_t kFirstKept = 0x10000 + 0x80E8;
  const auto words = pc.adapter().words();
  // 768 rows of 128 bytes are 18000h bytes; the E8h bytes after them are cleared as well, and from
  // 180E8h on memory must be unchanged.
  for (uint32_t a = 0; a < pc::EmulatedAdapter::kPlaneBytes; ++a) {
    ASSERT_EQ(words[a], a < kFirstKept ? 0u : kAllSet) << std::hex << a;
  }
  EXPECT_EQ(pc.adapter().graphics(kGraphicsDataRotate), kFunctionOr);
  EXPECT_EQ(pc.adapter().graphics(kGraphicsMode), kWriteMode0);
}

TEST_F(ScreenClear, WithoutTheScratchBufferTheModeIsOnButTheScreenStays) {
  // 300h is less than the 402h the scratch buffer needs, so its allocation fails with status 8.
  leave_free(0x300);
  enter();
  EXPECT_EQ(status(), 8);
  EXPECT_EQ(pc.memory().read16({outputs, 0}), kNotWrittenWord);
  EXPECT_EQ(pc.bios().mode(), 0x5F);
  EXPECT_EQ(d.graphics.graphics_active, 0xFF);
  for (const uint32_t w : pc.adapter().words()) ASSERT_EQ(w, kAllSet);

  // The failed entry still turned the mode on, so leaving has to restore the old one.
  leave_graphics(d);
  EXPECT_EQ(pc.bios().mode(), pc::EmulatedVideoBios::kInitialMode);
  EXPECT_EQ(d.graphics.graphics_active, 0);
}

// A BIOS whose mode 5Fh is another mode, or the driver's mode with one of the fields
// the driver relies on changed: enter_graphics draws nothing and says so.
struct ForeignMode {
  const char* what;
  pc::ModeRegisters registers;
};

// Works on a copy, so each case differs from the driver's mode only in what `change` alters. A
// plain function pointer is enough because the lambdas capture nothing.
pc::ModeRegisters planar_but(void (*change)(pc::ModeRegisters&)) {
  pc::ModeRegisters r = pc::kPlanarMode5F;
  change(r);
  return r;
}

// The CRTC offset counts words, so 32h gives 50 × 2 = 100 bytes. The last line is 2FFh for 768
// lines: a low byte of 57h makes it 257h, 600 lines, and bit 1 of the overflow register adds bit 8
// for 3FFh, 1024 lines.
const ForeignMode ForeignModes[] = {
    {"640 x 480 in 256 colours", pc::kPackedMode5F},
    {"chain-4", planar_but([](pc::ModeRegisters& r) { r.sequencer[kSequencerMemoryMode] |= 0x08; })},
    {"odd/even reads", planar_but([](pc::ModeRegisters& r) { r.graphics[kGraphicsMode] |= 0x10; })},
    {"odd/even chaining", planar_but([](pc::ModeRegisters& r) { r.graphics[kGraphicsMiscellaneous] |= 0x02; })},
    {"the 256-colour shift", planar_but([](pc::ModeRegisters& r) { r.graphics[kGraphicsMode] |= 0x40; })},
    {"text", planar_but([](pc::ModeRegisters& r) { r.graphics[kGraphicsMiscellaneous] &= 0xFE; })},
    {"100 bytes a row", planar_but([](pc::ModeRegisters& r) { r.crtc[kCrtcOffset] = 0x32; })},
    {"600 lines", planar_but([](pc::ModeRegisters& r) { r.crtc[kCrtcVerticalDisplayEnd] = 0x57; })},
    {"1024 lines", planar_but([](pc::ModeRegisters& r) { r.crtc[kCrtcOverflow] |= 0x02; })},
};

TEST_F(ScreenClear, AModeThatIsNotTheDriversIsRefusedAndNothingIsDrawn) {
  for (const ForeignMode& mode : ForeignModes) {
    SCOPED_TRACE(mode.what);
    pc.bios().set_mode_5f(mode.registers);
    // The outputs are reset for each mode, so a status left by the previous round cannot pass for
    // a new one.
    pc.memory().fill({outputs, 0}, 16, kNotWrittenByte);
    enter();
    EXPECT_EQ(status(), kStatusWrongMode);
    EXPECT_EQ(pc.bios().mode(), 0x5F);
    // The mode counts as on even though it was refused, which lets leave_graphics switch back.
    // Leaving also frees the scratch buffer, so each round starts from the same state.
    EXPECT_EQ(d.graphics.graphics_active, 0xFF);
    for (const uint32_t w : pc.adapter().words()) ASSERT_EQ(w, kAllSet);
    leave_graphics(d);
    EXPECT_EQ(pc.bios().mode(), pc::EmulatedVideoBios::kInitialMode);
    EXPECT_EQ(d.graphics.scratch_start.segment, 0);
  }
  // The driver's own mode is accepted after all the refusals, so none of them left state behind
  // that blocks a later entry.
  pc.bios().set_mode_5f(pc::kPlanarMode5F);
  enter();
  EXPECT_EQ(status(), 0);
}

}  // namespace
}  // namespace planar16
