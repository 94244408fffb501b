/*
 * Exercises an emulated DOS memory arena whose block headers live in the emulated memory itself,
 * and the DOS string output. Each block is a one-paragraph header (MCB) followed by its data, so
 * the segment handed out is the header's plus 1 and the next header lies at header + 1 + size. The
 * tests allocate, free and resize through the arena, then compare the decoded chain with
 * hand-worked blocks. Calls that must fail are checked against a byte copy of the arena taken just
 * before.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "planar16/pc/dos_arena.hpp"
#include "planar16/pc/memory.hpp"

namespace planar16::pc {
namespace {

constexpr uint16_t kFirst = 0x0700;
constexpr uint16_t kEnd = 0xA000;
// One paragraph of the arena goes to the header of the single starting block, hence the 1 taken
// off.
constexpr uint16_t kWhole = kEnd - kFirst - 1;  // 98FFh paragraphs
constexpr uint16_t kOwner = DosArena::kDefaultOwner;

class PcDos : public ::testing::Test {
 protected:
  // EXPECT rather than ASSERT is used because ASSERT needs a void function; a failed request is
  // reported and the test runs on with whatever segment came back.
  uint16_t allocate(uint16_t paragraphs) {
    const DosAllocation result = dos.allocate_memory(paragraphs);
    EXPECT_TRUE(result.ok()) << paragraphs;
    return result.segment;
  }
  // Copies the arena from the first header up to, but not including, A0000h. Headers and block
  // contents are both in it, so comparing two copies shows even a merge of free blocks.
  std::vector<uint8_t> arena_bytes() const {
    const uint8_t* begin = memory.data() + kFirst * 16u;
    return {begin, memory.data() + kEnd * 16u};
  }

  Memory memory;
  DosArena dos{memory, kFirst, kEnd};
};

TEST_F(PcDos, StartsAsOneFreeBlockWhoseMcbIsInMemory) {
  // The fields are header segment, owner (0 when free), size in paragraphs, and whether it is the
  // last block. In memory they are the signature byte at offset 0 ('Z' for the last, 'M'
  // otherwise), the owner word at 1 and the size word at 3.
  EXPECT_EQ(dos.blocks(), (std::vector<BlockInfo>{{kFirst, 0, kWhole, true}}));
  EXPECT_EQ(memory.read8({kFirst, 0}), 'Z');
  EXPECT_EQ(memory.read16({kFirst, 1}), 0);
  EXPECT_EQ(memory.read16({kFirst, 3}), kWhole);
}

TEST_F(PcDos, FirstFitPlacesASmallerRequestInTheFreedMiddleBlock) {
  dos.set_current_owner(0x1111);
  EXPECT_EQ(allocate(0x100), 0x0701);
  EXPECT_EQ(allocate(0x200), 0x0802);
  EXPECT_EQ(allocate(0x100), 0x0A03);
  ASSERT_EQ(dos.free_memory(0x0802), DosError::none);
  dos.set_current_owner(0x2222);

  // 80h of the freed 200h are used and the remainder needs a header, so 200h - 80h - 1 = 17Fh stay
  // free behind a new header at 0802h + 80h = 0882h.
  EXPECT_EQ(allocate(0x80), 0x0802);
  EXPECT_EQ(dos.blocks(), (std::vector<BlockInfo>{
                              {0x0700, 0x1111, 0x100, false},
                              {0x0801, 0x2222, 0x080, false},
                              {0x0882, 0x0000, 0x17F, false},
                              {0x0A02, 0x1111, 0x100, false},
                              {0x0B03, 0x0000, kEnd - 0x0B04, true},
                          }));
  EXPECT_EQ(memory.read8({0x0882, 0}), 'M');
  EXPECT_EQ(memory.read16({0x0882, 3}), 0x17F);
}

TEST_F(PcDos, AdjacentFreeBlocksAreMergedOnTheWayToTheFirstFit) {
  const uint16_t a = allocate(0x100);
  const uint16_t b = allocate(0x200);
  allocate(0x100);
  ASSERT_EQ(dos.free_memory(a), DosError::none);
  ASSERT_EQ(dos.free_memory(b), DosError::none);

  // Neither freed block holds 250h alone. Merged they have 100h + 200h + 1 = 301h, as the second
  // header becomes usable, and splitting leaves B0h.
  EXPECT_EQ(allocate(0x250), a);
  EXPECT_EQ(dos.blocks()[0], (BlockInfo{0x0700, kOwner, 0x250, false}));
  EXPECT_EQ(dos.blocks()[1], (BlockInfo{0x0951, 0, 0x301 - 0x250 - 1, false}));
}

// Blocks A (10h), B (20h), C (100h), D (200h), E (10h), then A, B and D freed: A and B
// lie side by side, a run of 31h paragraphs. The first run large enough is taken, also
// when it is exactly large enough (no remainder block), and the runs passed over on the
// way are merged into one block.
TEST_F(PcDos, TheFirstFitTakesTheFirstRunLargeEnoughAndMergesThoseItPasses) {
  struct Case {
    uint16_t request, segment;
    std::vector<BlockInfo> blocks;
  };
  // The five headers before the rest lie at 0700h, 0711h, 0732h, 0833h and 0A34h; the last block's
  // header is at 0A45h and its data starts at 0A46h.
  constexpr uint16_t kRest = kEnd - 0x0A46;
  const Case cases[] = {
      {0x31, 0x0701, {{0x0700, kOwner, 0x31, false}, {0x0732, kOwner, 0x100, false}, {0x0833, 0, 0x200, false},
                      {0x0A34, kOwner, 0x10, false}, {0x0A45, 0, kRest, true}}},
      {0x200, 0x0834, {{0x0700, 0, 0x31, false}, {0x0732, kOwner, 0x100, false}, {0x0833, kOwner, 0x200, false},
                       {0x0A34, kOwner, 0x10, false}, {0x0A45, 0, kRest, true}}},
      {0x100, 0x0834, {{0x0700, 0, 0x31, false}, {0x0732, kOwner, 0x100, false}, {0x0833, kOwner, 0x100, false},
                       {0x0934, 0, 0xFF, false}, {0x0A34, kOwner, 0x10, false}, {0x0A45, 0, kRest, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.request);
    // Each request gets its own memory and arena, because an allocation changes the chain the next
    // case would start from.
    Memory fresh_memory;
    DosArena arena{fresh_memory, kFirst, kEnd};
    std::vector<uint16_t> segments;
    for (const uint16_t size : {0x10, 0x20, 0x100, 0x200, 0x10}) segments.push_back(arena.allocate_memory(size).segment);
    for (const int freed : {0, 1, 3}) ASSERT_EQ(arena.free_memory(segments[freed]), DosError::none);
    const DosAllocation result = arena.allocate_memory(c.request);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.segment, c.segment);
    EXPECT_EQ(arena.blocks(), c.blocks);
  }
}

TEST_F(PcDos, ARemainderOfOneParagraphBecomesAnEmptyFreeBlock) {
  // The header of the remainder takes the one paragraph left, so the last block has size 0 at
  // 0701h + 98FEh = 9FFFh and the chain still ends at A000h.
  EXPECT_EQ(allocate(kWhole - 1), 0x0701);
  EXPECT_EQ(dos.blocks(), (std::vector<BlockInfo>{{kFirst, kOwner, kWhole - 1, false},
                                                  {kEnd - 1, 0, 0, true}}));
}

TEST_F(PcDos, TooLargeARequestFailsWithTheLargestFreeBlockAndChangesNothing) {
  const uint16_t a = allocate(0x100);
  const uint16_t b = allocate(0x200);
  // Uses up the tail except for 10h paragraphs, of which one becomes a header. The 0Fh left free
  // there cannot outdo the two blocks freed next.
  allocate(dos.largest_free() - 0x10);
  ASSERT_EQ(dos.free_memory(a), DosError::none);
  ASSERT_EQ(dos.free_memory(b), DosError::none);
  const std::vector<uint8_t> before = arena_bytes();

  const DosAllocation result = dos.allocate_memory(0xFF00);
  EXPECT_EQ(result.error, DosError::insufficient_memory);
  EXPECT_EQ(result.largest, 0x301);  // the two freed blocks count as one
  EXPECT_EQ(dos.largest_free(), 0x301);
  EXPECT_EQ(arena_bytes(), before);
}

TEST_F(PcDos, FreeingWhatIsNotABlockOfTheChainFailsWithError9) {
  allocate(0x100);
  allocate(0x100);
  const std::vector<uint8_t> before = arena_bytes();
  // None of these has a header of the chain one paragraph below it: 0700h and B000h lie outside,
  // 0702h and 0801h point into the first block (0801h is itself a header), and for 0000h the
  // header would lie below segment 0.
  for (const uint16_t segment : {uint16_t{0x0700}, uint16_t{0x0702}, uint16_t{0x0801},
                                 uint16_t{0xB000}, uint16_t{0x0000}}) {
    EXPECT_EQ(dos.free_memory(segment), DosError::invalid_block) << std::hex << segment;
    EXPECT_EQ(dos.resize_memory(segment, 0x10).error, DosError::invalid_block)
        << std::hex << segment;
  }
  EXPECT_EQ(arena_bytes(), before);
}

TEST_F(PcDos, ADamagedChainFailsEveryCallWithError7AndChangesNothing) {
  const uint16_t a = allocate(0x100);
  const uint16_t b = allocate(0x100);
  allocate(0x100);
  ASSERT_EQ(dos.free_memory(b), DosError::none);

  struct Damage {
    const char* name;
    FarAddress at;
    uint8_t value;
  };
  // Headers lie at 0700h, 0801h, 0902h and 0A03h. Offset 4 is the high byte of the size word, so
  // FFh there turns 95FCh into FFFCh, far past A000h.
  const Damage damages[] = {
      {"signature of the freed block", {0x0801, 0}, 'X'},
      {"signature of the last block", {0x0A03, 0}, 0},
      {"size running past the arena", {0x0A03, 4}, 0xFF},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    const uint8_t original = memory.read8(damage.at);
    memory.write8(damage.at, damage.value);
    const std::vector<uint8_t> before = arena_bytes();

    EXPECT_EQ(dos.allocate_memory(0x10).error, DosError::arena_damaged);
    // Block a's own header is intact here; the call fails because the damage lies further along
    // the chain.
    EXPECT_EQ(dos.free_memory(a), DosError::arena_damaged);
    EXPECT_EQ(dos.resize_memory(a, 0x180).error, DosError::arena_damaged);
    EXPECT_EQ(arena_bytes(), before);
    // Restoring the byte keeps the damages apart, so each case fails on its own account.
    memory.write8(damage.at, original);
  }
}

TEST_F(PcDos, ResizeGrowsIntoTheFollowingFreeBlock) {
  const uint16_t a = allocate(0x100);
  const uint16_t b = allocate(0x100);
  allocate(0x100);
  ASSERT_EQ(dos.free_memory(b), DosError::none);

  // With the free neighbour and its header, block a can reach 100h + 100h + 1 = 201h. Growing to
  // 180h leaves 80h behind a header moved to 0881h.
  ASSERT_TRUE(dos.resize_memory(a, 0x180).ok());
  EXPECT_EQ(dos.blocks()[0], (BlockInfo{0x0700, kOwner, 0x180, false}));
  EXPECT_EQ(dos.blocks()[1], (BlockInfo{0x0881, 0, 0x201 - 0x180 - 1, false}));
  EXPECT_EQ(dos.blocks()[2].mcb, 0x0902);

  // Taking exactly all of it leaves no remainder block, so the next header is the one at 0902h.
  ASSERT_TRUE(dos.resize_memory(a, 0x201).ok());
  EXPECT_EQ(dos.blocks()[0], (BlockInfo{0x0700, kOwner, 0x201, false}));
  EXPECT_EQ(dos.blocks()[1].mcb, 0x0902);
}

TEST_F(PcDos, ResizeShrinksBySplittingOffAFreeBlock) {
  const uint16_t a = allocate(0x100);
  allocate(0x100);
  // Of the F0h paragraphs given up one becomes a header at 0711h, leaving EFh free.
  ASSERT_TRUE(dos.resize_memory(a, 0x10).ok());
  EXPECT_EQ(dos.blocks()[0], (BlockInfo{0x0700, kOwner, 0x10, false}));
  EXPECT_EQ(dos.blocks()[1], (BlockInfo{0x0711, 0, 0xEF, false}));
  EXPECT_EQ(dos.blocks()[2], (BlockInfo{0x0801, kOwner, 0x100, false}));
}

TEST_F(PcDos, ResizeTooLargeReportsTheMostTheBlockCanHaveAndChangesNothing) {
  const uint16_t a = allocate(0x100);
  const uint16_t b = allocate(0x100);
  allocate(0x100);
  ASSERT_EQ(dos.free_memory(b), DosError::none);
  const std::vector<uint8_t> before = arena_bytes();

  const DosResize result = dos.resize_memory(a, 0x300);
  EXPECT_EQ(result.error, DosError::insufficient_memory);
  EXPECT_EQ(result.largest, 0x201);
  EXPECT_EQ(arena_bytes(), before);
}

// The driver's way of placing a block high: a probe that must fail reports the largest
// free block L, a filler of L − 2 − n takes its lower part, the n-paragraph block lands
// on top, and the filler is freed.
TEST_F(PcDos, AllocatingHighPutsTheBlockAtTheTopOfTheLargestFreeBlock) {
  allocate(0x300);  // the host
  constexpr uint16_t kBlock = 0x400;
  const DosAllocation probe = dos.allocate_memory(0xFF00);
  ASSERT_EQ(probe.error, DosError::insufficient_memory);
  const uint16_t largest = probe.largest;
  ASSERT_EQ(largest, kWhole - 0x301);

  // L is 95FEh, so the filler has 91FCh paragraphs. Behind it and its header 401h stay free: 400h
  // for the block and one for the header of an empty last block at 9FFFh.
  const uint16_t filler = allocate(static_cast<uint16_t>(largest - 2 - kBlock));
  const uint16_t block = allocate(kBlock);
  ASSERT_EQ(dos.free_memory(filler), DosError::none);

  // A000h - 1 - 400h = 9BFFh; freeing the filler does not move the block.
  EXPECT_EQ(block, kEnd - 1 - kBlock);
  const std::vector<BlockInfo> blocks = dos.blocks();
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(blocks[1], (BlockInfo{0x0A01, 0, static_cast<uint16_t>(largest - 2 - kBlock), false}));
  EXPECT_EQ(blocks[2], (BlockInfo{static_cast<uint16_t>(block - 1), kOwner, kBlock, false}));
  EXPECT_EQ(blocks[3], (BlockInfo{kEnd - 1, 0, 0, true}));
}

TEST_F(PcDos, DisplayStringOutputsTheBytesBeforeTheFirstDollar) {
  const char text[] = "Loaded.\r\n$not shown$";
  memory.copy_in({0x5000, 0x10}, {reinterpret_cast<const uint8_t*>(text), sizeof text - 1});
  dos.display_string({0x5000, 0x10});
  EXPECT_EQ(dos.displayed_text(), "Loaded.\r\n");

  std::string sunk;
  // Once an output is set the text goes there, so the stored text still holds the string a single
  // time afterwards.
  dos.set_output([&](std::string_view bytes) { sunk += bytes; });
  dos.display_string({0x5000, 0x10});
  EXPECT_EQ(sunk, "Loaded.\r\n");
  EXPECT_EQ(dos.displayed_text(), "Loaded.\r\n");
}

TEST_F(PcDos, DisplayStringWrapsWithinItsSegmentAndStopsAfter64K) {
  memory.write8({0x5000, 0xFFFE}, 'a');
  memory.write8({0x5000, 0xFFFF}, 'b');
  memory.write8({0x5000, 0x0000}, 'c');
  memory.write8({0x5000, 0x0001}, '$');
  memory.write8({0x6000, 0x0000}, 'X');  // linear successor of 5000:FFFF
  dos.display_string({0x5000, 0xFFFE});
  EXPECT_EQ(dos.displayed_text(), "abc");

  // Without its only '$' the segment never ends the string. The rest of it is zero bytes, which
  // are output like others until 64 KB have been passed.
  memory.write8({0x5000, 0x0001}, 'd');
  std::string sunk;
  // This sink assigns instead of appending, so the size check below needs the whole text to arrive
  // in one call.
  dos.set_output([&](std::string_view bytes) { sunk = bytes; });
  dos.display_string({0x5000, 0xFFFE});
  EXPECT_EQ(sunk.size(), 0x10000u);
  EXPECT_EQ(sunk.substr(0, 4), "abcd");
}

}  // namespace
}  // namespace planar16::pc
