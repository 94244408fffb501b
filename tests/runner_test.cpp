// The call-script runner: its line syntax, what it prints for calls and directives, how
// a bad line stops the run, and the screen files.
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "planar16/host/host.hpp"
#include "planar16/runner/executor.hpp"
#include "planar16/runner/operation_help.hpp"
#include "planar16/runner/png_image.hpp"
#include "planar16/runner/runner.hpp"
#include "planar16/runner/screen_files.hpp"
#include "planar16/runner/script.hpp"
#include "runner_support.hpp"

namespace planar16::runner {
namespace {

namespace fs = std::filesystem;

// One line per token, e.g. "int 31", "text 41 00", "far 9C00:0010".
std::string render(const ScriptLine& line) {
  // A directive gets its dot back in front of the name, so the expected strings tell ".state" from
  // an operation spelled "state". Arguments follow, set apart by " | " and named by kind, so a
  // token read as the wrong kind fails the comparison even when its value is right.
  std::ostringstream s;
  s << (line.directive ? "." : "") << line.command;
  // The longest text put here is a far address such as "9C00:0010", nine characters and the
  // closing null. A byte with its leading blank takes three.
  char hex[12];
  for (const Token& t : line.arguments) {
    switch (t.kind) {
      case TokenKind::integer: s << " | int " << t.integer; break;
      case TokenKind::text:
        s << " | text";
        for (char c : t.text) {
          // The cast matters where char is signed: a byte of 80h or more would otherwise be
          // widened with its sign and print as eight digits, FFFFFF80 and not 80.
          std::snprintf(hex, sizeof hex, " %02X", static_cast<uint8_t>(c));
          s << hex;
        }
        break;
      case TokenKind::bytes:
        s << " | bytes";
        for (uint8_t b : t.bytes) {
          std::snprintf(hex, sizeof hex, " %02X", b);
          s << hex;
        }
        break;
      case TokenKind::words:
        s << " | words";
        // Words are held unsigned, so -1 in a script shows here as 65535 and -32768 as 32768.
        for (uint16_t w : t.words) s << ' ' << w;
        break;
      case TokenKind::far_address:
        std::snprintf(hex, sizeof hex, "%04X:%04X", t.far.segment, t.far.offset);
        s << " | far " << hex;
        break;
      case TokenKind::scratch: s << " | scratch"; break;
      // A bare token has no value of its own yet, so its spelling is printed as written.
      case TokenKind::bare: s << " | bare " << t.spelling; break;
    }
  }
  return s.str();
}

TEST(ScriptLine, ParsesEveryLiteralForm) {
  struct Case {
    std::string_view line;
    std::string_view parsed;
  };
  // Raw strings hand the script's own backslashes to the parser untouched. In the text_p line the
  // # inside the quotes is data (23), while the one after the integers starts a comment. An empty
  // literal, "", {} or [ ], still gives a token of its kind with nothing in it, so the argument
  // count stays right.
  const Case cases[] = {
      {"line 10 -5 0x1F 1Fh +7 0ffH", "line | int 10 | int -5 | int 31 | int 31 | int 7 | int 255"},
      {"  move_to\t-32768 65535  ", "move_to | int -32768 | int 65535"},
      {R"(text_p "a\\b\"c\n\r\t\x41#" 1 2 # a comment)", "text_p | text 61 5C 62 22 63 0A 0D 09 41 23 | int 1 | int 2"},
      {R"(text 0 "" 0 0)", "text | int 0 | text | int 0 | int 0"},
      {"point_list 2 {0102 03 ff}", "point_list | int 2 | bytes 01 02 03 FF"},
      {"point_list 0 {}", "point_list | int 0 | bytes"},
      {"point_list 2 [1 -1 0x10 2h -32768]", "point_list | int 2 | words 1 65535 16 2 32768"},
      {"point_list 0 [ ]", "point_list | int 0 | words"},
      {".peek @9c00:0 4", ".peek | far 9C00:0000 | int 4"},
      {".peek scratch 2", ".peek | scratch | int 2"},
      {".png out/screen.png", ".png | bare out/screen.png"},
      {".png 1.png", ".png | bare 1.png"},  // a name, not a bad integer
      {"move_to 1 2#no blank before the comment", "move_to | int 1 | int 2"},
  };
  for (const Case& c : cases) {
    const std::optional<ScriptLine> line = parse_line(c.line);
    // The line is dereferenced next, so a missing result has to end the test here.
    ASSERT_TRUE(line.has_value()) << c.line;
    EXPECT_EQ(render(*line), c.parsed) << c.line;
  }
  // Blank and comment-only lines give no ScriptLine at all, not one with an empty command, so a
  // caller must test the result before using it.
  for (std::string_view nothing : {"", "   \t", "# only a comment", "  # indented comment"}) {
    EXPECT_FALSE(parse_line(nothing).has_value()) << nothing;
  }
}

TEST(ScriptLine, RejectsBadLiteralsWithTheReason) {
  struct Case {
    std::string line;
    std::string_view message;
  };
  // Builds the long literals whose elements take several characters; std::string's own fill
  // constructor can repeat just one.
  const auto repeated = [](std::string_view piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
  };
  constexpr std::string_view kBeyondFar = " literal holds more than 65536 bytes, all that a far address reaches";
  // These are named variables because Case::message is a view: a string joined inside the table
  // would be gone once the table was built, leaving the view dangling.
  const std::string too_long_text = "a string" + std::string(kBeyondFar), too_long_bytes = "a {..}" + std::string(kBeyondFar),
                    too_long_words = "a [..]" + std::string(kBeyondFar);
  // The first five lines are one element past the limit: 65537 characters or bytes, or 32769
  // words, which make 65538 bytes. The second has no closing quote and still expects the length
  // message, so the length check has to win over the missing end.
  const Case cases[] = {
      {"text 0 \"" + std::string(65537, 'x') + "\" 0 0", too_long_text},
      {"text 0 \"" + repeated("\\x41", 65537), too_long_text},  // cut before the end is looked for
      {"point_list 1 {" + std::string(2 * 65537, '0') + "}", too_long_bytes},
      {"point_list 1 {" + repeated("00 ", 65536) + "00}", too_long_bytes},
      {"point_list 1 [" + repeated("1 ", 32769) + "]", too_long_words},
      {R"(text 0 "abc)", "string literal is not closed"},
      {R"(text 0 "abc\)", "string literal is not closed"},
      {R"(text 0 "a\qb" 0 0)", R"(unknown escape '\\q' in a string literal)"},
      {R"(text 0 "\x4" 0 0)", R"(\x in a string literal takes two hex digits)"},
      {R"(text 0 "abc"x 0 0)", "expected a blank after the string literal, got 'x'"},
      {"point_list 1 {01 2}", "{..} holds hex byte pairs: '2' has an odd number of digits"},
      {"point_list 1 {0g}", "{..} holds hex byte pairs, not 'g'"},
      {"point_list 1 {01", "{..} literal is not closed"},
      {"point_list 1 {01 # 02}", "{..} literal is not closed"},
      {"point_list 1 {01}2", "expected a blank after the {..} literal, got '2'"},
      {"point_list 1 [1 x]", "[..] holds integers, not 'x'"},
      {"point_list 1 [70000]", "word '70000' in [..] is out of range -32768..65535"},
      {"point_list 1 [-32769]", "word '-32769' in [..] is out of range -32768..65535"},
      {"point_list 1 [1", "[..] literal is not closed"},
      {".peek @9C00 1", "bad far address '@9C00': write @SSSS:OOOO in hexadecimal"},
      {".peek @12345:0 1", "bad far address '@12345:0': write @SSSS:OOOO in hexadecimal"},
      {".peek @9C00: 1", "bad far address '@9C00:': write @SSSS:OOOO in hexadecimal"},
      {"line 1x 2", "bad integer '1x' (integers are written -5, 42, 0x1F or 1Fh)"},
      {"line 0x 2", "bad integer '0x' (integers are written -5, 42, 0x1F or 1Fh)"},
      {"line 0x1Fh 2", "bad integer '0x1Fh' (integers are written -5, 42, 0x1F or 1Fh)"},
      {"line - 2", "bad integer '-' (integers are written -5, 42, 0x1F or 1Fh)"},
      {"line -Fh 2", "bad integer '-Fh' (integers are written -5, 42, 0x1F or 1Fh)"},
      {"line 0F 2", "bad integer '0F' (hexadecimal is written 0x0F or 0Fh)"},
      {"line -7fff 2", "bad integer '-7fff' (hexadecimal is written -0x7fff or -7fffh)"},
      {"line 1, 2", "bad integer '1,' (arguments are separated by spaces, not commas)"},
      {"point_list 1 [1, 2]", "[..] holds integers, not '1,' (arguments are separated by spaces, not commas)"},
      {"5 line", "a line starts with an operation name or a directive, not '5'"},
      {"\"line\" 1", "a line starts with an operation name or a directive, not '\"line\"'"},
      {". state", "bad directive name '.'"},
  };
  for (const Case& c : cases) {
    // parse_line reports a bad line by throwing, so reaching the statement after the call means
    // the line was accepted. The failure text shows 80 characters because some of these lines are
    // longer than 65536.
    try {
      parse_line(c.line);
      ADD_FAILURE() << "accepted: " << c.line.substr(0, 80);
    } catch (const ScriptError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.line.substr(0, 80);
    }
  }
  // The largest literals are read.
  EXPECT_EQ(parse_line("point_list 1 {" + std::string(2 * 65536, '0') + "}")->arguments[1].bytes.size(), 65536u);
  // The limit is counted in bytes, so it falls at half as many words: 32768 words of two bytes
  // make 65536.
  EXPECT_EQ(parse_line("point_list 1 [" + repeated("1 ", 32768) + "]")->arguments[1].words.size(), 32768u);
  // The limit applies to the characters written. The null that ends a string in memory is not
  // counted against it here, or 65536 characters would be refused.
  EXPECT_EQ(parse_line("text 0 \"" + std::string(65536, 'x') + "\"")->arguments[1].text.size(), 65536u);
}

// Output and errors are kept apart so that a test can demand silence on one while it checks the
// other.
struct RunOutcome {
  int status;
  std::string out;
  std::string err;
};

// Runs a script in this process, with no file and no child. The options come by value, so setting
// the name here leaves the caller's copy alone; any script_name the caller set is replaced, which
// is why the expected errors start with "test.calls:".
RunOutcome run(const std::string& script, RunOptions options = {}) {
  options.script_name = "test.calls";
  std::istringstream in(script);
  std::ostringstream out, err;
  const int status = run_script(in, options, out, err);
  return {status, out.str(), err.str()};
}

// The arguments leave out the program's own name: the first is the command, such as "run".
// stdin_text is what a script named "-" is read from.
RunOutcome run_command(std::vector<std::string_view> args, const std::string& stdin_text = "") {
  std::istringstream in(stdin_text);
  std::ostringstream out, err;
  const int status = run_command_line(args, in, out, err);
  return {status, out.str(), err.str()};
}

// The harness loads the same way every time, so a probe shows where a run's host and
// driver sit.
struct Layout {
  // The handshake line prints this segment as table_segment, and the driver's own bytes are peeked
  // through it.
  uint16_t code_segment;
  // Far arguments are placed in this segment, from offset 0010h up.
  uint16_t host_segment;
};

Layout load_layout() {
  // The probe is a separate host, dropped on return. Its segments are good for the host inside a
  // later run just as long as loading puts both at the same place.
  host::Host probe;
  return {probe.code_segment(), probe.host_segment()};
}

std::string hex4(uint16_t value) {
  // A 16-bit value never needs more than four hex digits, so five characters hold it with the
  // closing null.
  char text[5];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

// The one line every successful handshake prints in these tests. Two fields vary: the segment,
// taken from the layout, and the colour count, which is 16 when the request has it written and
// 65535 when it does not.
std::string handshake_line(uint16_t segment, uint16_t colour_count) {
  return "driver_entry: result=1217 interface_code=13 table_offset=115 table_segment=" + std::to_string(segment) +
         " colour_count=" + std::to_string(colour_count) + "\n";
}

// What .state prints before any call has been made. Tests compare against it whole, so it also
// shows that no handshake line came first.
constexpr std::string_view kLoadState = "state: colour=15 scale=1 table_scale=65535 cp=0,0 clip=0,0,0,0 origin=0,0\n";

TEST(RunScript, MakesTheHandshakeBeforeTheFirstCallAndPrintsCallsAndDirectives) {
  const Layout layout = load_layout();
  const std::string code = hex4(layout.code_segment);
  // The first .state runs with no handshake made; get_extent is the first call and brings it on.
  // The later calls must not repeat it, which the whole-output comparison below checks.
  const RunOutcome r = run(
      "# directives before the first call see the driver as loaded\n"
      ".state\n"
      "\n"
      "get_extent\n"
      ".peek @" + code + ":0007 7   # the notice starts with the driver's name\n"
      "get_scale\n"
      "move_to -32768 65535\n"
      ".state\n");
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(r.err, "");
  // The seven peeked bytes spell "planar1". The state prints the current point as signed 16-bit
  // numbers, so move_to's 65535 comes back as -1 while -32768 stays as it was.
  EXPECT_EQ(r.out, std::string(kLoadState) + handshake_line(layout.code_segment, 16) +
                       "get_extent: max_x=1023 max_y=767\n"
                       "peek " + code + ":0007: 70 6C 61 6E 61 72 31\n"
                       "get_scale: result=1\n"
                       "state: colour=15 scale=1 table_scale=65535 cp=-32768,-1 clip=0,0,0,0 origin=0,0\n");
}

TEST(RunScript, FirstCallDriverEntryIsTheHandshakeWithItsRequest) {
  const Layout layout = load_layout();
  // Any request but A55Ah prints the notice; only A55Ah and A55Bh write the colour count.
  const RunOutcome r = run("driver_entry 0\nset_clip -1 -2 300 400\n.state\n");
  EXPECT_EQ(r.status, kExitOk) << r.err;
  // Request 0 does not have the colour count written, so the field shows 65535 and not 16. The
  // notice comes before the handshake line because the driver prints it during the call.
  EXPECT_EQ(r.out, "planar16 1024x768 16-colour planar display driver loaded\r\n" +
                       handshake_line(layout.code_segment, 65535) +
                       "state: colour=15 scale=1 table_scale=65535 cp=0,0 clip=-1,-2,300,400 origin=0,0\n");
}

TEST(RunScript, ScriptWithoutCallsGetsTheHandshakeAtItsEnd) {
  const Layout layout = load_layout();
  // No call ever triggers the handshake here, so it comes after the last line, and .state still
  // sees the driver as loaded.
  const RunOutcome r = run(".state\n# nothing else\n");
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(r.out, std::string(kLoadState) + handshake_line(layout.code_segment, 16));
}

TEST(RunScript, PlacesFarArgumentsInHostMemoryAsTheParameterKindSays) {
  // Each call's records start again at the bottom of the host's record area.
  const std::string records = "@" + hex4(load_layout().host_segment) + ":0010";
  // Each peek follows its call directly because the next call's records overwrite the same bytes.
  // The text and point calls print nothing, so their effect is seen just through the peeks.
  const RunOutcome r = run(
      "text 0 \"AB\" 0 0\n.peek " + records + " 3\n"
      "text_p \"AB\" 0 0\n.peek " + records + " 3\n"
      "point_list 0 [0x1234 -1]\n.peek " + records + " 4\n"
      "point_list 0 {0102}\n.peek " + records + " 2\n"
      "get_extent\n.peek " + records + " 4\n");
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::string peek = "peek " + records.substr(1) + ":";
  // "AB" gets a closing null for text (41 42 00) but a count byte for text_p (02 41 42). Words are
  // stored low byte first, so 0x1234 becomes 34 12 and -1 becomes FF FF; hex pairs are copied as
  // written. The get_extent results use the same area: 1023 is 03FFh, read as FF 03, and 767 is
  // 02FFh, read as FF 02.
  const std::string expected = peek + " 41 42 00\n" + peek + " 02 41 42\n" + peek + " 34 12 FF FF\n" + peek +
                               " 01 02\n" + "get_extent: max_x=1023 max_y=767\n" + peek + " FF 03 FF 02\n";
  // Comparing the end skips the handshake line, which has a test of its own.
  EXPECT_TRUE(r.out.ends_with(expected)) << r.out;
}

TEST(RunScript, EnterGraphicsPrintsResultStatusAndScratchSegment) {
  // The .peek through the word scratch comes after the mode is entered and the buffer asked for; a
  // failure in either of those lines would show in the exit status.
  const RunOutcome r = run("enter_graphics 1\nget_scratch_buffer\n.peek scratch 2\n");
  EXPECT_EQ(r.status, kExitOk) << r.err;
  // The segment's value is left open. The leading newline ties the match to the start of a line
  // after the handshake.
  EXPECT_NE(r.out.find("\nenter_graphics: result=0 status=0 scratch_segment="), std::string::npos) << r.out;
}

// The band's record, read back and printed in its order: offset, segment, bytes per row.
TEST(RunScript, ReadBandPrintsItsRecordOfTheScratchBuffer) {
  // The second band asks for 128 rows from row 700, up to row 827 and so past the last visible
  // row, 767. It must still give the same record as the one-row band.
  const RunOutcome r = run("enter_graphics 1\nread_band 0 1\nread_band 700 128\n");
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::string marker = "scratch_segment=";
  const size_t at = r.out.find(marker);
  ASSERT_NE(at, std::string::npos) << r.out;
  // The value runs from the end of the marker to the end of the line, which works because
  // scratch_segment is the last field enter_graphics prints. A field added after it would end up
  // in the segment text.
  const std::string segment = r.out.substr(at + marker.size(), r.out.find('\n', at) - at - marker.size());
  // A zero here would mean that no buffer was obtained, and the comparison below would then prove
  // nothing about read_band.
  ASSERT_NE(segment, "0");
  const std::string band = "read_band: offset=0 segment=" + segment + " bytes_per_row=128\n";
  // Both calls print the same record. A row is 128 bytes because 1024 pixels at eight to the byte
  // make 128.
  EXPECT_TRUE(r.out.ends_with(band + band)) << r.out;
}

TEST(RunScript, BadLineStopsTheRunWithScriptAndLine) {
  const RunOutcome r = run("move_to 1 2\n\nmove_to 3 4 5\n.state\n");
  EXPECT_EQ(r.status, kExitBadInput);
  EXPECT_EQ(r.err, "test.calls:3: move_to takes 2 arguments (x y), got 3\n");
  EXPECT_EQ(r.out.find("state:"), std::string::npos) << "a line after the error ran";
}

// Scripts as editors write them: a UTF-8 byte-order mark, and lines ended by CR LF or
// by CR alone, counted as lines.
TEST(RunScript, ReadsScriptsAsEditorsWriteThem) {
  for (const std::string script : {"\xEF\xBB\xBF.state\nfoo\n", ".state\r\nfoo\r\n", ".state\rfoo\r", ".state\r\rfoo"}) {
    const RunOutcome r = run(script);
    const int line = script.starts_with(".state\r\r") ? 3 : 2;
    // The unknown name is caught before any handshake, so the state line is the whole output. It
    // also shows that the byte-order mark did not become part of the first command.
    EXPECT_EQ(r.out, kLoadState) << script;
    EXPECT_EQ(r.err, "test.calls:" + std::to_string(line) + ": unknown operation 'foo'\n") << script;
  }
}

TEST(RunScript, DriverEntryAfterTheFirstCallIsAnError) {
  // move_to has already caused the automatic handshake, so the explicit one on the next line comes
  // too late.
  const RunOutcome r = run("move_to 1 2\ndriver_entry 0\n");
  EXPECT_EQ(r.status, kExitBadInput);
  EXPECT_EQ(r.err, "test.calls:2: driver_entry comes only as the first call: the handshake has been made\n");
}

TEST(RunScript, RejectsBadArgumentsBeforeAnythingRuns) {
  struct Case {
    std::string line;
    std::string_view message;
  };
  // A line this long checks that reading stops early: the expected message says "more than 8" and
  // does not give the count.
  std::string million_arguments = "line";
  for (int i = 0; i < 1'000'000; ++i) million_arguments += " 1";
  const Case cases[] = {
      {"foo 1", "unknown operation 'foo'"},
      {"Line 1 2 3 4", "unknown operation 'Line' (did you mean line?)"},
      {"set_color 1", "unknown operation 'set_color' (did you mean set_colour?)"},
      {"fill_rectangle 1 2 3 4", "unknown operation 'fill_rectangle'"},
      {"state", "unknown operation 'state' (did you mean .state?)"},
      {"line 1 , 2 , 3 , 4", "line takes 4 arguments (x1 y1 x2 y2), got 7 (arguments are separated by spaces, not commas)"},
      {"move_to 1 ,2", "y takes an integer, got ',2' (arguments are separated by spaces, not commas)"},
      {"line 1 2 3", "line takes 4 arguments (x1 y1 x2 y2), got 3"},
      {"set_scale", "set_scale takes 1 argument (divisor), got 0"},
      {"leave_graphics 1", "leave_graphics takes no arguments, got 1"},
      {"enter_graphics 1 2", "enter_graphics takes 1 argument (max_scale), got 2"},
      {"read_band 0", "read_band takes 2 arguments (first_row row_count), got 1"},
      {"move_to 65536 0", "x must be in -32768..65535, got 65536"},
      {"move_to 0 -32769", "y must be in -32768..65535, got -32769"},
      {"move_to 0 0x10000", "y must be in -32768..65535, got 0x10000"},
      {"move_to FFh 0", "x takes an integer, got 'FFh' (a hexadecimal number starts with a digit: 0FFh)"},
      {"move_to \"1\" 0", "x takes an integer, got a string literal"},
      {"move_to scratch 0", "x takes an integer, got scratch"},
      {"point_list 1 \"ab\"", "list takes {..}, [..], @SSSS:OOOO or scratch, not a string literal"},
      {"draw_bitmap \"ab\" 1 1 0 0 0 0 0", "bits takes {..}, [..], @SSSS:OOOO or scratch, not a string literal"},
      {"text 0 5 0 0", "str takes \"text\", {..}, [..], @SSSS:OOOO or scratch, got '5'"},
      {"text_p \"" + std::string(256, 'x') + "\" 0 0", "str is a counted string of at most 255 bytes, the literal has 256"},
      {"driver_entry", "driver_entry takes 1 argument (host_request), got 0"},
      {"driver_entry 70000", "host_request must be in -32768..65535, got 70000"},
      {".foo", "unknown directive '.foo'"},
      {".peak @0:0 1", "unknown directive '.peak' (did you mean .peek?)"},
      {".state 1", ".state takes no arguments, got 1"},
      {".peek 5 1", ".peek FAR takes @SSSS:OOOO or scratch, got '5'"},
      {".peek scratch 65536", ".peek N must be in 0..65535, got 65536"},
      {".png", ".png takes 1 argument (FILE), got 0"},
      {".png 5", ".png FILE takes a file name, got '5'"},
      // A line stops being read after one argument more than any operation takes.
      {million_arguments, "line takes 4 arguments (x1 y1 x2 y2), got more than 8"},
      {"fill_sector 1 2 3 4 5 6 7 8 9 \"", "fill_sector takes 8 arguments (centre_x centre_y first_x first_y second_x "
                                           "second_y inner_radius width), got more than 8"},
      {".state 1 2 3 4 5 6 7 8 9", ".state takes no arguments, got more than 8"},
  };
  for (const Case& c : cases) {
    // A valid move_to follows the bad line. If the runner carried on after the error, that call
    // would bring the handshake line into the output.
    const RunOutcome r = run(c.line + "\nmove_to 1 1\n");
    EXPECT_EQ(r.status, kExitBadInput) << c.line;
    EXPECT_EQ(r.err, "test.calls:1: " + std::string(c.message) + "\n") << c.line;
    EXPECT_EQ(r.out, "") << "nothing runs, not even the handshake: " << c.line;
  }
  // Accepted at the ends of the range; a counted string of 255 bytes fits.
  EXPECT_EQ(run("move_to -32768 65535\ntext_p \"" + std::string(255, 'x') + "\" 0 0\n").status, kExitOk);
}

// A table entry that leads nowhere, or to an operation with other parameters, is the
// runner's internal fault, named after the call.
TEST(Executor, CallThatFailsToReturnOrRemovesTheWrongBytesIsAnInternalFault) {
  // The message is matched by its start, since the text after "did not return: " is not fixed by
  // this test.
  struct Case {
    std::string_view line;
    uint16_t entry;  // what slot 28 (line) is made to point at
    std::string_view message;
  };
  host::Host probe;
  // Table entries hold an offset within the driver's code segment, so the segment half of the far
  // address is dropped.
  const auto entry_offset = [&](int slot) { return probe.entry_of(slot).offset; };
  // Pointing line at slot 29 runs a real operation that takes fewer parameters: line is given four
  // words, 8 bytes, but that routine removes 4. Offset 0007h holds the characters of the notice,
  // so the processor runs text as code and does not come back as a call should.
  const Case cases[] = {
      {"line 1 2 3 4", entry_offset(29), "line removed 4 parameter bytes instead of 8"},
      {"line 1 2 3 4", 0x0007, "line did not return: "},  // into the notice text
  };
  for (const Case& c : cases) {
    // A new host for each case, because the case alters the table in the host's memory.
    host::Host host;
    // Entries are two bytes wide, so slot 28 lies 56 bytes into the table. The patch goes in
    // before the Executor makes its handshake, which has to succeed with the altered table.
    host.pc().memory().write16({host.code_segment(), static_cast<uint16_t>(kOperationTableOffset + 2 * 28)},
                               c.entry);
    std::ostringstream out;
    Executor executor(host, kRequestColourCount, out);
    try {
      executor.execute(*parse_line(c.line));
      ADD_FAILURE() << "no fault: " << c.message;
    } catch (const InternalFault& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with(c.message)) << e.what();
    }
    // The handshake comes before the failing call and stays recorded after the exception, so a
    // caller that catches the fault can still ask about it.
    EXPECT_TRUE(executor.handshake_made());
  }
}

TEST(RunScript, TooSmallFreeMemoryIsABadCommandLine) {
  RunOptions options;
  // A paragraph is 16 bytes, so this asks for 1048560 bytes, nearly the whole megabyte that
  // real-mode addresses span, and the loaded program needs part of that.
  options.free_paragraphs = 65535;
  const RunOutcome r = run("", options);
  EXPECT_EQ(r.status, kExitBadInput);
  // The number of paragraphs really free follows "only " and is left out of the comparison, as it
  // depends on the size of what is loaded.
  EXPECT_TRUE(r.err.starts_with("planar16: --free-paragraphs 65535: only ")) << r.err;
}

TEST(RunScript, HelloExampleRuns) {
  std::ifstream script(fs::path(PLANAR16_EXAMPLES_DIR) / "hello.calls");
  // A stream that failed to open would read as an empty script, and that still runs with a good
  // status, so the test stops here with the file's name.
  ASSERT_TRUE(script) << "examples/hello.calls";
  std::ostringstream out, err;
  RunOptions options;
  options.script_name = "hello.calls";
  EXPECT_EQ(run_script(script, options, out, err), kExitOk) << err.str();
  EXPECT_EQ(err.str(), "");
  EXPECT_NE(out.str().find("\nget_extent: max_x=1023 max_y=767\n"), std::string::npos) << out.str();
}

TEST(CommandLine, HelpUsageAndBadArguments) {
  struct Case {
    std::vector<std::string_view> args;
    int status;
    std::string_view err_start;  // empty: usage on standard output
  };
  // The arguments start after the program name. Help is given even when a script is named first,
  // and x.calls need not exist for that. Hexadecimal mistakes get different hints by what is
  // missing: A55A and 0A55A lack a mark for the base, while A55Bh has one but starts with a
  // letter.
  const Case cases[] = {
      {{"--help"}, kExitOk, ""},
      {{"run", "--help"}, kExitOk, ""},
      {{"run", "x.calls", "-h"}, kExitOk, ""},
      {{}, kExitBadInput, "usage: planar16 run SCRIPT"},
      {{"draw", "x.calls"}, kExitBadInput, "planar16: unknown command 'draw'\nusage: planar16 run SCRIPT"},
      {{"rn", "x.calls"}, kExitBadInput, "planar16: unknown command 'rn' (did you mean run?)\nusage: planar16 run SCRIPT"},
      {{"first.calls", "--png", "x.png"}, kExitBadInput,
       "planar16: unknown command 'first.calls' (to run a script: planar16 run first.calls --png x.png)\nusage:"},
      {{"--png", "x.png", "first.calls"}, kExitBadInput,
       "planar16: unknown command '--png' (options come after the script: planar16 run SCRIPT [options])\n"},
      {{"run"}, kExitBadInput, "planar16: run needs a SCRIPT (a file, or - for standard input)\n"},
      {{"run", "a.calls", "b.calls"}, kExitBadInput, "planar16: more than one script: 'a.calls' and 'b.calls'\n"},
      {{"run", "-", "--png"}, kExitBadInput, "planar16: --png needs a value\n"},
      {{"run", "-", "--zoom", "2"}, kExitBadInput, "planar16: unknown option '--zoom'\n"},
      {{"run", "-", "--request", "70000"}, kExitBadInput,
       "planar16: --request takes an integer in -32768..65535, got '70000'\n"},
      {{"run", "-", "--request", "A55A"}, kExitBadInput,
       "planar16: --request takes an integer in -32768..65535, got 'A55A' (hexadecimal is written 0xA55A or 0A55Ah)\n"},
      {{"run", "-", "--request", "0A55A"}, kExitBadInput,
       "planar16: --request takes an integer in -32768..65535, got '0A55A' (hexadecimal is written 0x0A55A or 0A55Ah)\n"},
      {{"run", "-", "--request", "A55Bh"}, kExitBadInput,
       "planar16: --request takes an integer in -32768..65535, got 'A55Bh' (a hexadecimal number starts with a "
       "digit: 0A55Bh)\n"},
      {{"run", "-", "--free-paragraphs", "-1"}, kExitBadInput,
       "planar16: --free-paragraphs takes an integer in 0..65535, got '-1'\n"},
      {{"run", "/nonexistent/x.calls"}, kExitBadInput,
       "planar16: cannot open script '/nonexistent/x.calls': No such file or directory\n"},
  };
  for (const Case& c : cases) {
    const RunOutcome r = run_command(c.args);
    // The empty command line has no first argument to name the case by.
    const std::string what = c.args.empty() ? "(no arguments)" : std::string(c.args[0]);
    EXPECT_EQ(r.status, c.status) << what;
    // Asked-for help goes to standard output with nothing on the error stream. A mistake puts its
    // message on the error stream, and just the start is compared because usage text may follow.
    if (c.err_start.empty()) {
      EXPECT_TRUE(r.out.starts_with("usage: planar16 run SCRIPT [--png FILE] [--planes FILE] [--request N] "
                                    "[--free-paragraphs N] [--quiet]\n"))
          << what;
      EXPECT_EQ(r.err, "") << what;
    } else {
      EXPECT_TRUE(r.err.starts_with(c.err_start)) << what << ": " << r.err;
    }
  }
}

// The help lists every operation with its script arguments and the fields its line
// prints; those fields are the ones a run prints.
TEST(CommandLine, HelpListsEachOperationWithWhatItsLinePrints) {
  const RunOutcome help = run_command({"--help"});
  ASSERT_EQ(help.status, kExitOk);
  for (const OperationInfo& op : OperationTable) {
    // The name must be followed by a blank or a line end; without that, the entry for text_p would
    // also satisfy the search for text.
    const std::string entry = "\n  " + std::string(op.name);
    EXPECT_TRUE(help.out.find(entry + " ") != std::string::npos || help.out.find(entry + "\n") != std::string::npos)
        << std::string_view(op.name);
  }
  EXPECT_NE(help.out.find("\n  thick_line x1 y1 x2 y2 width mode (0 outline, 1 square ends, 2 round ends)\n"),
            std::string::npos)
      << help.out;
  EXPECT_NE(help.out.find("\n  text_p <str> (counted: \"text\" gets its count byte) x y (as text)\n"), std::string::npos);
  EXPECT_NE(help.out.find("-> result status scratch_segment\n"), std::string::npos) << help.out;

  // These five operations print results, so each gives one line, in script order.
  const RunOutcome r = run("enter_graphics 1\nget_extent\nget_colour\nget_scratch_buffer\nread_band 0 1\n");
  ASSERT_EQ(r.status, kExitOk) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  // It was printed ahead of enter_graphics, the first call. Left unread, it would shift each name
  // below onto the wrong line.
  std::getline(lines, line);  // the handshake
  for (std::string_view name : {"enter_graphics", "get_extent", "get_colour", "get_scratch_buffer", "read_band"}) {
    ASSERT_TRUE(std::getline(lines, line));
    std::string fields;
    // Reduces a printed line to its field names: "get_extent: max_x=1023 max_y=767" loses its name
    // at the colon and each value at its equals sign, leaving "max_x max_y". That text is then
    // compared with the table's field list and with the help.
    std::istringstream words(line.substr(line.find(':') + 1));
    for (std::string word; words >> word;) {
      if (!fields.empty()) fields += ' ';
      fields += word.substr(0, word.find('='));
    }
    EXPECT_EQ(fields, printed_fields(OperationTable[find_operation(name)])) << line;
    EXPECT_NE(help.out.find("-> " + fields + "\n"), std::string::npos) << name;
  }
}

// Each note of the help follows a parameter that its operation has in the table, so a
// parameter renamed there cannot leave its note behind; every operation with arguments
// has a note.
TEST(CommandLine, HelpNotesFollowTheOperationTablesParameters) {
  // True for a parameter the script writes. Output parameters are passed over because no argument
  // in the script stands for them, so a note on one would have nothing to explain.
  const auto written = [](const OperationInfo& op, std::string_view name) {
    for (int i = 0; i < op.param_count; ++i) {
      if (!is_output(op.params[i].kind) && std::string_view(op.params[i].name) == name) return true;
    }
    return false;
  };
  for (const ArgumentNote& note : kArgumentNotes) {
    const int slot = find_operation(note.operation);
    // A name missing from the table gives a negative slot, which must not be used as an index
    // below.
    ASSERT_GE(slot, 0) << note.operation;
    // A note with an empty parameter belongs to the operation as a whole, so there is no name to
    // look up.
    EXPECT_TRUE(note.parameter.empty() || written(OperationTable[slot], note.parameter))
        << note.operation << " " << note.parameter;
  }
  for (const OperationInfo& op : OperationTable) {
    // The search stops at param_count, since entries past it in params are not parameters of this
    // operation.
    const bool has_arguments = std::any_of(op.params.begin(), op.params.begin() + op.param_count,
                                           [](const ParamInfo& p) { return !is_output(p.kind); });
    const bool noted = std::any_of(kArgumentNotes.begin(), kArgumentNotes.end(),
                                   [&](const ArgumentNote& n) { return n.operation == std::string_view(op.name); });
    EXPECT_TRUE(noted || !has_arguments) << std::string_view(op.name);
  }
}

// The help ends with the pitfalls of first scripts and the guide that explains them.
TEST(CommandLine, HelpEndsWithThePitfallsAndNamesTheGuide) {
  const RunOutcome help = run_command({"--help"});
  ASSERT_EQ(help.status, kExitOk);
  const size_t pitfalls = help.out.find("\npitfalls:\n");
  ASSERT_NE(pitfalls, std::string::npos) << help.out;
  for (std::string_view topic : {"clip window", "origin", "colours", "text", "strings"}) {
    // The search starts at the pitfalls heading, so a similar line earlier in the help cannot
    // stand in for a missing topic.
    EXPECT_NE(help.out.find("\n  - " + std::string(topic) + ": ", pitfalls), std::string::npos) << topic;
  }
  constexpr std::string_view kGuide = "docs/call-scripts.md";
  EXPECT_TRUE(help.out.ends_with("guide to call scripts: " + std::string(kGuide) + "\n")) << help.out;
  // The guide is looked for beside the examples folder, so moving or renaming it without changing
  // the help text fails here.
  EXPECT_TRUE(fs::exists(fs::path(PLANAR16_EXAMPLES_DIR) / ".." / kGuide));
}

TEST(CommandLine, RequestOptionReachesTheHandshakeOfAScriptFromStandardInput) {
  // The empty script still makes its handshake at the end. This request gives both the notice and
  // a written colour count of 16, a pair that neither the default request nor request 0 gives in
  // the tests above.
  const RunOutcome r = run_command({"run", "--request", "0A55Bh", "-"}, "");
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(r.out, "planar16 1024x768 16-colour planar display driver loaded\r\n" +
                       handshake_line(load_layout().code_segment, 16));
}

fs::path temp_path(std::string_view name) {
  // The process id keeps test programs running at the same time off each other's files. Nothing is
  // created here; a test removes what it writes, and two tests in one process need different
  // names.
  return fs::temp_directory_path() / ("planar16_runner_test_" + std::to_string(::getpid()) + "_" + std::string(name));
}

TEST(ScreenFiles, PngShowsEachPixelValueInTheDefaultPalette) {
  pc::EmulatedAdapter adapter;
  // Plane p is byte p of an address's word; the leftmost pixel is bit 7.
  adapter.set_word(0, 0x01000080);                            // (0,0) colour 1, (7,0) colour 8
  // Byte 1 of the word is plane 1, and FFh sets all eight of its pixels, so x 8 to 15 get bit 1 of
  // the colour, which is 2.
  adapter.set_word(1, 0x0000FF00);                            // (8..15,0) colour 2
  // An address is y × 128 + x / 8. Byte 127 of a row covers x 1016 to 1023 and bit 0 is its last
  // pixel; set in all four planes it gives 1 + 2 + 4 + 8 = 15.
  adapter.set_word(767 * 128 + 127, 0x01010101);              // (1023,767) colour 15
  // Byte 64 starts at x 512, and 20h is bit 5, two pixels in from bit 7, so x is 514. Planes 0 to
  // 2 give 1 + 2 + 4 = 7.
  adapter.set_word(300 * 128 + 64, 0x00202020);              // (514,300) colour 7
  adapter.set_word(768 * 128, 0x0F0F0F0F);                    // off screen: not in the PNG
  const fs::path path = temp_path("screen.png");
  write_png(adapter, path.string());
  const PngImage image = read_png(path.string());
  // The image is already in memory, so the file goes before the first assertion that could end the
  // test and leave it behind.
  fs::remove(path);
  ASSERT_EQ(image.width, 1024u);
  ASSERT_EQ(image.height, 768u);
  EXPECT_EQ(image.colour_type, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(image.bit_depth, 8);
  // The palette is indexed up to 15 below, so its size has to be right before going on.
  ASSERT_EQ(image.palette.size(), 16u);
  const auto rgb = [&](int v) {
    const Rgb c = image.palette[v];
    return (c.red << 16) | (c.green << 8) | c.blue;
  };
  EXPECT_EQ(rgb(0), 0x000000);
  EXPECT_EQ(rgb(6), 0xAA5500);  // brown, not dark yellow
  EXPECT_EQ(rgb(7), 0xAAAAAA);
  EXPECT_EQ(rgb(8), 0x555555);
  EXPECT_EQ(rgb(15), 0xFFFFFF);
  // One byte per pixel, row after row from the top, each holding a palette index.
  const auto at = [&](int x, int y) { return image.pixels[size_t{1024} * y + x]; };
  EXPECT_EQ(at(0, 0), 1);
  EXPECT_EQ(at(1, 0), 0);
  EXPECT_EQ(at(7, 0), 8);
  EXPECT_EQ(at(8, 0), 2);
  EXPECT_EQ(at(15, 0), 2);
  EXPECT_EQ(at(1023, 767), 15);
  EXPECT_EQ(at(514, 300), 7);
  for (int y = 0; y < 768; ++y) {
    // Compares the whole screen with the adapter's own view of it, so a stray pixel outside the
    // spots above is found. ASSERT stops at the first difference, where EXPECT could report 786432
    // of them.
    for (int x = 0; x < 1024; ++x) ASSERT_EQ(at(x, y), adapter.pixel(x, y)) << x << ',' << y;
  }
}

TEST(ScreenFiles, PlanesFileHoldsEachPlaneWhole) {
  pc::EmulatedAdapter adapter;
  // The lowest byte belongs to plane 0, so planes 0 to 3 begin with 11h, 22h, 33h and 44h.
  adapter.set_word(0, 0x44332211);
  // The last address of a plane: 1FFFFh is 131071. With the first address set too, a plane that
  // was cut short or shifted would show.
  adapter.set_word(0x1FFFF, 0x88776655);
  const fs::path path = temp_path("screen.planes");
  write_planes(adapter, path.string());
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  fs::remove(path);
  ASSERT_EQ(bytes.size(), 4u * 131072);
  for (int plane = 0; plane < 4; ++plane) {
    EXPECT_EQ(static_cast<uint8_t>(bytes[plane * 131072]), 0x11 * (plane + 1)) << plane;
    // Plane 3 ends with 55h + 33h = 88h, which is negative in a signed char, so the cast to
    // uint8_t is needed for this comparison.
    EXPECT_EQ(static_cast<uint8_t>(bytes[plane * 131072 + 0x1FFFF]), 0x55 + 0x11 * plane) << plane;
    // The second byte of a plane was never set. In a file that mixed the planes byte by byte, the
    // byte at 1 would be plane 1's 22h.
    EXPECT_EQ(bytes[plane * 131072 + 1], 0) << plane;
  }
}

// A planes file's layout: plane 0 first, byte y × 128 + x / 8 of a plane holds pixels
// x to x + 7 of row y, the leftmost in bit 7, and bit p of a colour is in plane p; the
// rows past 767 are not on the screen. Decoded, it is the screen an adapter holding
// those planes shows; a file of another size is refused, saying what it holds.
TEST(ScreenFiles, PlanesFileShowsTheScreenOfItsLayout) {
  // The buffer starts as zeros, and set adds bits with OR, so several pixels can share a byte. For
  // (9, 3) the address is 3 × 128 + 1 = 385 and the bit is the second from the left, 40h.
  std::vector<uint8_t> planes(kPlanesFileBytes);
  const auto set = [&](int plane, uint32_t address, uint8_t bits) { planes[plane * 131072u + address] |= bits; };
  set(0, 3 * 128 + 1, 0x40);  // (9, 3): colour 5, planes 0 and 2
  set(2, 3 * 128 + 1, 0x40);
  set(3, 767 * 128 + 127, 0x01);  // (1023, 767): colour 8
  for (int plane = 0; plane < 4; ++plane) set(plane, 0, 0x80);  // (0, 0): colour 15
  set(1, 768 * 128, 0xFF);        // off the screen
  const std::vector<uint8_t> pixels = screen_from_planes(planes);
  ASSERT_EQ(pixels.size(), 1024u * 768);
  std::vector<uint8_t> expected(1024u * 768);
  // The expected screen is written as one byte per pixel, at y × 1024 + x. The FFh put at row 768
  // has no place in it, so its bits must not appear anywhere.
  expected[3 * 1024 + 9] = 5;
  expected[767 * 1024 + 1023] = 8;
  expected[0] = 15;
  EXPECT_EQ(pixels, expected);

  // A fixed seed gives the same screen in each run, so a failure can be repeated.
  std::mt19937 rng(26);
  pc::EmulatedAdapter adapter;
  for (uint32_t address = 0; address < 131072; ++address) {
    const uint32_t word = rng();
    adapter.set_word(address, word);
    // This assignment replaces whatever the hand-made pixels above left in the buffer, because the
    // loop covers the full 131072 addresses of the four planes.
    for (int plane = 0; plane < 4; ++plane) planes[plane * 131072u + address] = static_cast<uint8_t>(word >> (8 * plane));
  }
  // The two directions are checked separately: the adapter written out as a file image, then that
  // image decoded and compared with the adapter's own pixels.
  EXPECT_EQ(planes_file(adapter), planes);
  EXPECT_EQ(screen_from_planes(planes), screen_pixels(adapter));

  // An empty file and a file one byte off on either side: the size must match exactly, with
  // neither padding nor cutting.
  for (const size_t size : {size_t{0}, kPlanesFileBytes - 1, kPlanesFileBytes + 1}) {
    try {
      screen_from_planes(std::vector<uint8_t>(size));
      ADD_FAILURE() << size;
    } catch (const PlanesFileError& e) {
      // The message starts with "it" because the exception does not know the file. The planes
      // command puts the file's name in front, as its own test shows.
      EXPECT_EQ(std::string(e.what()), "it holds " + std::to_string(size) +
                                           " bytes, and a planes file holds 524288 (4 planes of 131072 bytes, "
                                           "plane 0 first)");
    }
  }
}

TEST(ScreenFiles, UnwritableFileIsReported) {
  pc::EmulatedAdapter adapter;
  try {
    // The folder does not exist, so the file cannot be created and the system's reason ends the
    // message.
    write_png(adapter, "/nonexistent/screen.png");
    ADD_FAILURE() << "no error";
  } catch (const OutputFileError& e) {
    EXPECT_EQ(std::string(e.what()), "cannot write PNG '/nonexistent/screen.png': No such file or directory");
  }
  RunOptions options;
  options.png_path = "/nonexistent/screen.png";
  // Found before the script runs: a bad command line, and nothing is printed.
  const RunOutcome r = run(".state\n", options);
  EXPECT_EQ(r.status, kExitBadInput);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "planar16: cannot write PNG '/nonexistent/screen.png': No such file or directory\n");
}

// `planar16 planes` writes the PNG that `planar16 run --png` wrote of the screen the
// planes file shows, byte for byte; what is wrong with its command line or its file
// is said, with status 2, and nothing is written.
TEST(CommandLine, PlanesWritesThePngOfThePlanesFilesScreen) {
  const fs::path run_png = temp_path("run.png"), planes = temp_path("run.planes"), png = temp_path("planes.png");
  const std::string showcase = std::string(PLANAR16_EXAMPLES_DIR) + "/showcase.calls";
  // One run writes both files, so they hold the same screen and the PNG made from the planes can
  // be compared with the run's own. The rest of the test reads these files, hence the ASSERT.
  ASSERT_EQ(run_command({"run", showcase, "--png", run_png.string(), "--planes", planes.string(), "--quiet"}).status,
            kExitOk);
  const RunOutcome made = run_command({"planes", planes.string(), "--png", png.string()});
  EXPECT_EQ(made.status, kExitOk) << made.err;
  EXPECT_EQ(made.err, "planar16: wrote PNG '" + png.string() + "'\n");
  EXPECT_EQ(test_support::slurp(png), test_support::slurp(run_png));
  // The loop below checks that this path does not exist after each failed command, which would
  // mean nothing if the good run's file were still there.
  fs::remove(png);

  const fs::path short_file = temp_path("short.planes");
  // The unnamed stream is closed at the end of the statement, so the ten characters are on disk
  // before the file is read. Ten is the size the error message gives.
  std::ofstream(short_file) << "not planes";
  struct Case {
    // These are owned strings, as several are joined from temporary paths. The loop makes views of
    // them for each run, and the table outlives those views.
    std::vector<std::string> args;
    std::string err;
  };
  const std::string p = planes.string(), q = "'" + p + "'";
  // A mistake on the command line ends with the pointer to --help, while a problem with a named
  // file does not. Naming the same file twice is still two files, and an output equal to the input
  // is refused before it can destroy the planes.
  const Case cases[] = {
      {{}, "planar16: planes needs a FILE (what planar16 run --planes writes, or PLANES.BIN)\n"
           "run 'planar16 planes --help' for usage\n"},
      {{p}, "planar16: planes needs --png OUT, the PNG to write\nrun 'planar16 planes --help' for usage\n"},
      {{p, "--png"}, "planar16: --png needs a value\nrun 'planar16 planes --help' for usage\n"},
      {{p, "--zoom"}, "planar16: unknown option '--zoom'\nrun 'planar16 planes --help' for usage\n"},
      {{p, p, "--png", png.string()}, "planar16: more than one planes file: " + q + " and " + q +
                                          "\nrun 'planar16 planes --help' for usage\n"},
      {{short_file.string(), "--png", png.string()},
       "planar16: planes file '" + short_file.string() + "': it holds 10 bytes, and a planes file holds 524288 "
       "(4 planes of 131072 bytes, plane 0 first)\n"},
      {{"/nonexistent.planes", "--png", png.string()},
       "planar16: cannot open planes file '/nonexistent.planes': No such file or directory\n"},
      {{p, "--png", p}, "planar16: --png " + q + " would overwrite the planes file " + q + "\n"},
      {{p, "--png", "/nonexistent/x.png"}, "planar16: cannot write PNG '/nonexistent/x.png': No such file or directory\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string_view> args = {"planes"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunOutcome r = run_command(args);
    EXPECT_EQ(r.status, kExitBadInput) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(fs::exists(png)) << c.err;
  }
  // One case named this file as its own output; the full size shows that the refusal came before
  // the file was opened for writing.
  EXPECT_EQ(fs::file_size(planes), 4u * 131072) << "the planes file stays as it was";
  const RunOutcome help = run_command({"planes", "--help"});
  EXPECT_EQ(help.status, kExitOk);
  EXPECT_TRUE(help.out.starts_with("usage: planar16 planes FILE --png OUT [--quiet]\n")) << help.out;
  for (const fs::path& f : {run_png, planes, short_file}) fs::remove(f);
}

// The built program: a bad line exits 2 with SCRIPT:LINE:, and --png is written all the same.
TEST(RunnerProgram, BadLineExitsTwoAndStillWritesThePng) {
  const fs::path script = temp_path("bad.calls");
  const fs::path png = temp_path("bad.png");
  const fs::path out = temp_path("bad.out");
  const fs::path err = temp_path("bad.err");
  std::ofstream(script) << "move_to 1 2\nline 1 2 3\n.state\n";
  // The command goes through the shell, so the paths are put in single quotes to survive blanks,
  // and the two streams go to separate files.
  const std::string command = std::string("'") + PLANAR16_RUNNER_PATH + "' run '" + script.string() + "' --png '" +
                              png.string() + "' >'" + out.string() + "' 2>'" + err.string() + "'";
  const int status = std::system(command.c_str());
  const auto slurp = [](const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  };
  // Both outputs and the PNG are read before the files are removed, and they are removed before
  // the first assertion, so a failure leaves nothing in the temporary folder.
  const std::string printed = slurp(out), message = slurp(err);
  const PngImage image = read_png(png.string());
  for (const fs::path& p : {script, png, out, err}) fs::remove(p);
  // std::system returns a wait status here and not the exit code, so it has to be known that the
  // program exited by itself before the code is taken out of it.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kExitBadInput);
  // The order is part of the check: the script's error first, then the note that the PNG was
  // written. The script is named by the full path it was given.
  EXPECT_EQ(message, script.string() + ":2: line takes 4 arguments (x1 y1 x2 y2), got 3\n"
                     "planar16: wrote PNG '" + png.string() + "'\n");
  EXPECT_TRUE(printed.starts_with("driver_entry: result=1217 ")) << printed;
  EXPECT_EQ(printed.find("state:"), std::string::npos);
  EXPECT_EQ(image.width, 1024u);
  EXPECT_EQ(image.height, 768u);
}

}  // namespace
}  // namespace planar16::runner
