/*
 * Checks the emulated VGA adapter in two ways: against values worked out by hand, and against a
 * slower reference adapter that is driven with the same accesses. Registers are set through the
 * index and data ports, bytes go through the memory windows, and the planes and latches are then
 * read directly to see the effect. The typed tests run the hand-worked cases on both adapters, so
 * the reference is itself checked before the random tests lean on it. Those start both adapters
 * with equal planes and compare latches and planes after every case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <type_traits>
#include <utility>
#include <vector>

#include "planar16/pc/vga.hpp"
#include "planar16/pc/vga_reference.hpp"

namespace planar16::pc {
namespace {

// The adapter answers to the segments A000h and B000h only. Memory mapped at B8000h is reached as
// B000:8000, and this segment stands for an access that misses in every memory map.
constexpr uint16_t kOtherSegment = 0xB800;

// The index must be written first, since the data port reaches whichever register was selected
// last.
void set_sequencer(VideoAdapter& adapter, uint8_t index, uint8_t value) {
  adapter.write_port(kSequencerIndexPort, index);
  adapter.write_port(kSequencerDataPort, value);
}

void set_graphics(VideoAdapter& adapter, uint8_t index, uint8_t value) {
  adapter.write_port(kGraphicsIndexPort, index);
  adapter.write_port(kGraphicsDataPort, value);
}

// The four plane bytes of an address (plane p in byte p) and the latch, read and set
// alike on the emulated adapter and on the reference.
uint32_t word_at(const EmulatedAdapter& adapter, uint32_t address) { return adapter.words()[address]; }
uint32_t word_at(const ReferenceAdapter& adapter, uint32_t address) {
  uint32_t word = 0;
  // The cast widens the byte before the shift; plane bytes F0h, 0Fh, A5h, 3Ch for planes 0 to 3
  // give 3CA50FF0h.
  for (int p = 0; p < ReferenceAdapter::kPlanes; ++p) word |= uint32_t{adapter.plane_byte(p, address)} << (8 * p);
  return word;
}
void set_word(EmulatedAdapter& adapter, uint32_t address, uint32_t word) { adapter.set_word(address, word); }
void set_word(ReferenceAdapter& adapter, uint32_t address, uint32_t word) {
  for (int p = 0; p < ReferenceAdapter::kPlanes; ++p) adapter.set_plane_byte(p, address, static_cast<uint8_t>(word >> (8 * p)));
}
uint32_t latch_of(const EmulatedAdapter& adapter) { return adapter.latch(); }
uint32_t latch_of(const ReferenceAdapter& adapter) {
  uint32_t word = 0;
  for (int p = 0; p < ReferenceAdapter::kPlanes; ++p) word |= uint32_t{adapter.latch(p)} << (8 * p);
  return word;
}

template <class Adapter>
std::vector<uint32_t> snapshot(const Adapter& adapter) {
  // The size comes from the emulated adapter for both types, so two snapshots can be compared
  // element by element.
  std::vector<uint32_t> words(EmulatedAdapter::kPlaneBytes);
  for (uint32_t address = 0; address < words.size(); ++address) words[address] = word_at(adapter, address);
  return words;
}

template <class Adapter>
void clear_planes(Adapter& adapter) {
  for (uint32_t address = 0; address < EmulatedAdapter::kPlaneBytes; ++address) set_word(adapter, address, 0);
}

void map_both_windows(VideoAdapter& adapter) {
  // Bit 0 selects graphics and bits 2 and 3 the memory map; map 0 puts the first 64 KB of each
  // plane at A000h and the second at B000h.
  set_graphics(adapter, kGraphicsMiscellaneous, 0x01);  // memory map 00: both windows
  set_sequencer(adapter, kSequencerMapMask, 0x0F);
}

class PcVga : public ::testing::Test {
 protected:
  void SetUp() override { map_both_windows(adapter); }

  EmulatedAdapter adapter;
};

// The cases worked by hand hold for the emulated adapter and for the reference alike.
template <class Adapter>
class PcVgaBoth : public ::testing::Test {};
using BothAdapters = ::testing::Types<EmulatedAdapter, ReferenceAdapter>;
TYPED_TEST_SUITE(PcVgaBoth, BothAdapters);

TEST(PcVgaPowerOn, StartsWithTheTextModeRegistersAndOnlyB800Mapped) {
  EmulatedAdapter adapter;
  for (int i = 0; i < EmulatedAdapter::kSequencerRegisters; ++i) {
    EXPECT_EQ(adapter.sequencer(i), kTextModeSequencer[i]) << i;
  }
  for (int i = 0; i < EmulatedAdapter::kGraphicsRegisters; ++i) {
    EXPECT_EQ(adapter.graphics(i), kTextModeGraphics[i]) << i;
  }
  // In the text-mode map address 0 appears at B000:8000, and plane 0 is the low byte, so ABh comes
  // back there while A000h reads as FFh.
  adapter.set_word(0, 0x000000AB);
  EXPECT_EQ(adapter.read_memory(kWindowA, 0), 0xFF);
  EXPECT_EQ(adapter.read_memory(kWindowB, 0x8000), 0xAB);
}

TEST_F(PcVga, PortsReadBackIndexAndIndexedRegister) {
  adapter.write_port(kSequencerIndexPort, 2);
  adapter.write_port(kSequencerDataPort, 0x05);
  adapter.write_port(kGraphicsIndexPort, 8);
  adapter.write_port(kGraphicsDataPort, 0x3C);
  EXPECT_EQ(adapter.read_port(kSequencerIndexPort), 2);
  EXPECT_EQ(adapter.read_port(kSequencerDataPort), 0x05);
  EXPECT_EQ(adapter.read_port(kGraphicsIndexPort), 8);
  EXPECT_EQ(adapter.read_port(kGraphicsDataPort), 0x3C);
  EXPECT_EQ(adapter.sequencer(kSequencerMapMask), 0x05);
  EXPECT_EQ(adapter.graphics(kGraphicsBitMask), 0x3C);

  // The graphics registers end at index 8. Index 9 can be selected, but its data reads back as FFh
  // and not as the 77h written.
  adapter.write_port(kGraphicsIndexPort, 9);
  adapter.write_port(kGraphicsDataPort, 0x77);
  EXPECT_EQ(adapter.read_port(kGraphicsDataPort), 0xFF);
  EXPECT_EQ(adapter.read_port(0x3C0), 0xFF);

  // The CRT controller keeps what is written, for the driver's check of the mode.
  EXPECT_EQ(adapter.crtc(kCrtcOffset), kTextModeCrtc[kCrtcOffset]);
  adapter.write_port(kCrtcIndexPort, kCrtcOffset);
  adapter.write_port(kCrtcDataPort, 0x40);
  EXPECT_EQ(adapter.read_port(kCrtcIndexPort), kCrtcOffset);
  EXPECT_EQ(adapter.read_port(kCrtcDataPort), 0x40);
  // The count is the first index past the CRT registers, so this is the out-of-range case again.
  adapter.write_port(kCrtcIndexPort, kCrtcRegisterCount);
  adapter.write_port(kCrtcDataPort, 0x12);
  EXPECT_EQ(adapter.read_port(kCrtcDataPort), 0xFF);
}

// A register keeps only the bits a standard adapter implements (the values QEMU's VGA
// model reads back after FFh): the rest read as 0.
TYPED_TEST(PcVgaBoth, RegistersReadBackOnlyTheirImplementedBits) {
  TypeParam adapter;
  map_both_windows(adapter);
  const uint8_t sequencer[] = {0x03, 0x3D, 0x0F, 0x3F, 0x0E};
  const uint8_t graphics[] = {0x0F, 0x0F, 0x0F, 0x1F, 0x03, 0x7B, 0x0F, 0x0F, 0xFF};
  for (uint8_t i = 0; i < std::size(sequencer); ++i) {
    set_sequencer(adapter, i, 0xFF);
    EXPECT_EQ(adapter.read_port(kSequencerDataPort), sequencer[i]) << "sequencer " << int{i};
  }
  for (uint8_t i = 0; i < std::size(graphics); ++i) {
    set_graphics(adapter, i, 0xFF);
    EXPECT_EQ(adapter.read_port(kGraphicsDataPort), graphics[i]) << "graphics " << int{i};
  }
}

TYPED_TEST(PcVgaBoth, ReadLoadsTheLatchAndReturnsThePlaneOfReadMapSelect) {
  TypeParam adapter;
  map_both_windows(adapter);
  set_word(adapter, 0x1234, 0x44332211);
  for (uint8_t plane = 0; plane < 4; ++plane) {
    set_graphics(adapter, kGraphicsReadMapSelect, plane);
    // Plane p of the word holds 11h times p + 1: plane 0 gives 11h and plane 3 gives 44h. The
    // latch takes all four planes whichever one is returned.
    EXPECT_EQ(adapter.read_memory(kWindowA, 0x1234), 0x11 * (plane + 1));
  }
  EXPECT_EQ(latch_of(adapter), 0x44332211u);
}

// The latch comes from address 0, the written address 1 holds a different word, so
// every case shows which of the two each plane's result is taken from.
constexpr uint32_t kLatch = 0x3CA50FF0;  // planes 0..3: F0 0F A5 3C
constexpr uint32_t kOld = 0x11223344;    // planes 0..3: 44 33 22 11

// One write with the registers that shape it. The low three bits of rotate_function are the right
// rotation and bits 3 and 4 the function (08h AND, 10h OR, 18h XOR); data is the byte written, and
// expected has plane p in byte p.
struct WriteCase {
  const char* name;
  uint8_t set_reset, enable_set_reset, rotate_function, mode, bit_mask, map_mask, data;
  uint32_t expected;
};

// Worked for plane 0, latch F0h, data 5Ah: AND gives 50h, and bit mask 0Fh gives FAh, the high
// half coming from the latch. In the first mode 3 case 3Ch rotated by 1 is 1Eh, and with bit mask
// F0h only bit 4 may change; set/reset 5 sets it in planes 0 and 2 and clears it in planes 1 and
// 3, giving F0h, 0Fh, B5h, 2Ch.
const WriteCase WriteCases[] = {
    {"mode 0 replace", 0, 0, 0x00, 0, 0xFF, 0x0F, 0x5A, 0x5A5A5A5A},
    {"mode 0 AND", 0, 0, 0x08, 0, 0xFF, 0x0F, 0x5A, 0x18000A50},
    {"mode 0 OR", 0, 0, 0x10, 0, 0xFF, 0x0F, 0x5A, 0x7EFF5FFA},
    {"mode 0 XOR", 0, 0, 0x18, 0, 0xFF, 0x0F, 0x5A, 0x66FF55AA},
    {"mode 0 rotate 3", 0, 0, 0x03, 0, 0xFF, 0x0F, 0x5A, 0x4B4B4B4B},
    {"mode 0 XOR after rotate 3", 0, 0, 0x1B, 0, 0xFF, 0x0F, 0x5A, 0x77EE44BB},
    {"mode 0 bit mask keeps latch bits", 0, 0, 0x00, 0, 0x0F, 0x0F, 0x5A, 0x3AAA0AFA},
    {"mode 0 map mask keeps old planes", 0, 0, 0x00, 0, 0xFF, 0x05, 0x5A, 0x115A335A},
    {"mode 0 no plane enabled", 0, 0, 0x00, 0, 0xFF, 0x00, 0x5A, kOld},
    {"mode 0 set/reset on planes 0 and 1", 0x0A, 0x03, 0x00, 0, 0xFF, 0x0F, 0x5A, 0x5A5AFF00},
    {"mode 0 set/reset, OR, bit mask", 0x05, 0x0F, 0x10, 0, 0x81, 0x0F, 0x5A, 0x3CA50FF1},
    {"mode 1 copies the latch", 0, 0, 0x00, 1, 0x00, 0x0E, 0x5A, 0x3CA50F44},
    {"mode 2 colour, no rotation", 0, 0, 0x03, 2, 0x3C, 0x0F, 0xF6, 0x00BD3FC0},
    {"mode 2 XOR", 0, 0, 0x18, 2, 0xFF, 0x0F, 0x09, 0xC3A50F0F},
    {"mode 3 rotated data masks", 0x05, 0x0A, 0x01, 3, 0xF0, 0x0F, 0x3C, 0x2CB50FF0},
    {"mode 3 OR", 0x0F, 0x00, 0x10, 3, 0xFF, 0x0F, 0x81, 0xBDA58FF1},
};

TYPED_TEST(PcVgaBoth, WriteModesCombineDataLatchAndOldWordAsTheRegistersSay) {
  TypeParam adapter;
  map_both_windows(adapter);
  for (const WriteCase& c : WriteCases) {
    SCOPED_TRACE(c.name);
    set_graphics(adapter, kGraphicsSetReset, c.set_reset);
    set_graphics(adapter, kGraphicsEnableSetReset, c.enable_set_reset);
    set_graphics(adapter, kGraphicsDataRotate, c.rotate_function);
    set_graphics(adapter, kGraphicsMode, c.mode);
    set_graphics(adapter, kGraphicsBitMask, c.bit_mask);
    set_sequencer(adapter, kSequencerMapMask, c.map_mask);
    set_word(adapter, 0, kLatch);
    set_word(adapter, 1, kOld);
    // This read loads the latches from address 0 and has to come after the words are set and
    // before the write; without it the write would combine with the latches of an earlier case.
    adapter.read_memory(kWindowA, 0);
    adapter.write_memory(kWindowA, 1, c.data);
    EXPECT_EQ(word_at(adapter, 1), c.expected) << std::hex << word_at(adapter, 1);
    // The word the latches came from must be left alone by a write to address 1.
    EXPECT_EQ(word_at(adapter, 0), kLatch);
  }
}

// masked_write_list for every function, on the path of plain data writes (write mode
// 0, no rotation, no set/reset: full masks, then a bit mask and a map mask) and on the
// general path (rotation; set/reset): each entry reads the word, then writes it.
TYPED_TEST(PcVgaBoth, AListWritesEachFunctionAsTheRegistersSay) {
  TypeParam adapter;
  map_both_windows(adapter);
  struct Case {
    const char* name;
    uint8_t set_reset, enable_set_reset, rotate, bit_mask, map_mask;
    std::array<uint32_t, 4> expected;  // replace, AND, OR, XOR
  };
  // In the masked row the map mask 05h lets planes 0 and 2 through and the bit mask F0h their high
  // halves, so replacing turns 44h into 54h and 22h into 52h. In the last row set/reset supplies
  // FFh to plane 0 and 00h to plane 1, while planes 2 and 3 still take the data byte.
  const Case cases[] = {
      {"plain", 0, 0, 0, 0xFF, 0x0F, {0x5A5A5A5A, 0x10021240, 0x5B7A7B5E, 0x4B78691E}},
      {"plain, masked", 0, 0, 0, 0xF0, 0x05, {0x11523354, 0x11023344, 0x11723354, 0x11723314}},
      {"rotate 4", 0, 0, 4, 0xFF, 0x0F, {0xA5A5A5A5, 0x01202104, 0xB5A7B7E5, 0xB48796E1}},
      {"set/reset", 0x05, 0x03, 0, 0x3C, 0x0F, {0x191A037C, 0x11020344, 0x193A337C, 0x093A3378}},
  };
  constexpr uint16_t kAt = 0x100;
  for (const Case& c : cases) {
    for (uint8_t function = 0; function < 4; ++function) {
      SCOPED_TRACE(testing::Message() << c.name << ", function " << int{function});
      set_graphics(adapter, kGraphicsSetReset, c.set_reset);
      set_graphics(adapter, kGraphicsEnableSetReset, c.enable_set_reset);
      // The function number goes to bits 3 and 4, above the rotate count, because both share one
      // register.
      set_graphics(adapter, kGraphicsDataRotate, static_cast<uint8_t>(function << 3 | c.rotate));
      set_graphics(adapter, kGraphicsBitMask, c.bit_mask);
      set_sequencer(adapter, kSequencerMapMask, c.map_mask);
      set_word(adapter, kAt, kOld);
      const MaskedWrite once[] = {{kAt, 0x5A}};
      adapter.masked_write_list(kWindowA, once);
      EXPECT_EQ(word_at(adapter, kAt), c.expected[function]) << std::hex << word_at(adapter, kAt);
      // The latch keeps the word as it was read, before the entry's own write changed it.
      EXPECT_EQ(latch_of(adapter), kOld);
    }
  }
  // The second entry loads the latch from what the first wrote: XOR twice restores.
  set_graphics(adapter, kGraphicsDataRotate, kFunctionXor);
  // Bit mask 3Ch and set/reset on planes 0 and 1 still stand from the last case. If the second
  // entry reused the old latch, the word would end as 093A3378h, the result of a single XOR.
  const MaskedWrite twice[] = {{kAt, 0x5A}, {kAt, 0x5A}};
  set_word(adapter, kAt, kOld);
  adapter.masked_write_list(kWindowA, twice);
  EXPECT_EQ(word_at(adapter, kAt), kOld);
}

TYPED_TEST(PcVgaBoth, ReadMode1ComparesColoursWithDontCare) {
  TypeParam adapter;
  map_both_windows(adapter);
  // Pixels 0..7 of byte 0 have colours 5 5 7 0 5 13 1 4.
  set_word(adapter, 0, 0x04ED20EE);
  const uint8_t colours[] = {5, 5, 7, 0, 5, 13, 1, 4};
  // The pixel check confirms the colour list the expected masks are worked from, and is compiled
  // for the emulated adapter only.
  if constexpr (std::is_same_v<TypeParam, EmulatedAdapter>) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(adapter.pixel(x, 0), colours[x]) << x;
  }

  struct Case {
    uint8_t compare, dont_care, expected;
  };
  // The leftmost pixel is bit 7. Colour 5 with all planes compared matches pixels 0, 1 and 4: C8h.
  // With don't care 5 only planes 0 and 2 count, so 7 and 13 match as well: ECh. With no plane
  // compared every pixel matches: FFh.
  const Case cases[] = {
      {0x05, 0x0F, 0xC8}, {0x05, 0x05, 0xEC}, {0x0D, 0x0F, 0x04},
      {0x00, 0x0F, 0x10}, {0x00, 0x00, 0xFF},
  };
  set_graphics(adapter, kGraphicsMode, 0x08);
  for (const Case& c : cases) {
    set_graphics(adapter, kGraphicsColourCompare, c.compare);
    set_graphics(adapter, kGraphicsColourDontCare, c.dont_care);
    EXPECT_EQ(adapter.read_memory(kWindowA, 0), c.expected)
        << int{c.compare} << " " << int{c.dont_care};
  }
}

TYPED_TEST(PcVgaBoth, MemoryMapSelectDecidesWhatEachWindowShows) {
  TypeParam adapter;
  map_both_windows(adapter);
  // No plane address is negative, so -1 can stand for an access the adapter does not answer.
  constexpr int kUnmapped = -1;
  struct Case {
    uint8_t memory_map;
    uint16_t segment, offset;
    int address;
  };
  const Case cases[] = {
      {0, kWindowA, 0x0000, 0x00000},    {0, kWindowA, 0xFFFF, 0x0FFFF},
      {0, kWindowB, 0x0000, 0x10000},    {0, kWindowB, 0xFFFF, 0x1FFFF},
      {0, kOtherSegment, 0, kUnmapped},  {1, kWindowA, 0x1234, 0x01234},
      {1, kWindowB, 0x0000, kUnmapped},  {2, kWindowB, 0x7FFF, 0x07FFF},
      {2, kWindowB, 0x8000, kUnmapped},  {2, kWindowA, 0x0000, kUnmapped},
      {3, kWindowB, 0x8000, 0x00000},    {3, kWindowB, 0xFFFF, 0x07FFF},
      {3, kWindowB, 0x7FFF, kUnmapped},  {3, kWindowA, 0x0000, kUnmapped},
      {3, kOtherSegment, 0, kUnmapped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "map " << int{c.memory_map} << " " << std::hex
                                    << c.segment << ":" << c.offset);
    clear_planes(adapter);
    // Map 0 is set for a moment so that a read of A000:0000 loads a known latch, whatever map the
    // case goes on to use. The case's own map has to be set after that read.
    set_graphics(adapter, kGraphicsMiscellaneous, 0x00);
    set_word(adapter, 0, 0x01010101);
    adapter.read_memory(kWindowA, 0);
    set_graphics(adapter, kGraphicsMiscellaneous, static_cast<uint8_t>(c.memory_map << 2));
    if (c.address == kUnmapped) {
      // An unmapped read gives FFh and leaves the latch alone, and an unmapped write changes no
      // plane; the whole memory is compared because a stray write could land at some other
      // address.
      const std::vector<uint32_t> before = snapshot(adapter);
      const uint32_t latch = latch_of(adapter);
      EXPECT_EQ(adapter.read_memory(c.segment, c.offset), 0xFF);
      adapter.write_memory(c.segment, c.offset, 0x77);
      EXPECT_EQ(latch_of(adapter), latch);
      EXPECT_EQ(snapshot(adapter), before);
    } else {
      set_word(adapter, static_cast<uint32_t>(c.address), 0xCAFEF00D);
      // Plane 0 is the one read, so 0Dh is the low byte of the word, while the latch must have
      // taken all 32 bits.
      EXPECT_EQ(adapter.read_memory(c.segment, c.offset), 0x0D);
      EXPECT_EQ(latch_of(adapter), 0xCAFEF00Du);
      adapter.write_memory(c.segment, c.offset, 0x77);
      EXPECT_EQ(word_at(adapter, static_cast<uint32_t>(c.address)), 0x77777777u);
    }
  }
}

TEST_F(PcVga, PixelsLieInTheWindowsRowByRow) {
  struct Case {
    int x, y;
    uint16_t segment, offset;
    uint8_t bit;
  };
  const Case cases[] = {
      {0, 0, kWindowA, 0x0000, 0x80},      {7, 0, kWindowA, 0x0000, 0x01},
      {8, 0, kWindowA, 0x0001, 0x80},      {1023, 511, kWindowA, 0xFFFF, 0x01},
      {0, 512, kWindowB, 0x0000, 0x80},    {1023, 767, kWindowB, 0x7FFF, 0x01},
  };
  // With OR the written bit joins the latched zeros in all four planes, so the pixel becomes
  // colour 15.
  set_graphics(adapter, kGraphicsDataRotate, kFunctionOr);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    adapter.clear_planes();
    adapter.read_memory(c.segment, c.offset);
    adapter.write_memory(c.segment, c.offset, c.bit);
    // A row takes 128 bytes, so pixel (x, y) is at address y * 128 + x / 8. For (1023, 511) that
    // is FFFFh, the last byte of window A, and for (1023, 767) it is 17FFFh, which is B000:7FFF.
    EXPECT_EQ(adapter.pixel(c.x, c.y), 0x0F);
    const auto lit = std::count_if(adapter.words().begin(), adapter.words().end(),
                                   [](uint32_t word) { return word != 0; });
    // A single nonzero word shows that the write reached no second address.
    EXPECT_EQ(lit, 1);
    const uint32_t address = (c.segment == kWindowB ? 0x10000u : 0u) + c.offset;
    EXPECT_EQ(adapter.plane_byte(3, address), c.bit);
  }
}

// The emulated adapter's byte accesses and run operations against the reference's byte
// loops, on two adapters that start alike, over seeded random register states,
// windows, offsets and data.
class PcVgaRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    for (uint32_t address = 0; address < EmulatedAdapter::kPlaneBytes; ++address) {
      const uint32_t word = static_cast<uint32_t>(rng());
      fast.set_word(address, word);
      set_word(reference, address, word);
    }
  }

  // The modulo leaves a slight bias that does not matter here; a limit of 0 is not allowed, as it
  // would divide by zero.
  uint32_t below(uint32_t limit) { return static_cast<uint32_t>(rng() % limit); }
  uint8_t any_byte() { return static_cast<uint8_t>(rng()); }

  void both_graphics(uint8_t index, uint8_t value) {
    set_graphics(fast, index, value);
    set_graphics(reference, index, value);
  }

  // Gives both adapters the same random map mask and graphics registers, then loads their latches
  // with one read. The registers include the memory map, so in some cases a window is not mapped
  // at all and the operation under test must do nothing there.
  void randomize_state() {
    const uint8_t map_mask = any_byte();
    set_sequencer(fast, kSequencerMapMask, map_mask);
    set_sequencer(reference, kSequencerMapMask, map_mask);
    for (uint8_t index = 0; index < EmulatedAdapter::kGraphicsRegisters; ++index) {
      both_graphics(index, any_byte());
    }
    // A random byte is FFh once in 256 draws, so the full bit mask is forced in a quarter of the
    // cases.
    if (below(4) == 0) both_graphics(kGraphicsBitMask, 0xFF);
    const uint16_t segment = any_segment();
    const auto offset = static_cast<uint16_t>(below(0x10000));
    // The read follows the register writes because the memory map decides whether it reaches the
    // planes; if it does not, both latches keep their earlier value.
    fast.read_memory(segment, offset);
    reference.read_memory(segment, offset);
  }

  uint16_t any_segment() {
    const uint32_t pick = below(10);
    // Half the picks are A000h, four in ten B000h, and one in ten a segment that is not answered.
    return pick < 5 ? kWindowA : pick < 9 ? kWindowB : kOtherSegment;
  }
  // Offsets crowd round the 64 KB wrap and the 32 KB window edges.
  uint16_t any_offset() {
    switch (below(4)) {
      case 0: return static_cast<uint16_t>(0xFF00 + below(0x100));
      case 1: return static_cast<uint16_t>(0x7F00 + below(0x200));
      default: return static_cast<uint16_t>(below(0x10000));
    }
  }
  uint32_t any_count() {
    const uint32_t pick = below(20);
    // Three quarters of the counts are below 300, a fifth go up to 8FFFh, and one in twenty
    // exceeds 64 KB, so that a run passes its own start after wrapping. Zero can occur.
    return pick < 15 ? below(300) : pick < 19 ? below(0x9000) : 0x10000 + below(0x2000);
  }
  uint16_t any_stride() {
    // As 16-bit steps FF80h goes back 128 bytes and 8000h alternates between two offsets; 0 writes
    // the same byte again and again, each time on top of the last result.
    const uint16_t strides[] = {0, 1, 128, 0xFF80, 0x8000, 0x7FFF};
    return below(3) == 0 ? static_cast<uint16_t>(below(0x10000)) : strides[below(6)];
  }

  // Compares latches and planes but not registers, and names the first address that differs. It
  // walks the whole plane memory, so the tests call it once per case and not after each byte.
  testing::AssertionResult same_state() const {
    if (fast.latch() != latch_of(reference)) return testing::AssertionFailure() << "latches differ";
    for (uint32_t address = 0; address < EmulatedAdapter::kPlaneBytes; ++address) {
      if (fast.words()[address] != word_at(reference, address)) {
        return testing::AssertionFailure() << "planes differ at " << std::hex << address;
      }
    }
    return testing::AssertionSuccess();
  }

  static constexpr int kCases = 2000;
  // The seed is fixed and googletest builds a new fixture for each test, so a reported case number
  // leads to the same case on every run. Adding or removing a draw changes all cases after it.
  std::mt19937 rng{20240611};
  EmulatedAdapter fast;
  ReferenceAdapter reference;
};

// Single reads and writes: the packed-word byte path.
TEST_F(PcVgaRuns, ByteAccessesMatchTheReference) {
  for (int i = 0; i < kCases; ++i) {
    randomize_state();
    // Thirty-two accesses run on one register state, so later ones work with the latches and bytes
    // that earlier ones left.
    for (int access = 0; access < 32; ++access) {
      const uint16_t segment = any_segment();
      const uint16_t offset = any_offset();
      if (below(2) == 0) {
        ASSERT_EQ(fast.read_memory(segment, offset), reference.read_memory(segment, offset))
            << "case " << i << ": read " << std::hex << segment << ":" << offset;
      } else {
        const uint8_t data = any_byte();
        fast.write_memory(segment, offset, data);
        reference.write_memory(segment, offset, data);
      }
    }
    ASSERT_TRUE(same_state()) << "case " << i;
  }
}

// The latch-loading run and the plain write run.
TEST_F(PcVgaRuns, RunsMatchTheReference) {
  using RunCall = void (*)(VideoAdapter&, uint16_t, uint16_t, uint32_t, uint8_t);
  // Lambdas without captures convert to the function pointer type, so a single loop can put both
  // operations through the same cases on either adapter.
  const std::pair<const char*, RunCall> runs[] = {
      {"masked_write_run",
       [](VideoAdapter& a, uint16_t s, uint16_t o, uint32_t n, uint8_t v) { a.masked_write_run(s, o, n, v); }},
      {"write_run", [](VideoAdapter& a, uint16_t s, uint16_t o, uint32_t n, uint8_t v) { a.write_run(s, o, n, v); }},
  };
  for (const auto& [name, run] : runs) {
    for (int i = 0; i < kCases; ++i) {
      randomize_state();
      const uint16_t segment = any_segment();
      const uint16_t offset = any_offset();
      const uint32_t count = any_count();
      const uint8_t data = any_byte();
      run(fast, segment, offset, count, data);
      run(reference, segment, offset, count, data);
      ASSERT_TRUE(same_state()) << name << " case " << i << ": " << std::hex << segment << ":" << offset
                                << " count " << count;
    }
  }
}

TEST_F(PcVgaRuns, ColumnMatchesTheReference) {
  for (int i = 0; i < kCases; ++i) {
    randomize_state();
    const uint16_t segment = any_segment();
    const uint16_t offset = any_offset();
    // Up to 1999 steps at a stride of 128 cover nearly 256,000 bytes, so the offset wraps round
    // the segment several times.
    const uint32_t count = below(2000);
    const uint16_t stride = any_stride();
    const uint8_t data = any_byte();
    fast.masked_write_column(segment, offset, count, stride, data);
    reference.masked_write_column(segment, offset, count, stride, data);
    ASSERT_TRUE(same_state()) << "case " << i << ": " << std::hex << segment << ":" << offset
                              << " count " << count << " stride " << stride;
  }
}

TEST_F(PcVgaRuns, ListMatchesTheReference) {
  std::vector<MaskedWrite> writes;
  for (int i = 0; i < kCases; ++i) {
    randomize_state();
    const uint16_t segment = any_segment();
    writes.resize(below(64));
    // Braces evaluate their elements from left to right, so the offset is drawn before the byte
    // and the sequence stays reproducible. Offsets may repeat within a list, and an empty list can
    // occur.
    for (MaskedWrite& write : writes) write = {any_offset(), any_byte()};
    fast.masked_write_list(segment, writes);
    reference.masked_write_list(segment, writes);
    ASSERT_TRUE(same_state()) << "case " << i << ": segment " << std::hex << segment;
  }
}

TEST_F(PcVgaRuns, DataBytesMatchTheReference) {
  std::vector<uint8_t> data;
  for (int i = 0; i < kCases; ++i) {
    randomize_state();
    // Half the cases are forced to plain data writes: write mode 0, any function without rotation,
    // and set/reset off. Random registers would meet all three conditions in only 1 of 512 cases
    // (1/4 * 1/8 * 1/16).
    if (below(2) == 0) both_graphics(5, 0x00), both_graphics(3, static_cast<uint8_t>(below(4) << 3)), both_graphics(1, 0);
    const uint16_t segment = any_segment();
    const uint16_t offset = any_offset();
    data.resize(below(3) == 0 ? any_count() : below(160));
    for (uint8_t& b : data) b = any_byte();
    fast.masked_write_bytes(segment, offset, data);
    reference.masked_write_bytes(segment, offset, data);
    ASSERT_TRUE(same_state()) << "case " << i << ": " << std::hex << segment << ":" << offset << " size " << data.size();
  }
}

TEST_F(PcVgaRuns, MovesMatchTheReference) {
  for (int i = 0; i < kCases; ++i) {
    randomize_state();
    // Write mode 1, where the latches are stored unchanged, is a straight copy; forcing it in half
    // the cases adds to the quarter that random mode bits give.
    if (below(2) == 0) both_graphics(5, 0x01);
    const uint16_t from_segment = any_segment(), to_segment = any_segment();
    const uint16_t from = any_offset();
    // Overlapping runs a few bytes apart as often as far-apart ones.
    const auto to = below(2) == 0 ? static_cast<uint16_t>(from + below(9) - 4) : any_offset();
    const uint32_t count = below(3) == 0 ? any_count() : below(160);
    fast.move_run(from_segment, from, to_segment, to, count);
    reference.move_run(from_segment, from, to_segment, to, count);
    ASSERT_TRUE(same_state()) << "case " << i << ": " << std::hex << from_segment << ":" << from << " to "
                              << to_segment << ":" << to << " count " << count;
  }
}

TEST_F(PcVgaRuns, MovesOfRowsMatchTheReference) {
  for (int i = 0; i < kCases; ++i) {
    randomize_state();
    if (below(2) == 0) both_graphics(5, 0x01);
    const uint16_t from_segment = any_segment(), to_segment = any_segment();
    // In a third of the cases the target begins less than 300 bytes after the source, so the rows
    // of one lie among the rows of the other.
    const uint16_t from = any_offset(), to = below(3) == 0 ? static_cast<uint16_t>(from + below(300)) : any_offset();
    const uint16_t from_stride = below(2) == 0 ? 128 : any_stride(), to_stride = below(2) == 0 ? 32 : any_stride();
    // Rows of up to 139 bytes can be longer than the strides of 128 and 32, so neighbouring rows
    // overlap as well. Zero bytes and zero rows both occur.
    const uint32_t count = below(140), rows = below(4) == 0 ? below(600) : below(20);
    fast.move_rows(from_segment, from, from_stride, to_segment, to, to_stride, count, rows);
    // Defines the expected result as separate moves, each row finished before the next begins,
    // with row offsets cut to 16 bits. The latches must also end as the last row leaves them.
    for (uint32_t r = 0; r < rows; ++r) {
      reference.move_run(from_segment, static_cast<uint16_t>(from + r * from_stride), to_segment,
                                   static_cast<uint16_t>(to + r * to_stride), count);
    }
    ASSERT_TRUE(same_state()) << "case " << i << ": " << std::hex << from_segment << ":" << from << "+" << from_stride
                              << " to " << to_segment << ":" << to << "+" << to_stride << " " << count << " x " << rows;
  }
}

TEST_F(PcVgaRuns, PlaneReadsMatchTheReference) {
  std::vector<uint8_t> fast_out, reference_out;
  for (int i = 0; i < kCases; ++i) {
    randomize_state();
    if (below(2) == 0) both_graphics(5, 0x00);
    // Puts the same fresh words at 64 random addresses in both adapters before each read.
    for (uint32_t a = 0; a < 64; ++a) {
      const auto address = static_cast<uint32_t>(below(EmulatedAdapter::kPlaneBytes));
      const uint32_t word = static_cast<uint32_t>(rng());
      fast.set_word(address, word);
      set_word(reference, address, word);
    }
    const uint16_t segment = any_segment();
    const uint16_t offset = any_offset();
    const size_t size = below(3) == 0 ? any_count() : below(300);
    // Both buffers start with the same filler, so a byte that just one adapter leaves unwritten
    // shows up, unless the other happens to write 5Ah there.
    fast_out.assign(size, 0x5A);
    reference_out.assign(size, 0x5A);
    fast.read_planes_ored(segment, offset, fast_out);
    reference.read_planes_ored(segment, offset, reference_out);
    ASSERT_TRUE(same_state()) << "case " << i;
    ASSERT_EQ(fast_out, reference_out) << "case " << i << ": " << std::hex << segment << ":" << offset;
    // The index has to be compared before the loop below, which selects every graphics register in
    // turn and so overwrites it. Together the checks show that the plane read leaves the same
    // register state on both adapters.
    ASSERT_EQ(fast.read_port(kGraphicsIndexPort), reference.read_port(kGraphicsIndexPort)) << "case " << i;
    for (uint8_t index = 0; index < EmulatedAdapter::kGraphicsRegisters; ++index) {
      fast.write_port(kGraphicsIndexPort, index);
      reference.write_port(kGraphicsIndexPort, index);
      ASSERT_EQ(fast.read_port(kGraphicsDataPort), reference.read_port(kGraphicsDataPort))
          << "case " << i << " register " << int{index};
    }
  }
}

}  // namespace
}  // namespace planar16::pc
