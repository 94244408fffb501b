// planar16_call_file SCRIPT CALL_FILE: a call script as the calls PLAY.COM makes under
// DOS, one record per call, the way the runner makes them: the handshake (the script's
// driver_entry line, or one with host_request A55Ah before the first call), then every
// operation line with its words and records. Directives (.state, .peek, .png) are left
// out: they read the emulated PC, not the driver.
//
//   call  := slot byte (0..51) | FEh handshake | FFh end of the file,
//            item count byte, items
//   item  := 00h word                 a word parameter
//          | 01h length word, bytes   a record placed in the host's record area
//          | 02h segment word, offset word   a far address as written (@SSSS:OOOO)
//          | 03h                      the ScratchBuffer's far address, asked for then
//          | 04h size word            an output variable of that size, FFh-filled
// Words are little-endian; the player empties its record area before each call.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "planar16/entry/image.hpp"
#include "planar16/entry/operation_table.hpp"
#include "planar16/runner/script.hpp"

namespace {

using planar16::OperationInfo;
using planar16::Param;
using planar16::runner::ScriptError;
using planar16::runner::ScriptLine;
using planar16::runner::Token;
using planar16::runner::TokenKind;

constexpr uint8_t kHandshake = 0xFE;
constexpr uint8_t kEnd = 0xFF;
enum Item : uint8_t { kWord, kRecord, kFarLiteral, kScratch, kOutput };
constexpr uint16_t kBandBytes = 6;

class CallFile {
 public:
  void begin(uint8_t kind, size_t items) {
    bytes_.push_back(kind);
    bytes_.push_back(static_cast<uint8_t>(items));
  }
  void item(Item kind) { bytes_.push_back(kind); }
  void word(uint16_t w) {
    bytes_.push_back(static_cast<uint8_t>(w));
    bytes_.push_back(static_cast<uint8_t>(w >> 8));
  }
  void record(const std::vector<uint8_t>& data) {
    if (data.size() > 0xF000) throw ScriptError("a record of more than 61,440 bytes does not fit the player's record area");
    item(kRecord);
    word(static_cast<uint16_t>(data.size()));
    bytes_.insert(bytes_.end(), data.begin(), data.end());
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

uint16_t word_of(const Token& token, std::string_view name) {
  if (token.kind != TokenKind::integer || token.integer < planar16::runner::kWordMin ||
      token.integer > planar16::runner::kWordMax) {
    throw ScriptError(std::string(name) + " takes a word, got " + planar16::runner::describe(token));
  }
  return static_cast<uint16_t>(token.integer);
}

std::vector<uint8_t> record_of(Param kind, const Token& token) {
  switch (token.kind) {
    case TokenKind::text: {
      std::vector<uint8_t> data;
      if (kind == Param::counted_string) data.push_back(static_cast<uint8_t>(token.text.size()));
      data.insert(data.end(), token.text.begin(), token.text.end());
      if (kind != Param::counted_string) data.push_back(0);
      return data;
    }
    case TokenKind::bytes: return token.bytes;
    case TokenKind::words: {
      std::vector<uint8_t> data;
      for (uint16_t w : token.words) {
        data.push_back(static_cast<uint8_t>(w));
        data.push_back(static_cast<uint8_t>(w >> 8));
      }
      return data;
    }
    default: throw ScriptError("a far address takes \"text\", {..}, [..], @SSSS:OOOO or scratch");
  }
}

void add_call(CallFile& file, const OperationInfo& info, const ScriptLine& line) {
  size_t written = 0;
  for (int i = 0; i < info.param_count; ++i) written += planar16::is_output(info.params[i].kind) ? 0 : 1;
  if (line.arguments.size() != written) {
    throw ScriptError(std::string(info.name) + " takes " + std::to_string(written) + " arguments");
  }
  file.begin(info.slot, info.param_count);
  size_t next = 0;
  for (int i = 0; i < info.param_count; ++i) {
    const auto& param = info.params[i];
    if (planar16::is_output(param.kind)) {
      file.item(kOutput);
      file.word(param.kind == Param::word_out ? 2 : param.kind == Param::byte_out ? 1 : kBandBytes);
      continue;
    }
    const Token& token = line.arguments[next++];
    if (!planar16::is_far(param.kind)) {
      file.item(kWord);
      file.word(word_of(token, param.name));
    } else if (token.kind == TokenKind::far_address) {
      file.item(kFarLiteral);
      file.word(token.far.segment);
      file.word(token.far.offset);
    } else if (token.kind == TokenKind::scratch) {
      file.item(kScratch);
    } else {
      file.record(record_of(param.kind, token));
    }
  }
}

void add_handshake(CallFile& file, uint16_t request) {
  file.begin(kHandshake, 1);
  file.item(kWord);
  file.word(request);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: planar16_call_file SCRIPT CALL_FILE\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "planar16_call_file: cannot read script '" << argv[1] << "'\n";
    return 2;
  }
  CallFile file;
  bool handshake_made = false;
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    try {
      const auto line = planar16::runner::parse_line(text);
      if (!line || line->directive) continue;
      if (line->command == "driver_entry") {
        if (handshake_made || line->arguments.size() != 1) throw ScriptError("driver_entry comes first, with one argument");
        add_handshake(file, word_of(line->arguments[0], "host_request"));
        handshake_made = true;
        continue;
      }
      const int slot = planar16::find_operation(line->command);
      if (slot < 0) throw ScriptError("unknown operation '" + line->command + "'");
      if (!handshake_made) add_handshake(file, planar16::kRequestColourCount);
      handshake_made = true;
      add_call(file, planar16::OperationTable[static_cast<size_t>(slot)], *line);
    } catch (const ScriptError& e) {
      std::cerr << argv[1] << ':' << number << ": " << e.what() << '\n';
      return 2;
    }
  }
  if (!handshake_made) add_handshake(file, planar16::kRequestColourCount);
  std::vector<uint8_t> bytes = file.bytes();
  bytes.push_back(kEnd);
  if (bytes.size() > 0xFFF0) {
    std::cerr << "planar16_call_file: the calls take " << bytes.size() << " bytes; the player reads at most 65,520\n";
    return 2;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) {
    std::cerr << "planar16_call_file: cannot write '" << argv[2] << "'\n";
    return 2;
  }
  return 0;
}
