// The image header, the handshake and the calling frame of every slot.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "planar16/entry/image.hpp"
#include "planar16/entry/operation_table.hpp"
#include "planar16/host/host.hpp"

namespace planar16 {
namespace {

TEST(Image, HeaderBytesAndTableWords) {
  host::Host h;
  const uint16_t cs = h.code_segment();
  auto byte = [&](uint16_t at) { return h.read8({cs, at}); };
  auto word = [&](uint16_t at) { return h.read16({cs, at}); };

  // A near jump at 0 that lands on the entry gate.
  ASSERT_EQ(byte(0), 0xE9);
  EXPECT_EQ(static_cast<uint16_t>(3 + word(1)), gate_offset(kDriverEntryGate));

  // The description pointer, its segment fixed up to the load segment.
  const FarAddress description{word(5), word(3)};
  EXPECT_EQ(description.segment, cs);
  std::string text;
  for (uint16_t i = 0; h.read8(description.plus(i)) != 0; ++i) text += static_cast<char>(h.read8(description.plus(i)));
  EXPECT_EQ(text, "Planar16 VGA (Experimental) 1024x768 16 color");

  // The notice: one line ending CR LF "$" within its 80 bytes.
  std::string notice;
  for (uint16_t i = 7; i < 7 + 80 && byte(i) != '$'; ++i) notice += static_cast<char>(byte(i));
  ASSERT_LT(notice.size(), 80u);
  EXPECT_TRUE(notice.ends_with("\r\n"));
  EXPECT_EQ(notice.find('\n'), notice.size() - 1);

  // Ten far returns for 0, 2, … 18 bytes, ending where the table starts.
  EXPECT_EQ(byte(0x57), 0xCB);
  for (uint16_t n = 1; n < 10; ++n) {
    const uint16_t at = static_cast<uint16_t>(0x58 + 3 * (n - 1));
    EXPECT_EQ(byte(at), 0xCA);
    EXPECT_EQ(word(at + 1), 2 * n);
  }
  EXPECT_EQ(0x58 + 3 * 9, 0x73);

  // Every table word is a distinct entry in the code segment.
  std::set<uint16_t> entries;
  for (int slot = 0; slot < kOperationCount; ++slot) {
    const uint16_t entry = word(static_cast<uint16_t>(0x73 + 2 * slot));
    EXPECT_EQ(entry, gate_offset(static_cast<uint16_t>(slot)));
    entries.insert(entry);
  }
  EXPECT_EQ(entries.size(), static_cast<size_t>(kOperationCount));
}

TEST(Image, TheTenReturnStubsRemoveTheirBytes) {
  host::Host h;
  for (uint16_t n = 0; n < 10; ++n) {
    const uint16_t at = n == 0 ? 0x57 : static_cast<uint16_t>(0x58 + 3 * (n - 1));
    const host::Words words(n, 0x1234);
    const host::CallResult r = h.far_call({h.code_segment(), at}, words);
    ASSERT_TRUE(r.returned) << r.error;
    EXPECT_EQ(r.bytes_removed, 2 * n);
  }
}

struct HandshakeCase {
  uint16_t request;
  bool colour_count_written;
  bool resized_and_noticed;
};

class HandshakeTest : public ::testing::TestWithParam<HandshakeCase> {};

TEST_P(HandshakeTest, AnswersAsTheRequestAsks) {
  const HandshakeCase c = GetParam();
  host::Host h({.driver_block_paragraphs = 0x800, .free_paragraphs = std::nullopt});
  std::string printed;
  h.pc().dos().set_output([&](std::string_view s) { printed += s; });

  const host::Handshake hs = h.handshake(c.request, 0x7777);
  ASSERT_TRUE(hs.call.returned) << hs.call.error;
  EXPECT_EQ(hs.call.bytes_removed, 4);
  EXPECT_EQ(hs.resident_paragraphs, 0x4C1);
  EXPECT_EQ(hs.call.cpu.ds, h.host_segment());
  EXPECT_EQ(hs.block[0], 13);
  EXPECT_EQ(hs.block[1], 0x73);
  EXPECT_EQ(hs.block[2], h.code_segment());
  EXPECT_EQ(hs.block[3], c.request);
  EXPECT_EQ(hs.block[4], c.colour_count_written ? 16 : 0x7777);

  uint16_t block_size = 0;
  for (const pc::BlockInfo& b : h.pc().dos().blocks()) {
    if (b.mcb + 1 == h.code_segment()) block_size = b.size;
  }
  EXPECT_EQ(block_size, c.resized_and_noticed ? 0x4C1 : 0x800);
  if (c.resized_and_noticed) {
    EXPECT_TRUE(printed.ends_with("\r\n"));
    EXPECT_EQ(printed.find('$'), std::string::npos);
  } else {
    EXPECT_EQ(printed, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Requests, HandshakeTest,
                         ::testing::Values(HandshakeCase{0xA55A, true, false}, HandshakeCase{0xA55B, true, true},
                                           HandshakeCase{0x0000, false, true}, HandshakeCase{0xA55C, false, true}));

TEST(Frame, EverySlotRemovesExactlyItsBytes) {
  host::LoadedHost h;
  for (const OperationInfo& op : OperationTable) {
    SCOPED_TRACE(std::string(op.name));
    // Far-address parameters point at host records big enough for any of them.
    host::Words words;
    for (int i = 0; i < op.param_count; ++i) {
      if (is_far(op.params[i].kind)) {
        h.begin_call();
        host::push_far(words, h.place_output(64));
      } else {
        words.push_back(0);
      }
    }
    const host::CallResult r = h.call(op.slot, words);
    ASSERT_TRUE(r.returned) << r.error;
    EXPECT_EQ(r.bytes_removed, op.bytes);
    EXPECT_EQ(r.cpu.ds, h.host_segment());
    EXPECT_EQ(r.cpu.cs, h.host_segment());
  }
}

TEST(Frame, ParametersArriveInSourceOrder) {
  host::LoadedHost h;
  ASSERT_TRUE(h.call("set_clip", {1, 2, 3, 4}).returned);
  ASSERT_TRUE(h.call("set_origin", {0xFFFF, 7}).returned);
  const DrawingState& s = h.driver().drawing;
  EXPECT_EQ((std::array{s.clip_xmin, s.clip_ymin, s.clip_xmax, s.clip_ymax}), (std::array<int16_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(s.origin_x, -1);
  EXPECT_EQ(s.origin_y, 7);
}

// The words as a host pushes them, without push_far: segment first, so the offset lies
// at the lower address, nearer the return address.
TEST(Frame, FarAddressesAreSegmentPushedFirst) {
  host::LoadedHost h;
  const FarAddress max_x = h.place_output(2), max_y = h.place_output(2);
  ASSERT_TRUE(h.call("get_extent", {max_x.segment, max_x.offset, max_y.segment, max_y.offset}).returned);
  EXPECT_EQ(h.read16(max_x), 1023);
  EXPECT_EQ(h.read16(max_y), 767);
}

TEST(Frame, ReservedOpChangesNothing) {
  host::LoadedHost h;
  const DrawingState before = h.driver().drawing;
  const std::vector<uint32_t> screen(h.pc().adapter().words().begin(), h.pc().adapter().words().end());
  ASSERT_TRUE(h.call("reserved_op", {0xFFFF, 0x8000, 0x1234}).returned);
  EXPECT_EQ(h.driver().drawing, before);
  EXPECT_TRUE(std::equal(screen.begin(), screen.end(), h.pc().adapter().words().begin()));
}

// AL is the byte; AH stays as the caller had it.
TEST(Frame, AByteResultLeavesAHAsTheCallerHadIt) {
  host::LoadedHost h;
  CpuState cpu;
  cpu.cs = cpu.ss = cpu.ds = cpu.es = h.host_segment();
  cpu.ip = 0;  // the host's return: a halt
  cpu.sp = 0xFFF0;
  cpu.ax = 0xAB00;
  const pc::CallOutcome outcome = h.pc().cpu().far_call(cpu, h.entry_of(find_operation("get_colour")));
  ASSERT_TRUE(outcome.ok()) << outcome.error;
  EXPECT_EQ(cpu.ax, 0xAB0F);  // colour 15, as loaded
  EXPECT_EQ(cpu.sp, 0xFFF0);
}

TEST(Frame, ACallToABadAddressFailsCleanly) {
  host::Host h;
  const host::CallResult r = h.far_call({h.code_segment(), 0x2000}, {});
  EXPECT_FALSE(r.returned);
  EXPECT_FALSE(r.error.empty());
}

}  // namespace
}  // namespace planar16
