// CAPTURE.BIN as planar16 capture reads it: each kind of record as the script line the
// native capture writes for the same call, a capture cut short at any byte, and files
// that are no capture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "planar16/entry/capture_format.hpp"
#include "planar16/entry/image.hpp"
#include "planar16/entry/operation_table.hpp"
#include "planar16/runner/capture_file.hpp"
#include "planar16/runner/runner.hpp"

namespace planar16::runner {
namespace {

constexpr FarAddress kStack{0x1000, 0xFF00};
constexpr FarAddress kScratch{0x9BFE, 0};

struct Record {
  FarAddress at;
  std::vector<uint8_t> bytes;
};

// A capture as the capturing image writes it, a call at a time.
class CaptureBytes {
 public:
  CaptureBytes() : bytes_(kCaptureMagic.begin(), kCaptureMagic.end()), ends_{bytes_.size()} {}

  // `words`: the call's parameter words in source order (a far address segment first).
  void call(uint16_t gate, const std::vector<uint16_t>& words, const std::vector<Record>& inputs, uint16_t ax,
            const std::vector<Record>& outputs, FarAddress scratch = {}) {
    for (uint16_t w : {gate, kStack.segment, kStack.offset, scratch.offset, scratch.segment}) word(w);
    word(static_cast<uint16_t>(2 * words.size()));
    for (auto w = words.rbegin(); w != words.rend(); ++w) word(*w);  // the last pushed lies lowest
    records(inputs);
    word(ax);
    word(0);
    records(outputs);
    ends_.push_back(bytes_.size());
  }
  void word(uint16_t w) {
    bytes_.push_back(static_cast<uint8_t>(w));
    bytes_.push_back(static_cast<uint8_t>(w >> 8));
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  // Where the magic and each call's record end.
  const std::vector<size_t>& ends() const { return ends_; }

 private:
  void records(const std::vector<Record>& list) {
    bytes_.push_back(static_cast<uint8_t>(list.size()));
    for (const Record& r : list) {
      word(r.at.offset);
      word(r.at.segment);
      word(static_cast<uint16_t>(r.bytes.size()));
      bytes_.insert(bytes_.end(), r.bytes.begin(), r.bytes.end());
    }
  }
  std::vector<uint8_t> bytes_;
  std::vector<size_t> ends_;
};

std::vector<uint8_t> words_as_bytes(std::initializer_list<uint16_t> words) {
  std::vector<uint8_t> bytes;
  for (uint16_t w : words) {
    bytes.push_back(static_cast<uint8_t>(w));
    bytes.push_back(static_cast<uint8_t>(w >> 8));
  }
  return bytes;
}

uint16_t slot(std::string_view name) { return static_cast<uint16_t>(find_operation(name)); }

// A session of every kind of record: the handshake, outputs, a string, a point list,
// the ScratchBuffer, a byte result and a second handshake.
CaptureBytes session() {
  CaptureBytes c;
  const FarAddress block{0x2000, 0x0010};
  c.call(kDriverEntryGate, {block.segment, block.offset}, {{block, words_as_bytes({0, 0, 0, 0xA55B, 0})}}, 8620,
         {{block, words_as_bytes({13, 115, 954, 0xA55B, 16})}});
  c.call(slot("enter_graphics"), {0x2000, 0x20, 2, 0x2000, 0x22}, {}, 0,
         {{{0x2000, 0x20}, words_as_bytes({39934})}, {{0x2000, 0x22}, {0}}});
  c.call(slot("text"), {80, 0x3000, 0x5, 40, 130}, {{{0x3000, 0x5}, {'h', 'i', '"', 0}}}, 0, {}, kScratch);
  c.call(slot("point_list"), {2, 0x3000, 0x40}, {{{0x3000, 0x40}, words_as_bytes({100, 0xFFEC, 300, 0})}}, 0, {},
         kScratch);
  c.call(slot("text_p"), {kScratch.segment, kScratch.offset, 5, 6}, {{kScratch, {}}}, 0, {}, kScratch);
  c.call(slot("get_colour"), {}, {}, 0x120F, {}, kScratch);
  c.call(kDriverEntryGate, {block.segment, block.offset}, {{block, words_as_bytes({0, 0, 0, 0xA55A, 0})}}, 8620,
         {{block, words_as_bytes({13, 115, 954, 0xA55A, 16})}});
  return c;
}

std::string script_of(const std::vector<uint8_t>& bytes) {
  std::ostringstream script;
  write_capture_script(bytes, script);
  return script.str();
}

TEST(CaptureFile, EachRecordBecomesTheLineTheNativeCaptureWrites) {
  EXPECT_EQ(script_of(session().bytes()),
            "# Host calls captured as they reached the driver. Replay: planar16 run FILE --png FILE\n"
            "driver_entry 0xA55B  # -> result=8620 interface_code=13 table_offset=115 table_segment=954 colour_count=16\n"
            "enter_graphics 2  # -> result=0 status=0 scratch_segment=39934\n"
            "text 80 \"hi\\\"\" 40 130\n"
            "point_list 2 [100 -20 300 0]\n"
            "text_p scratch 5 6\n"
            "get_colour  # -> result=15\n"
            "# driver_entry 0xA55A: a handshake after other calls, which a call script cannot hold"
            "  # -> result=8620 interface_code=13 table_offset=115 table_segment=954 colour_count=16\n");
}

// Capturing stops, or the program ends, with a record half written: the calls before it
// stand, and a comment says where the capture ends.
TEST(CaptureFile, ACaptureCutAtAnyByteKeepsTheCallsBeforeIt) {
  const CaptureBytes c = session();
  const std::string full = script_of(c.bytes());
  for (size_t size = kCaptureMagic.size(); size < c.bytes().size(); ++size) {
    std::string script = script_of(std::vector<uint8_t>(c.bytes().begin(), c.bytes().begin() + static_cast<long>(size)));
    const bool at_a_record_end = std::find(c.ends().begin(), c.ends().end(), size) != c.ends().end();
    if (!at_a_record_end) {
      const size_t last_line = script.rfind('\n', script.size() - 2) + 1;
      EXPECT_TRUE(script.substr(last_line).starts_with("# the capture ends here, in the middle of a call")) << size;
      script.resize(last_line);
    }
    EXPECT_EQ(full.substr(0, script.size()), script) << size << " bytes";
  }
}

TEST(CaptureFile, WhatIsNoCaptureIsRefused) {
  const std::vector<uint8_t> play_report = {'P', '1', '6', 'P', 'L', 'A', 'Y', 0, 1, 0};
  EXPECT_FALSE(is_capture_file(play_report));
  EXPECT_THROW(script_of(play_report), CaptureFileError);
  CaptureBytes unknown_gate;
  unknown_gate.call(kDriverEntryGate + 1, {}, {}, 0, {});
  EXPECT_THROW(script_of(unknown_gate.bytes()), CaptureFileError);
  CaptureBytes wrong_words;
  wrong_words.call(slot("line"), {1, 2, 3}, {}, 0, {});
  EXPECT_THROW(script_of(wrong_words.bytes()), CaptureFileError);
}

// The script goes where -o says, and never over the capture it comes from.
TEST(CaptureFile, TheCommandWritesTheScriptButNeverOverTheCapture) {
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "capture_command";
  std::filesystem::create_directories(dir);
  const std::string capture = (dir / "CAPTURE.BIN").string(), script = (dir / "session.calls").string();
  const std::vector<uint8_t> bytes = session().bytes();
  std::ofstream(capture, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
  std::ostringstream out, err;
  const std::vector<std::string_view> to_script = {capture, "-o", script};
  ASSERT_EQ(capture_command_line(to_script, out, err), kExitOk) << err.str();
  std::ifstream written(script);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), script_of(bytes));
  const std::string same_file = (dir / "." / "CAPTURE.BIN").string();
  const std::vector<std::string_view> over_itself = {capture, "-o", same_file};
  EXPECT_EQ(capture_command_line(over_itself, out, err), kExitBadInput);
  EXPECT_EQ(std::filesystem::file_size(capture), bytes.size());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace planar16::runner
