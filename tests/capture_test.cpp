// Host-call capture: the line each kind of call and record becomes, and the round trip
// of every example (run, capture, replay) to the same video memory and printed results.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "planar16/host/call_capture.hpp"
#include "planar16/host/host.hpp"
#include "planar16/runner/capture_file.hpp"
#include "planar16/runner/executor.hpp"
#include "planar16/runner/script.hpp"

namespace planar16::host {
namespace {

namespace fs = std::filesystem;

// The script lines after the capture's opening comment.
std::vector<std::string> captured_lines(const std::string& script) {
  std::vector<std::string> lines;
  std::istringstream in(script);
  std::string line;
  // Drops the opening comment; with an empty script this read fails too, and the result is an
  // empty vector.
  std::getline(in, line);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// A host with graphics entered, capturing from then on.
struct CapturingHost {
  GraphicsHost host{2};
  // Declared before `capture`, which is built over it: members are destroyed in reverse order, so
  // the stream outlives the capture writing to it.
  std::ostringstream script;
  std::optional<CallCapture> capture;

  CapturingHost() {
    capture.emplace(script);
    // The host is handed the address of this object's own `capture`, so a copied or moved
    // CapturingHost would still point at the old one.
    host.set_capture(&*capture);
  }

  // Calls `name` with `words`, the records placed by `place` beforehand.
  void call(std::string_view name, const std::function<Words(Host&)>& place) {
    // The order is fixed: the call is begun, then its records are placed, then the words naming
    // their addresses are passed on.
    host.begin_call();
    const Words words = place(host);
    const CallResult r = host.call(find_operation(name), words);
    // A fatal assertion leaves only this function; the test that called it goes on and still
    // compares the captured lines.
    ASSERT_TRUE(r.returned) << r.error;
  }
};

// Builds a parameter list in source order with the far pointer in the middle: `with_far({20}, at,
// {5, 6})` gives 20, the pointer's words, then 5 and 6.
Words with_far(std::initializer_list<uint16_t> before, FarAddress at, std::initializer_list<uint16_t> after) {
  Words words(before);
  push_far(words, at);
  words.insert(words.end(), after);
  return words;
}

TEST(CallCapture, WritesEachRecordAsMuchAsTheDriverReads) {
  struct Case {
    std::string_view name;
    // Deferred as a function because the words contain addresses that exist only once the case's
    // own host has been made.
    std::function<Words(Host&)> place;
    std::string line;
  };
  // One 41 before the loop and 254 in it make the 255 bytes expected of the 300 placed.
  const std::string no_nul_bytes = [] {
    std::string s = "{41";
    for (int i = 1; i < 255; ++i) s += " 41";
    return s + "}";
  }();
  // Plain words come out as signed decimals, so 0xFFFB is -5. Most record cases place more bytes
  // than the line may show: two points take 8 bytes, so the trailing 9 9 must not appear, and FD
  // FF, low byte first, reads as -3. A point count of -1 gives an empty list.
  const Case cases[] = {
      {"line", [](Host&) { return Words{10, 0xFFFB, 300, 0x8000}; }, "line 10 -5 300 -32768"},
      {"text",
       [](Host& h) { return with_far({20}, h.place_string("a\"b\\c\x01#"), {5, 6}); },
       R"(text 20 "a\"b\\c\x01#" 5 6)"},
      // The conversion stops at 255 bytes, so a string without a NUL is cut there.
      {"text", [](Host& h) { return with_far({20}, h.place(std::vector<uint8_t>(300, 'A')), {5, 6}); },
       "text 20 " + no_nul_bytes + " 5 6"},
      {"text_p", [](Host& h) { return with_far({}, h.place_counted_string("Hi\xFF"), {7, 8}); },
       R"(text_p "Hi\xFF" 7 8)"},
      {"scaled_text_p", [](Host& h) { return with_far({}, h.place(std::vector<uint8_t>{0, 0xFF, 7}), {0, 0, 1}); },
       "scaled_text_p {00 FF} 0 0 1"},
      {"point_list",
       [](Host& h) { return with_far({2}, h.place(std::vector<uint8_t>{1, 0, 2, 0, 0xFD, 0xFF, 4, 0, 9, 9}), {}); },
       "point_list 2 [1 2 -3 4]"},
      {"point_list", [](Host& h) { return with_far({0xFFFF}, h.place(std::vector<uint8_t>{1, 2}), {}); },
       "point_list -1 []"},
      // Unturned: rows x bytes_per_row; turned: (src_last_row + 1) rows of src_last_col / 8 + 1.
      {"draw_bitmap",
       [](Host& h) {
         // Two rows of 3 bytes take 6 of the 8 placed. The last word, 0x100, is not zero and still
         // counts as unturned, and the 99s play no part in the size.
         return with_far({}, h.place(std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}), {2, 3, 0, 0, 99, 99, 0x100});
       },
       "draw_bitmap {01 02 03 04 05 06} 2 3 0 0 99 99 256"},
      {"draw_bitmap",
       [](Host& h) {
         // Turned by the last word, 3: a last column of 9 gives 9 / 8 + 1 = 2 bytes a row and a
         // last row of 2 gives 3 rows, so 6 bytes. The leading 9 9, which would size an unturned
         // bitmap at 81 bytes, is ignored.
         return with_far({}, h.place(std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}), {9, 9, 0, 0, 9, 2, 3});
       },
       "draw_bitmap {01 02 03 04 05 06} 9 9 0 0 9 2 3"},
      {"draw_bitmap",
       [](Host& h) { return with_far({}, h.driver().graphics.scratch_start, {1, 1, 0, 0, 7, 7, 1}); },
       "draw_bitmap scratch 1 1 0 0 7 7 1"},
      {"get_colour", [](Host&) { return Words{}; }, "get_colour  # -> result=15"},
  };
  // Each case gets a fresh host, and the whole vector is compared, so a call that wrote an extra
  // line would fail as well.
  for (const Case& c : cases) {
    CapturingHost h;
    h.call(c.name, c.place);
    EXPECT_EQ(captured_lines(h.script.str()), std::vector<std::string>{c.line}) << c.name;
  }
}

TEST(CallCapture, ReportsOutputsAndTheHandshakeAsTheRunnerPrintsThem) {
  Host host;
  std::ostringstream script;
  CallCapture capture(script);
  // Attached before the handshake, unlike in CapturingHost, so that driver_entry becomes the first
  // captured line.
  host.set_capture(&capture);
  const Handshake hs = host.handshake(kRequestColourCountAndNotice, 0xFFFF);
  const BuffersCall enter = host.call_with_buffers("enter_graphics", 2);
  host.begin_call();
  Words words;
  push_far(words, host.place_output(2));
  push_far(words, host.place_output(2));
  host.call(find_operation("get_extent"), words);
  // This second handshake follows other calls, so it must be captured as a comment line, outcome
  // included, instead of as a call.
  host.handshake(kRequestColourCount);

  // The segment is taken from the host because it depends on where the image was loaded; the table
  // offset 115 is fixed.
  const std::string segment = std::to_string(host.code_segment());
  EXPECT_EQ(captured_lines(script.str()),
            (std::vector<std::string>{
                "driver_entry 0xA55B  # -> result=1217 interface_code=13 table_offset=115 table_segment=" + segment +
                    " colour_count=16",
                "enter_graphics 2  # -> result=0 status=0 scratch_segment=" + std::to_string(enter.scratch_segment),
                "get_extent  # -> max_x=1023 max_y=767",
                "# driver_entry 0xA55A: a handshake after other calls, which a call script cannot hold  # -> "
                "result=1217 interface_code=13 table_offset=115 table_segment=" +
                    segment + " colour_count=16",
            }));
  EXPECT_EQ(hs.resident_paragraphs, kResidentParagraphs);
}

struct ScriptRun {
  std::vector<std::string> printed;
  std::vector<uint32_t> planes;
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A final newline adds no empty line at the end, so printed text and captured outcomes compare
  // entry by entry.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Runs the call lines of `script` as the runner does (its directives left out: they
// call nothing), writing what reaches the driver to `capture` when there is one.
ScriptRun run_calls(std::istream& script, std::ostream* capture) {
  Host host;
  // Declared after `host` and therefore destroyed before it; without a `capture` stream it stays
  // empty and the host runs uncaptured.
  std::optional<CallCapture> capturing;
  if (capture) {
    capturing.emplace(*capture);
    host.set_capture(&*capturing);
  }
  std::ostringstream printed;
  // Built only after the capture is attached, so no call the executor makes can precede it.
  runner::Executor executor(host, kRequestColourCount, printed);
  for (std::string line; std::getline(script, line);) {
    const std::optional<runner::ScriptLine> parsed = runner::parse_line(line);
    // Lines that parse to nothing are skipped along with the directives.
    if (parsed && !parsed->directive) executor.execute(*parsed);
  }
  // Has to come before the printed text and the video memory are collected below.
  executor.finish();
  const auto words = host.pc().adapter().words();
  // The words are copied into the result because the adapter belongs to `host`, which ends with
  // this function.
  return {lines_of(printed.str()), {words.begin(), words.end()}};
}

// "name: outcome" for every captured line that reports an outcome.
std::vector<std::string> reported_outcomes(const std::string& captured) {
  std::vector<std::string> outcomes;
  for (const std::string& line : captured_lines(captured)) {
    // The mark is 7 characters long, hence the `mark + 7` below: `get_colour  # -> result=15`
    // becomes `get_colour: result=15`, the form the runner prints.
    const size_t mark = line.find("  # -> ");
    if (mark == std::string::npos) continue;
    outcomes.push_back(line.substr(0, line.find(' ')) + ": " + line.substr(mark + 7));
  }
  return outcomes;
}

TEST(CallCapture, EveryExampleReplaysToTheSameScreen) {
  std::vector<fs::path> examples;
  for (const fs::directory_entry& e : fs::directory_iterator(PLANAR16_EXAMPLES_DIR)) {
    if (e.path().extension() == ".calls") examples.push_back(e.path());
  }
  // Directory iteration has no specified order; sorting makes the examples run in the same order
  // everywhere.
  std::sort(examples.begin(), examples.end());
  // Without this, a wrong or empty directory would let the test pass having replayed nothing.
  ASSERT_FALSE(examples.empty());
  for (const fs::path& example : examples) {
    SCOPED_TRACE(example.filename().string());
    std::ifstream script(example);
    std::ostringstream captured;
    const ScriptRun original = run_calls(script, &captured);
    // A screen left blank would make the comparison say nothing.
    ASSERT_TRUE(std::any_of(original.planes.begin(), original.planes.end(), [](uint32_t w) { return w != 0; }));

    std::istringstream replay_script(captured.str());
    // The replay runs on a new host and sees only the captured text, so anything the capture left
    // out shows up as a difference below.
    const ScriptRun replay = run_calls(replay_script, nullptr);
    // Compared inside EXPECT_TRUE, so a mismatch reports the condition and not the contents of two
    // large vectors.
    EXPECT_TRUE(replay.planes == original.planes);
    EXPECT_EQ(replay.printed, original.printed);
    // Checks the comments in the capture themselves: the outcomes noted during the first run must
    // match, in order, what the runner printed for it.
    EXPECT_EQ(reported_outcomes(captured.str()), original.printed);
  }
}

// The digits (or hexadecimal ones) after `key` in `line` as N.
void mask_after(std::string& line, std::string_view key) {
  const size_t at = line.find(key);
  if (at == std::string::npos) return;
  const size_t from = at + key.size();
  const size_t to = line.find_first_not_of("0123456789ABCDEF", from);
  line = line.substr(0, from) + "N" + (to == std::string::npos ? std::string() : line.substr(to));
}

// What depends on where DOS placed things: the handshake's result and table segment,
// and the ScratchBuffer's segment wherever it is reported.
std::string placed_aside(const std::string& script) {
  std::string masked;
  for (std::string line : lines_of(script)) {
    mask_after(line, "table_segment=");
    mask_after(line, "scratch_segment=");
    if (line.starts_with("driver_entry") || line.starts_with("get_scratch_buffer")) mask_after(line, "result=");
    if (line.starts_with("read_band")) mask_after(line, " segment=");
    masked += line + '\n';
  }
  return masked;
}

// The capturing image under DOS records what the native capture does: its CAPTURE.BIN
// of examples/host_program.calls (made by PLAY.COM under DOSBox, dos/capture-test's
// way, so a change of the file's layout must make it again) reads as the native capture
// of the same calls, PLAY.COM's closing leave_graphics with them.
TEST(CallCapture, TheImagesCaptureUnderDosReadsAsTheNativeCapture) {
  std::ifstream file(fs::path(PLANAR16_EXAMPLES_DIR) / ".." / "tests" / "captures" / "host_program-capture.bin",
                     std::ios::binary);
  ASSERT_TRUE(file);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  std::ostringstream under_dos;
  runner::write_capture_script(bytes, under_dos);

  std::ifstream example(fs::path(PLANAR16_EXAMPLES_DIR) / "host_program.calls");
  std::stringstream calls;
  calls << example.rdbuf() << "leave_graphics\n";
  std::ostringstream native;
  run_calls(calls, &native);
  EXPECT_EQ(placed_aside(under_dos.str()), placed_aside(native.str()));
}

}  // namespace
}  // namespace planar16::host
