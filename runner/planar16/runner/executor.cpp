/*
 * Carries out parsed script lines against the host. execute() sends a line one of three ways: to a
 * directive, to the explicit handshake, or to an operation found in OperationTable. An operation's
 * arguments are all checked, then placed in host memory, and only then is the driver called, its
 * return verified and its results printed. The paths share handshake_made_: the first operation
 * makes the handshake if no driver_entry line did, and finish(), to be called after the last line,
 * makes it for a script that never needed one.
 */
#include "planar16/runner/executor.hpp"

#include <cstdio>

#include "planar16/entry/image.hpp"
#include "planar16/host/call_report.hpp"
#include "planar16/runner/screen_files.hpp"

namespace planar16::runner {
namespace {

constexpr std::string_view kDriverEntry = "driver_entry";
constexpr uint8_t kDriverEntryBytes = 4;
constexpr uint16_t kColourCountBefore = 0xFFFF;
constexpr uint16_t kBandBytes = 6;  // offset, segment, bytes per row

std::string hex_byte(uint8_t value) {
  // Two digits and the terminating NUL; a uint8_t never needs a third digit.
  char text[3];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

// "x1 y1 x2 y2": the parameters a script writes.
std::string written_parameters(const OperationInfo& info) {
  std::string names;
  for (int i = 0; i < info.param_count; ++i) {
    if (is_output(info.params[i].kind)) continue;
    if (!names.empty()) names += ' ';
    names += info.params[i].name;
  }
  return names;
}

// Counts by the same is_output test that written_parameters and check_arguments use. The three
// must agree, or the expected count would not match the tokens consumed.
int written_count(const OperationInfo& info) {
  int n = 0;
  for (int i = 0; i < info.param_count; ++i) n += is_output(info.params[i].kind) ? 0 : 1;
  return n;
}

// A set more_arguments is refused even when the stored count equals the expected one, because the
// line held more than was kept. Two arguments where four are due read "takes 4 arguments (x1 y1 x2
// y2), got 2".
void check_count(std::string_view what, const ScriptLine& line, int expected, const std::string& names) {
  const size_t got = line.arguments.size();
  if (got == static_cast<size_t>(expected) && !line.more_arguments) return;
  std::string message = std::string(what) + " takes ";
  if (expected == 0) {
    message += "no arguments";
  } else {
    message += std::to_string(expected) + (expected == 1 ? " argument (" : " arguments (") + names + ")";
  }
  std::string hint;
  for (const Token& argument : line.arguments) {
    // The first argument that yields a hint supplies it; later ones are not asked.
    if (hint.empty()) hint = separator_hint(argument.spelling);
  }
  throw ScriptError(message + ", got " + (line.more_arguments ? "more than " : "") + std::to_string(got) + hint);
}

// A word such as FFh, 0F or 1,2 is no integer; say how to write one.
std::string integer_hint(const Token& token) {
  // Qualified, because the plain name would find only this overload, which takes a Token.
  return token.kind == TokenKind::bare ? runner::integer_hint(token.spelling) : "";
}

// Every name a line may start with, for suggestions.
std::span<const std::string_view> line_names() {
  // Built once, on the first call, and never changed afterwards, so the returned span stays valid.
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> all = {kDriverEntry, ".state", ".peek", ".png"};
    for (const OperationInfo& op : OperationTable) all.push_back(op.name);
    return all;
  }();
  return names;
}

// The range is tested on the 64-bit value, before a caller narrows it: 65536 is refused for a word
// instead of wrapping to 0.
int64_t integer_argument(const Token& token, std::string_view name, int64_t min, int64_t max) {
  if (token.kind != TokenKind::integer) {
    throw ScriptError(std::string(name) + " takes an integer, got " + describe(token) + integer_hint(token));
  }
  if (token.integer < min || token.integer > max) {
    throw ScriptError(std::string(name) + " must be in " + std::to_string(min) + ".." + std::to_string(max) +
                      ", got " + shown(token.spelling));
  }
  return token.integer;
}

uint16_t word_argument(const Token& token, std::string_view name) {
  // A negative value that the range admits is passed as its two's complement, so -1 becomes FFFFh.
  return static_cast<uint16_t>(integer_argument(token, name, kWordMin, kWordMax));
}

bool is_string_param(Param kind) { return kind == Param::string || kind == Param::counted_string; }

// Checks only the token's kind and the length of a counted literal, and places nothing. Bytes,
// words and addresses pass for string parameters too, with no look at what they hold.
void check_far_argument(const ParamInfo& param, const Token& token) {
  const std::string name(param.name);
  switch (token.kind) {
    case TokenKind::text:
      if (!is_string_param(param.kind)) {
        throw ScriptError(name + " takes {..}, [..], @SSSS:OOOO or scratch, not a string literal");
      }
      // The length of a counted string has to fit in one byte: 255 bytes pass, 256 do not.
      if (param.kind == Param::counted_string && token.text.size() > 255) {
        throw ScriptError(name + " is a counted string of at most 255 bytes, the literal has " +
                          std::to_string(token.text.size()));
      }
      return;
    case TokenKind::bytes:
    case TokenKind::words:
    case TokenKind::far_address:
    case TokenKind::scratch: return;
    case TokenKind::integer:
    case TokenKind::bare: break;
  }
  throw ScriptError(name + (is_string_param(param.kind) ? " takes \"text\", " : " takes ") +
                    "{..}, [..], @SSSS:OOOO or scratch, got " + describe(token));
}

}  // namespace

// The host, the stream and the file writer are kept by reference and must outlive the executor.
Executor::Executor(host::Host& host, uint16_t request, std::ostream& out, FileWriter& files)
    : host_(host), request_(request), out_(out), files_(files) {}

void Executor::execute(const ScriptLine& line) {
  if (line.directive) {
    run_directive(line);
  } else if (line.command == kDriverEntry) {
    run_driver_entry(line);
  } else {
    const int slot = find_operation(line.command);
    if (slot < 0) throw ScriptError("unknown operation " + quoted(line.command) + suggestion(line.command, line_names()));
    run_call(OperationTable[slot], line);
  }
}

void Executor::finish() {
  // A script that is empty or holds only directives still gets its handshake here, so a driver
  // that refuses to load is reported for it too.
  if (!handshake_made_) make_handshake(request_);
}

// Directives read the machine without calling the driver, so they make no handshake.
void Executor::run_directive(const ScriptLine& line) {
  if (line.command == "state") {
    run_state(line);
  } else if (line.command == "peek") {
    run_peek(line);
  } else if (line.command == kPngDirective) {
    run_png(line);
  } else {
    // The command is stored without its dot. It is put back because line_names() lists the
    // directives with it, and the suggestion is sought among those.
    const std::string name = "." + line.command;
    throw ScriptError("unknown directive " + quoted(name) + suggestion(name, line_names()));
  }
}

void Executor::run_state(const ScriptLine& line) {
  check_count(".state", line, 0, "");
  const DrawingState s = host_.drawing_state();
  // The conversion to unsigned makes a byte-wide colour print as a number, not as a character.
  out_ << "state: colour=" << unsigned{s.colour} << " scale=" << s.scale << " table_scale=" << s.table_scale
       << " cp=" << s.cp_x << ',' << s.cp_y << " clip=" << s.clip_xmin << ',' << s.clip_ymin << ','
       << s.clip_xmax << ',' << s.clip_ymax << " origin=" << s.origin_x << ',' << s.origin_y << '\n';
}

void Executor::run_peek(const ScriptLine& line) {
  check_count(".peek", line, 2, "FAR N");
  const Token& far = line.arguments[0];
  if (far.kind != TokenKind::far_address && far.kind != TokenKind::scratch) {
    throw ScriptError(".peek FAR takes @SSSS:OOOO or scratch, got " + describe(far));
  }
  // The limit makes the cast lossless and lets the 16-bit loop counter reach the count. One line
  // can thus show all but one byte of a segment; a count of 0 prints just the address.
  const auto count = static_cast<uint16_t>(integer_argument(line.arguments[1], ".peek N", 0, 65535));
  const FarAddress at = far.kind == TokenKind::scratch ? scratch_address() : far.far;
  out_ << "peek " << host::far_text(at) << ':';
  // The bytes a far pointer reaches: the offset wraps within the segment.
  for (uint16_t i = 0; i < count; ++i) out_ << ' ' << hex_byte(host_.read8(at.plus(i)));
  out_ << '\n';
}

void Executor::run_png(const ScriptLine& line) {
  check_count(".png", line, 1, "FILE");
  const Token& file = line.arguments[0];
  // A file name may stand unquoted, but one that parses as another kind of token, such as an
  // integer, has to be quoted.
  if (file.kind != TokenKind::text && file.kind != TokenKind::bare) {
    throw ScriptError(".png FILE takes a file name, got " + describe(file));
  }
  try {
    write_png(host_.pc().adapter(), file.kind == TokenKind::text ? file.text : file.spelling, files_);
  } catch (const OutputFileError& e) {
    // Rethrown as a ScriptError, so that an unwritable file counts as a failure of this line.
    throw ScriptError(e.what());
  }
}

void Executor::run_driver_entry(const ScriptLine& line) {
  // This also refuses a driver_entry that follows an operation line, since that operation has
  // already made the handshake with the default request.
  if (handshake_made_) {
    throw ScriptError("driver_entry comes only as the first call: the handshake has been made");
  }
  check_count(kDriverEntry, line, 1, "host_request");
  make_handshake(word_argument(line.arguments[0], "host_request"));
}

void Executor::make_handshake(uint16_t request) {
  // Set before the attempt, so it stays set when the handshake throws and a later finish() does
  // not try a second time.
  handshake_made_ = true;
  host::Handshake h;
  try {
    h = host_.handshake(request, kColourCountBefore);
  } catch (const host::HostError& e) {
    throw SetUpError(std::string("--free-paragraphs: ") + e.what());
  }
  // Must come before the result word is read, which means nothing if the call did not return.
  check_returned(h.call, kDriverEntry, kDriverEntryBytes);
  out_ << "driver_entry: " << host::handshake_outcome(h.call.word(), h.block) << '\n';
  // A driver that loaded reports its resident size; one that refused (too little
  // memory for its block), 0.
  if (h.call.word() == 0) throw SetUpError("the driver refused the handshake (result=0): no call can be made");
}

// Goes through the whole line before run_call places anything, so a bad last argument stops the
// call as early as a bad first one.
void Executor::check_arguments(const OperationInfo& info, const ScriptLine& line) const {
  check_count(info.name, line, written_count(info), written_parameters(info));
  size_t next = 0;
  for (int i = 0; i < info.param_count; ++i) {
    const ParamInfo& param = info.params[i];
    if (is_output(param.kind)) continue;
    // Output parameters consume no token, so next runs separately from i: for an input, an output
    // and an input, i goes 0, 1, 2 while next takes tokens 0 and 1. The count check above keeps
    // next in range.
    const Token& token = line.arguments[next++];
    if (is_far(param.kind)) {
      check_far_argument(param, token);
    } else {
      // Called only for what it throws; run_call converts the token again.
      word_argument(token, param.name);
    }
  }
}

FarAddress Executor::place_far_argument(const ParamInfo& param, const Token& token) {
  switch (token.kind) {
    case TokenKind::text:
      return param.kind == Param::counted_string ? host_.place_counted_string(token.text)
                                                 : host_.place_string(token.text);
    case TokenKind::bytes: return host_.place(token.bytes);
    case TokenKind::words: {
      std::vector<uint8_t> bytes;
      for (uint16_t w : token.words) {
        // Low byte first, as the processor stores words: 1234h becomes 34 12.
        bytes.push_back(static_cast<uint8_t>(w));
        bytes.push_back(static_cast<uint8_t>(w >> 8));
      }
      return host_.place(bytes);
    }
    // An address from the script is passed on as it stands; nothing is copied to it or from it.
    case TokenKind::far_address: return token.far;
    case TokenKind::scratch: return scratch_address();
    case TokenKind::integer:
    case TokenKind::bare: break;
  }
  // check_arguments has refused these already.
  throw ScriptError(std::string(param.name) + " takes a far address, got " + describe(token));
}

void Executor::run_call(const OperationInfo& info, const ScriptLine& line) {
  check_arguments(info, line);
  host_.begin_call();
  host::Words words;
  std::vector<FarAddress> outputs;
  size_t next = 0;
  // A literal too large for the host's record area fails here, before anything ran.
  try {
    // Words are gathered in parameter order, a far pointer taking two. One far pointer and two
    // integers make 8 bytes, the total that check_returned compares with info.bytes.
    for (int i = 0; i < info.param_count; ++i) {
      const ParamInfo& param = info.params[i];
      if (is_output(param.kind)) {
        // Any output kind other than word_out and byte_out gets the size of a band, so a new kind
        // of another size needs a case here.
        const uint16_t size = param.kind == Param::word_out ? 2 : param.kind == Param::byte_out ? 1 : kBandBytes;
        const FarAddress at = host_.place_output(size);
        // Kept in parameter order, because the values can be read from these addresses only after
        // the call.
        outputs.push_back(at);
        host::push_far(words, at);
      } else if (is_far(param.kind)) {
        host::push_far(words, place_far_argument(param, line.arguments[next++]));
      } else {
        words.push_back(word_argument(line.arguments[next++], param.name));
      }
    }
  } catch (const host::HostError& e) {
    throw ScriptError(std::string(info.name) + ": the arguments do not fit in the host's memory (" + e.what() + ")");
  }
  if (!handshake_made_) make_handshake(request_);
  const host::CallResult result = host_.call(info.slot, words);
  check_returned(result, info.name, info.bytes);
  print_call(info, result, outputs);
}

// The driver removes its own parameters on return. If it removed 6 bytes of 8, the caller's stack
// would be off by 2, so a wrong count is a fault even when the results look right. The count is
// looked at only once the call is known to have returned.
void Executor::check_returned(const host::CallResult& result, std::string_view name, uint8_t bytes) const {
  if (!result.returned) {
    throw InternalFault(std::string(name) + " did not return: " + result.error);
  }
  if (result.bytes_removed != bytes) {
    throw InternalFault(std::string(name) + " removed " + std::to_string(result.bytes_removed) +
                        " parameter bytes instead of " + std::to_string(bytes));
  }
}

void Executor::print_call(const OperationInfo& info, const host::CallResult& result,
                          const std::vector<FarAddress>& outputs) {
  // An operation with neither a result nor output variables prints no line at all.
  if (info.result == Result::none && outputs.empty()) return;
  out_ << std::string_view(info.name) << ": " << host::call_outcome(info, result.cpu, outputs, host_.pc().memory()) << '\n';
}

// Read from the graphics state at each use and not cached, so a script line gets the value current
// at that moment.
FarAddress Executor::scratch_address() const { return host_.graphics_state().scratch_start; }

}  // namespace planar16::runner
