// The real-mode image against the native driver: its header, the handshake with
// blocks of every size, and drawing calls whose planes and results must equal the
// native driver's, made by the host harness with every call checked by the machine.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "data_use.hpp"
#include "planar16/entry/image.hpp"
#include "planar16/entry/operation_table.hpp"
#include "planar16/host/host.hpp"
#include "planar16/mode/graphics_mode.hpp"
#include "planar16/shapes/shapes.hpp"
#include "planar16/unicorn/image_cpu.hpp"

namespace planar16::image_test {
namespace {

// Binary mode keeps the bytes untranslated. A file that cannot be opened gives an empty vector,
// not an error, so the header test asserts the size before it indexes.
std::vector<uint8_t> image_file() {
  std::ifstream in(PLANAR16_IMAGE_FILE, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Low byte first, as x86 stores words: the bytes 34 12 give 0x1234. The indexing is unchecked, so
// `at + 1` must lie within `b`.
uint16_t word_at(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// The image's facts right after the header (at the native image's first gate): code paragraphs, resident paragraphs.
struct Facts {
  uint16_t code_paragraphs;
  uint16_t resident_paragraphs;
};
// Needs at least kGatesOffset + 4 bytes, since both words are read without a bounds check.
Facts facts_of(const std::vector<uint8_t>& b) {
  const size_t at = kGatesOffset;
  return {word_at(b, at), word_at(b, at + 2)};
}

// Rounds up, so a partly filled last paragraph counts: 32 bytes give 47 / 16 = 2, 33 bytes give 48
// / 16 = 3.
uint16_t file_paragraphs(const std::vector<uint8_t>& b) { return static_cast<uint16_t>((b.size() + 15) / 16); }

// The image loaded by the host harness into a DOS block of `block_paragraphs` (at
// least the file's size), its calls run on Unicorn's x86 and checked by the machine.
struct OnImage {
  OnImage(const std::vector<uint8_t>& image, uint16_t block_paragraphs) : host(options(image, block_paragraphs)) {}

  host::HostOptions options(const std::vector<uint8_t>& image, uint16_t block_paragraphs) {
    host::HostOptions o;
    o.driver_block_paragraphs = block_paragraphs;
    o.image = std::make_shared<const DriverImage>(host::image_from_file(image));
    o.processor = unicorn::image_processor(&cpu);
    return o;
  }

  unicorn::ImageCpu* cpu = nullptr;
  host::Host host;
};

TEST(Image, HeaderIsTheNativeOneButForTheJumpAndTheTable) {
  const std::vector<uint8_t> image = image_file();
  const std::vector<uint8_t>& native = driver_image().bytes;
  ASSERT_GE(image.size(), size_t{kGatesOffset});
  for (size_t at = 0; at < kGatesOffset; ++at) {
    const bool jump = at == 1 || at == 2;
    const bool table = at >= kOperationTableOffset && at < kOperationTableOffset + 2u * kOperationCount;
    if (!jump && !table) {
      EXPECT_EQ(image[at], native[at]) << "at " << at;
    }
  }
  EXPECT_EQ(image[0], 0xE9);
  const Facts f = facts_of(image);
  const uint32_t code_bytes = uint32_t{f.code_paragraphs} * 16;
  EXPECT_LE(code_bytes, 0x10000u);
  EXPECT_GT(f.resident_paragraphs, file_paragraphs(image));
  for (int slot = 0; slot < kOperationCount; ++slot) {
    const uint16_t entry = word_at(image, kOperationTableOffset + 2 * slot);
    EXPECT_GE(entry, kGatesOffset);
    EXPECT_LT(entry, code_bytes);
  }
  // The data segment's third word: the bytes of it the file holds, for loaders.
  ASSERT_GE(image.size(), code_bytes + 6);
  EXPECT_EQ(image.size(), code_bytes + word_at(image, code_bytes + 4));
}

TEST(Image, OperationsBeforeTheHandshakeOnlyReturn) {
  const std::vector<uint8_t> image = image_file();
  OnImage m(image, file_paragraphs(image));  // nothing past the file is the image's yet
  for (int slot : {find_operation("enter_graphics"), find_operation("line"), find_operation("get_colour")}) {
    const std::vector<uint16_t> words(OperationTable[slot].bytes / 2, 0);
    const host::CallResult r = m.host.call(slot, words);
    EXPECT_TRUE(r.returned) << r.error;
    EXPECT_EQ(r.bytes_removed, OperationTable[slot].bytes);
  }
  EXPECT_TRUE(m.host.pc().dos().displayed_text().empty());
}

// A 16-bit host may keep values in the upper halves of EAX and EDX: a call gives back
// its result in AX and DX alone (every call the machine makes checks the upper halves).
TEST(Image, KeepsTheUpperHalvesOfEaxAndEdx) {
  const std::vector<uint8_t> image = image_file();
  OnImage m(image, facts_of(image).resident_paragraphs);
  ASSERT_TRUE(m.host.handshake(kRequestColourCount).call.returned);
  m.cpu->enter_with({.eax = 0xABCD0000, .edx = 0x12340000});
  const host::CallResult r = m.host.call("get_colour", {});
  ASSERT_TRUE(r.returned) << r.error;
  EXPECT_EQ(m.cpu->eax(), 0xABCD000Fu);
  EXPECT_EQ(m.cpu->edx(), 0x12340000u);
}

struct HandshakeCase {
  const char* what;
  uint16_t request;
  // A negative value is just a flag: the block then gets the file's size, whatever the number.
  // With 0x80 it gets the resident size plus 128 paragraphs.
  int block_extra;      // paragraphs beyond the resident size (negative: less)
  bool room_after;      // free memory right after the block
  bool succeeds;
  bool notice;
  int block_after_extra;  // the block's size afterwards, beyond the resident size
};

class Handshake : public testing::TestWithParam<HandshakeCase> {};

TEST_P(Handshake, KeepsItsBlockAsTheHostAskedAndNeverWritesPastIt) {
  const HandshakeCase& c = GetParam();
  const std::vector<uint8_t> image = image_file();
  const uint16_t resident = facts_of(image).resident_paragraphs;
  const auto block = static_cast<uint16_t>(c.block_extra < 0 ? file_paragraphs(image) : resident + c.block_extra);
  OnImage m(image, block);
  if (!c.room_after) {
    ASSERT_TRUE(m.host.pc().dos().allocate_memory(0x100).ok());  // right after the image's block
  }
  m.cpu->enter_with({.eax = 0xABCD5A5A, .edx = 0x12340000});  // a refusal must not leave the host's AX
  const host::Handshake h = m.host.handshake(c.request);
  const host::CallResult& r = h.call;
  const std::array<uint16_t, 5>& words = h.block;
  ASSERT_TRUE(r.returned) << r.error;
  EXPECT_EQ(r.bytes_removed, 4);
  const bool counted = c.request == kRequestColourCount || c.request == kRequestColourCountAndNotice;
  if (c.succeeds) {
    EXPECT_EQ(r.cpu.ax, resident);
    EXPECT_EQ(words[0], kInterfaceCode);
    EXPECT_EQ(words[1], kOperationTableOffset);
    EXPECT_EQ(words[2], m.host.code_segment());
    EXPECT_EQ(words[4], counted ? kColourCount : 0xFFFF);
  } else {
    EXPECT_EQ(m.cpu->eax(), 0xABCD0000u);
    EXPECT_EQ(words[0], 0xFFFF) << "a refused handshake leaves the InterfaceBlock as it was";
    EXPECT_EQ(words[4], 0xFFFF);
  }
  const std::string& shown = m.host.pc().dos().displayed_text();
  EXPECT_EQ(shown.find("loaded") != std::string::npos, c.succeeds && c.notice) << shown;
  EXPECT_EQ(shown.find("not enough memory") != std::string::npos, !c.succeeds && c.notice) << shown;
  uint16_t size_after = 0;
  for (const pc::BlockInfo& b : m.host.pc().dos().blocks()) {
    if (b.mcb + 1 == m.host.code_segment()) size_after = b.size;
  }
  const auto expected = static_cast<uint16_t>(c.block_after_extra < -1 ? block : resident + c.block_after_extra);
  EXPECT_EQ(size_after, expected);
}

// Any value below -1 makes the test expect the block at its loaded size, which is how a refused
// handshake must leave it.
constexpr int kAsLoaded = -2;
// Together the cases show that just kRequestColourCount leaves an oversized block alone; the
// notice request and 0 shrink it to the resident size. A small block grows if the memory after it
// is free, and otherwise the handshake is refused, with the message depending on the request.
INSTANTIATE_TEST_SUITE_P(
    Blocks, Handshake,
    testing::Values(HandshakeCase{"quiet_exact", kRequestColourCount, 0, true, true, false, 0},
                    HandshakeCase{"quiet_larger_kept", kRequestColourCount, 0x80, true, true, false, 0x80},
                    HandshakeCase{"notice_larger_shrunk", kRequestColourCountAndNotice, 0x80, true, true, true, 0},
                    HandshakeCase{"other_larger_shrunk", 0, 0x80, true, true, true, 0},
                    HandshakeCase{"quiet_small_grown", kRequestColourCount, -1, true, true, false, 0},
                    HandshakeCase{"notice_small_grown", kRequestColourCountAndNotice, -1, true, true, true, 0},
                    HandshakeCase{"quiet_small_refused", kRequestColourCount, -1, false, false, false, kAsLoaded},
                    HandshakeCase{"notice_small_refused", kRequestColourCountAndNotice, -1, false, false, true,
                                  kAsLoaded}),
    [](const testing::TestParamInfo<HandshakeCase>& i) { return std::string(i.param.what); });

}  // namespace
}  // namespace planar16::image_test

namespace planar16::image_test {
namespace {

// Holds the fields both machines' results share, so that the two runs can be compared entry by
// entry.
struct CallOutcome {
  std::string name;
  bool returned;
  uint16_t bytes_removed;
  uint16_t ax, dx;
  std::string error;
};

// One sample of every kind of figure, the same calls on either driver (with `image`
// given, on the image, whose counts it prints when asked).
std::vector<CallOutcome> draw_sample(host::Host& m, const unicorn::ImageCpu* image) {
  std::vector<CallOutcome> out;
  auto run = [&](std::string_view name, std::vector<uint16_t> words) {
    const int slot = find_operation(name);
    const host::CallResult r = m.call(slot, words);
    out.push_back({std::string(name), r.returned, r.bytes_removed, r.cpu.ax, r.cpu.dx, r.error});
    if (image != nullptr && std::getenv("PLANAR16_SHOW_COUNTS")) {
      const DataUse use = data_use(m.pc().memory(), m.code_segment());
      std::printf("%-20s %10llu instructions, stack %5u so far\n", std::string(name).c_str(),
                  static_cast<unsigned long long>(image->instructions()), use.stack_used);
    }
  };
  auto far = [&](std::vector<uint8_t> bytes) {
    const FarAddress at = m.place(bytes);
    return std::vector<uint16_t>{at.segment, at.offset};
  };
  auto join = [](std::initializer_list<std::vector<uint16_t>> parts) {
    std::vector<uint16_t> w;
    for (const auto& p : parts) w.insert(w.end(), p.begin(), p.end());
    return w;
  };
  auto text = [](std::string_view s, bool counted) {
    std::vector<uint8_t> b(s.begin(), s.end());
    if (counted) {
      b.insert(b.begin(), static_cast<uint8_t>(s.size()));
    } else {
      b.push_back(0);
    }
    return b;
  };
  m.begin_call();
  run("enter_graphics", join({far({0xFF, 0xFF}), {2}, far({0xFF})}));
  run("set_clip", {0, 0, 1023, 767});
  run("set_colour", {4});
  run("line", {10, 10, 900, 700});
  run("dashed_line", {20, 700, 1000, 30});
  run("wide_line", {30, 40, 600, 90});
  run("fill_rect", {100, 100, 300, 200});
  run("set_colour", {9});
  run("circle", {500, 400, 120, 80, 1});
  run("circle", {700, 300, 60, 60, 0});
  run("thick_line", {50, 600, 800, 300, 9, 0});
  run("thick_line", {60, 60, 400, 400, 7, 1});
  run("fill_sector", {300, 500, 400, 500, 300, 400, 30, 20});
  m.begin_call();
  run("text", join({{40}, far(text("Hello, real mode", false)), {20, 740}}));
  run("scaled_text", join({{40}, far(text("Scaled 123", false)), {400, 700, 3}}));
  run("text_p", join({far(text("Counted", true)), {600, 20}}));
  run("show_identification", {});
  run("xor_mode", {});
  run("invert_rect", {200, 150, 700, 450});
  run("normal_mode", {});
  run("dot_grid", {32});
  m.begin_call();
  run("move_to", {850, 500});
  run("draw_bitmap", join({far({0xF0, 0x0F, 0xAA, 0x55, 0xFF, 0x81, 0x3C, 0xC3}), {4, 2, 0, 0, 15, 3, 1}}));
  run("point_list", join({{3}, far({10, 0, 10, 0, 20, 0, 30, 0, 40, 0, 50, 0})}));
  m.begin_call();
  std::vector<uint8_t> many = {0xF4, 0x01, 0x2C, 0x01};  // the longest list a host may pass, from (500, 300)
  for (int k = 1; k < kMostPointListPairs; ++k) {
    const auto dx = static_cast<int16_t>(k % 61 - 30);
    const auto dy = static_cast<int16_t>(dx == 0 ? 1 : k % 37 - 18);  // (0, 0) would end the list
    for (int16_t v : {dx, dy}) {
      many.push_back(static_cast<uint8_t>(v));
      many.push_back(static_cast<uint8_t>(v >> 8));
    }
  }
  run("point_list", join({{static_cast<uint16_t>(kMostPointListPairs)}, far(many)}));
  run("save_region", {100, 100, 180, 140});
  run("fill_rect", {100, 100, 180, 140});
  run("restore_region", {});
  run("set_cursor_style", {0, 12});
  run("place_cursor", {1, 512, 384});
  run("read_band", join({{200}, {16}, far(std::vector<uint8_t>(12, 0xFF))}));
  run("get_scratch_buffer", {});
  run("get_colour", {});
  run("get_scale", {});
  return out;
}

TEST(Image, DrawsWhatTheNativeDriverDraws) {
  const std::vector<uint8_t> image = image_file();
  OnImage on_image(image, facts_of(image).resident_paragraphs);
  host::Host& m = on_image.host;
  ASSERT_TRUE(m.handshake(kRequestColourCount).call.returned);
  host::LoadedHost native;
  const std::vector<CallOutcome> got = draw_sample(m, on_image.cpu);
  const std::vector<CallOutcome> want = draw_sample(native, nullptr);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_TRUE(got[i].returned) << got[i].name << ": " << got[i].error;
    EXPECT_EQ(got[i].bytes_removed, want[i].bytes_removed) << got[i].name;
    if (got[i].name == "get_scratch_buffer") {
      // The band read back: the same bytes, wherever DOS put each driver's buffer.
      std::vector<uint8_t> a(0x4000), b(0x4000);
      m.pc().memory().copy_out({got[i].dx, got[i].ax}, a);
      native.pc().memory().copy_out({want[i].dx, want[i].ax}, b);
      EXPECT_EQ(a, b) << "the ScratchBuffer";
    } else if (got[i].name.starts_with("get_")) {
      EXPECT_EQ(got[i].ax & 0xFF, want[i].ax & 0xFF) << got[i].name;
    }
  }
  const auto a = m.pc().adapter().words(), b = native.pc().adapter().words();
  size_t differ = 0;
  for (size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
  EXPECT_EQ(differ, 0u) << "plane words differ";
  const DataUse use = data_use(m.pc().memory(), m.code_segment());
  std::printf("sample: stack %u of %u bytes\n", use.stack_used, use.stack_bytes);
  EXPECT_LT(use.stack_used, use.stack_bytes);
}

// A BIOS whose mode 5Fh is 640 x 480 in 256 colours: the image reads the adapter's
// registers through its own IN and OUT and refuses the mode as the native driver does.
TEST(Image, RefusesAModeThatIsNotTheDrivers) {
  const std::vector<uint8_t> image = image_file();
  OnImage m(image, facts_of(image).resident_paragraphs);
  ASSERT_TRUE(m.host.handshake(kRequestColourCount).call.returned);
  m.host.pc().bios().set_mode_5f(pc::kPackedMode5F);
  const host::BuffersCall r = m.host.call_with_buffers("enter_graphics", 1);
  ASSERT_TRUE(r.call.returned) << r.call.error;
  EXPECT_EQ(r.status, kStatusWrongMode);
  ASSERT_TRUE(m.host.call("leave_graphics", {}).returned);
  EXPECT_EQ(m.host.pc().bios().mode(), pc::EmulatedVideoBios::kInitialMode);
}

}  // namespace
}  // namespace planar16::image_test
