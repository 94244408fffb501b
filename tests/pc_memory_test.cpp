/*
 * Checks how segment:offset addresses map to the 1 MB of emulated memory, through byte, word, bulk
 * and block accesses. Two kinds of wrap are kept apart: linear addresses wrap at 1 MB, while words
 * and blocks also wrap their offset at the end of the segment. Tests write through one route and
 * read through another, mostly data(), which exposes the linear bytes. The last test compares
 * Memory's block functions with the base class's on random input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "planar16/pc/memory.hpp"

namespace planar16::pc {
namespace {

TEST(PcMemory, FarAddressesWrapAtOneMegabyte) {
  struct Case {
    FarAddress at;
    uint32_t linear;
  };
  // FFFF:FFFF is FFFF0h + FFFFh = 10FFEFh, of which the low 20 bits remain, 0FFEFh.
  const Case cases[] = {
      {{0xFFFF, 0x000F}, 0xFFFFF},
      {{0xFFFF, 0x0010}, 0x00000},
      {{0xFFFF, 0xFFFF}, 0x0FFEF},
      {{0x1234, 0x5678}, 0x179B8},
  };
  Memory memory;
  for (const Case& c : cases) {
    memory.write8(c.at, 0xA5);
    EXPECT_EQ(memory.data()[c.linear], 0xA5) << std::hex << c.linear;
    memory.data()[c.linear] = 0x3C;
    EXPECT_EQ(memory.read8(c.at), 0x3C) << std::hex << c.linear;
  }
}

TEST(PcMemory, WordAtOffsetFFFFTakesItsHighByteFromOffset0OfTheSegment) {
  Memory memory;
  memory.write16({0x1234, 0xFFFF}, 0xBEEF);
  // The low byte goes to 12340h + FFFFh = 2233Fh. The high byte belongs to offset 0, so it goes to
  // 12340h and not to 22340h, the next linear address.
  EXPECT_EQ(memory.data()[0x2233F], 0xEF);
  EXPECT_EQ(memory.data()[0x12340], 0xBE);
  EXPECT_EQ(memory.data()[0x22340], 0x00);
  EXPECT_EQ(memory.read16({0x1234, 0xFFFF}), 0xBEEF);
}

TEST(PcMemory, BulkAccessesWrapAtOneMegabyte) {
  Memory memory;
  const FarAddress near_top{0xFFFF, 0x000E};  // linear FFFFEh
  const std::array<uint8_t, 4> bytes = {1, 2, 3, 4};
  memory.copy_in(near_top, bytes);
  EXPECT_EQ(memory.data()[0xFFFFE], 1);
  EXPECT_EQ(memory.data()[0xFFFFF], 2);
  EXPECT_EQ(memory.data()[0x00000], 3);
  EXPECT_EQ(memory.data()[0x00001], 4);

  std::array<uint8_t, 4> back{};
  memory.copy_out(near_top, back);
  EXPECT_EQ(back, bytes);

  // Covers FFFFFh, 00000h and 00001h; the bytes on either side must keep their values.
  memory.fill({0xFFFF, 0x000F}, 3, 0xEE);
  EXPECT_EQ(memory.data()[0xFFFFE], 1);
  EXPECT_EQ(memory.data()[0xFFFFF], 0xEE);
  EXPECT_EQ(memory.data()[0x00000], 0xEE);
  EXPECT_EQ(memory.data()[0x00001], 0xEE);
  EXPECT_EQ(memory.data()[0x00002], 0);
}

TEST(PcMemory, FillLongerThanMemoryWrapsRepeatedly) {
  Memory memory;
  // Runs from 80000h to FFFFFh, goes on at 0 and ends at 80001h, having written its first two
  // bytes twice.
  memory.fill({0x8000, 0}, Memory::kSize + 2, 0x11);
  for (uint32_t linear : {0x00000u, 0x7FFFFu, 0x80001u, 0xFFFFFu}) {
    EXPECT_EQ(memory.data()[linear], 0x11) << std::hex << linear;
  }
}

// Blocks walk as far pointers do: the offset wraps within the segment, and the segment's
// end may also lie past the 1 MB wrap.
TEST(PcMemory, BlocksMatchTheByteLoops) {
  std::mt19937 rng(4711);
  Memory fast, plain;
  for (int i = 0; i < 500; ++i) {
    // Every third segment lies near the top of memory and every second offset near the end of its
    // segment, so at least one case in six has both.
    const FarAddress at{static_cast<uint16_t>(i % 3 == 0 ? 0xFFF0 + rng() % 16 : rng()),
                        static_cast<uint16_t>(i % 2 == 0 ? 0xFF00 + rng() % 0x100 : rng())};
    // Every fiftieth block may be longer than 64 KB. It then runs over its own start, and the
    // order of writing decides the result.
    std::vector<uint8_t> bytes(rng() % (i % 50 == 0 ? 0x18000 : 600));
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
    fast.write_block(at, bytes);
    // The qualified name runs the base class's version in place of Memory's own.
    plain.RealModeMemory::write_block(at, bytes);
    ASSERT_TRUE(std::equal(fast.data(), fast.data() + Memory::kSize, plain.data())) << i;
    std::vector<uint8_t> a(bytes.size()), b(bytes.size());
    // Starts up to 63 bytes after the write, so the read can also take in bytes the write left
    // alone.
    const FarAddress from{at.segment, static_cast<uint16_t>(at.offset + rng() % 64)};
    fast.read_block(from, a);
    plain.RealModeMemory::read_block(from, b);
    ASSERT_EQ(a, b) << i;
  }
}

}  // namespace
}  // namespace planar16::pc
