// The fuzz targets' seed corpora from call scripts:
//
//   planar16_fuzz_seeds SCRIPT_CORPUS HOST_CALL_CORPUS SCRIPT...
//
// copies each SCRIPT into SCRIPT_CORPUS as it is, and writes into HOST_CALL_CORPUS the
// host calls its call lines make, in the bytes of host_calls.hpp: the handshake first
// (with host_request A55Ah unless the script's first call is driver_entry), records for
// literals, fresh variables for output parameters. Directives and bad lines are left
// out.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "planar16/entry/image.hpp"
#include "host_calls.hpp"
#include "planar16/runner/script.hpp"

namespace {

namespace fs = std::filesystem;
using planar16::Param;
using planar16::runner::Token;
using planar16::runner::TokenKind;
namespace fuzz = planar16::fuzz;

// Low byte first, as the x86 lays a word out in memory, so A55Ah goes out as 5A A5.
void put_word(std::vector<uint8_t>& out, uint16_t w) {
  out.push_back(static_cast<uint8_t>(w));
  out.push_back(static_cast<uint8_t>(w >> 8));
}

// The tag is followed by the length in bytes as a word and then by the bytes themselves: 41 42 00
// goes out after the tag as 03 00 41 42 00.
void put_record(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
  out.push_back(fuzz::kRecord);
  put_word(out, static_cast<uint16_t>(bytes.size()));
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// As the runner places the token for a parameter of this kind.
void put_far_input(std::vector<uint8_t>& out, const Token& t, Param kind) {
  std::vector<uint8_t> bytes;
  switch (t.kind) {
    case TokenKind::text:
      // A counted string carries its length in front and any other kind ends in a zero byte, so
      // "AB" becomes 02 41 42 or 41 42 00.
      if (kind == Param::counted_string) bytes.push_back(static_cast<uint8_t>(t.text.size()));
      bytes.insert(bytes.end(), t.text.begin(), t.text.end());
      if (kind != Param::counted_string) bytes.push_back(0);
      put_record(out, bytes);
      return;
    case TokenKind::bytes: put_record(out, t.bytes); return;
    case TokenKind::words:
      // The record's length counts bytes, not words: two words make a record of length 4.
      for (const uint16_t w : t.words) put_word(bytes, w);
      put_record(out, bytes);
      return;
    case TokenKind::scratch: out.push_back(fuzz::kScratch); return;
    case TokenKind::far_address:
    case TokenKind::integer:
    case TokenKind::bare: break;
  }
  // Only the kinds that break out of the switch get here, those that name an address instead of
  // carrying data. The segment goes out before the offset, the reverse of how a far pointer lies
  // in memory.
  out.push_back(fuzz::kLiteral);
  put_word(out, t.far.segment);
  put_word(out, t.far.offset);
}

// The handshake is the entry op and a record of five words, 10 bytes in all. The request is the
// fourth word, at byte 6, and FFFFh fills the others.
void put_entry(std::vector<uint8_t>& out, uint16_t request) {
  out.push_back(fuzz::kEntryOp);
  std::vector<uint8_t> block;
  for (const uint16_t w : {uint16_t{0xFFFF}, uint16_t{0xFFFF}, uint16_t{0xFFFF}, request, uint16_t{0xFFFF}}) {
    put_word(block, w);
  }
  put_record(out, block);
}

// The call line's bytes; nothing for a directive or a line the runner would refuse.
std::optional<std::vector<uint8_t>> encode(const planar16::runner::ScriptLine& line) {
  std::vector<uint8_t> out;
  if (line.directive) return std::nullopt;
  if (line.command == "driver_entry") {
    // driver_entry is encoded apart from the operation table, and its single integer becomes the
    // request word of the block.
    if (line.arguments.size() != 1 || line.arguments[0].kind != TokenKind::integer) return std::nullopt;
    put_entry(out, static_cast<uint16_t>(line.arguments[0].integer));
    return out;
  }
  const int slot = planar16::find_operation(line.command);
  if (slot < 0) return std::nullopt;
  const planar16::OperationInfo& op = planar16::OperationTable[slot];
  out.push_back(static_cast<uint8_t>(slot));
  // Counts the tokens used, apart from the parameter index, because output parameters take no
  // token: an operation with an input, an output and an input reads two tokens.
  size_t next = 0;
  for (int i = 0; i < op.param_count; ++i) {
    const Param kind = op.params[i].kind;
    if (planar16::is_output(kind)) {
      out.push_back(fuzz::kFreshVariable);
      continue;
    }
    if (next >= line.arguments.size()) return std::nullopt;
    const Token& t = line.arguments[next++];
    if (planar16::is_far(kind)) {
      put_far_input(out, t, kind);
    } else if (t.kind == TokenKind::integer) {
      put_word(out, static_cast<uint16_t>(t.integer));
    } else {
      // Whatever was already put into `out` is dropped with it, so a call is either encoded whole
      // or left out.
      return std::nullopt;
    }
  }
  // Tokens left over refuse the line just as missing ones do.
  if (next != line.arguments.size()) return std::nullopt;
  return out;
}

std::vector<uint8_t> host_calls_of(const fs::path& script) {
  std::ifstream in(script);
  std::vector<uint8_t> calls;
  // Stays true until a call has been encoded, so directives, blank lines and refused lines ahead
  // of it do not count as the first call.
  bool first = true;
  for (std::string text; std::getline(in, text);) {
    std::optional<planar16::runner::ScriptLine> line;
    try {
      line = planar16::runner::parse_line(text);
    } catch (const planar16::runner::ScriptError&) {
      continue;
    }
    if (!line) continue;
    const std::optional<std::vector<uint8_t>> call = encode(*line);
    if (!call) continue;
    // The first byte can be read without a check, since encode puts the op byte first in whatever
    // it returns. A script without a single encodable call gets no handshake either and yields an
    // empty seed.
    if (first && (*call)[0] != fuzz::kEntryOp) put_entry(calls, planar16::kRequestColourCount);
    first = false;
    calls.insert(calls.end(), call->begin(), call->end());
  }
  return calls;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: planar16_fuzz_seeds SCRIPT_CORPUS HOST_CALL_CORPUS SCRIPT...\n");
    return 2;
  }
  const fs::path script_corpus = argv[1], host_call_corpus = argv[2];
  fs::create_directories(script_corpus);
  fs::create_directories(host_call_corpus);
  for (int i = 3; i < argc; ++i) {
    const fs::path script = argv[i];
    // Seeds are named after the script's file name alone, so of two scripts with the same name in
    // different folders the later one replaces the earlier.
    fs::copy_file(script, script_corpus / script.filename(), fs::copy_options::overwrite_existing);
    const std::vector<uint8_t> calls = host_calls_of(script);
    std::ofstream out(host_call_corpus / script.stem(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(calls.data()), static_cast<std::streamsize>(calls.size()));
  }
  return 0;
}
