// The viewer's session: one call per step as `planar16 run` runs it, a bad line that
// stops it, and the mouse's cursor, which leaves the script's results as they are.
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "planar16/runner/png_image.hpp"
#include "planar16/runner/runner.hpp"
#include "planar16/runner/screen_files.hpp"
#include "planar16/viewer/session.hpp"

namespace planar16::viewer {
namespace {

namespace fs = std::filesystem;

// Blank and comment lines stay in the vector, so element i is script line i + 1, the numbering the
// steps and error messages are checked against. A final newline adds no empty last line.
std::vector<std::string> lines_of(const std::string& script) {
  std::vector<std::string> lines;
  std::istringstream in(script);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

runner::RunOptions options() {
  runner::RunOptions o;
  // The name is what error messages start with, as in "view.calls:3: ...".
  o.script_name = "view.calls";
  return o;
}

// What `planar16 run` prints and draws for the same script.
struct RunResult {
  int status;
  std::string out;
  // Read back from the PNG the run wrote; the tests compare it with screen_pixels() of the
  // session's adapter.
  std::vector<uint8_t> pixels;
};

// Runs the whole script in one go through the runner, as the reference for a stepped session.
RunResult run_of(const std::string& script) {
  // The process id in the name keeps test processes running at the same time from overwriting each
  // other's file.
  const fs::path png = fs::temp_directory_path() / ("planar16_viewer_test_" + std::to_string(::getpid()) + ".png");
  runner::RunOptions o = options();
  o.png_path = png.string();
  std::istringstream in(script);
  std::ostringstream out, err;
  const int status = runner::run_script(in, o, out, err);
  const runner::PngImage image = runner::read_png(png.string());
  fs::remove(png);
  return {status, out.str(), image.pixels};
}

constexpr std::string_view kDrawing =
    "# a comment before the first call\n"
    "enter_graphics 2\n"
    "\n"
    "set_clip 0 0 1023 767\n"
    "set_colour 4\n"
    "fill_rect 50 50 400 300   # a red block\n"
    "get_colour\n"
    "set_scale 2\n"
    "set_clip 0 0 2047 1535\n"
    "set_cursor_style 1 20\n"
    "line 0 0 2047 1535\n"
    ".state\n"
    "# a comment after the last line\n";

TEST(ViewSession, StepsOneCallOrDirectiveAtATimeAsRunRunsThem) {
  std::ostringstream out;
  Session session(lines_of(std::string(kDrawing)), options(), out);
  EXPECT_EQ(session.state(), SessionState::before_start);
  EXPECT_EQ(session.next_line(), 2);
  std::vector<int> lines;
  std::string printed;
  while (session.state() != SessionState::finished) {
    const StepResult r = session.step();
    lines.push_back(r.line);
    printed += r.printed;
    if (r.line == 7) {
      EXPECT_EQ(r.printed, "get_colour: result=4\n");
    }
    if (r.line == 6) {
      EXPECT_EQ(r.text, "fill_rect 50 50 400 300   # a red block");
    }
  }
  EXPECT_EQ(lines, (std::vector<int>{2, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  // The last step also passes the closing comment: next_line() is 14 for 13 lines.
  EXPECT_EQ(session.next_line(), session.line_count() + 1);
  EXPECT_EQ(session.status(), runner::kExitOk);
  EXPECT_EQ(session.step().line, 0);  // nothing after the end
  const RunResult run = run_of(std::string(kDrawing));
  EXPECT_EQ(printed, run.out);
  EXPECT_EQ(out.str(), run.out);
  EXPECT_EQ(runner::screen_pixels(session.adapter()), run.pixels);
}

TEST(ViewSession, BadLineStopsTheScriptWithItsLineAndNothingAfterItRuns) {
  std::ostringstream out;
  Session session(lines_of("enter_graphics 1\n\nfill_rect 1 2 3\nget_colour\n"), options(), out);
  session.step();
  const StepResult bad = session.step();
  EXPECT_EQ(bad.line, 3);
  EXPECT_EQ(session.state(), SessionState::stopped);
  EXPECT_EQ(session.status(), runner::kExitBadInput);
  EXPECT_EQ(session.message(), "view.calls:3: fill_rect takes 4 arguments (x1 y1 x2 y2), got 3");
  EXPECT_EQ(session.step().line, 0);
  EXPECT_EQ(out.str().find("get_colour"), std::string::npos);
}

TEST(ViewSession, ScriptWithoutCallsGetsTheHandshakeInItsOnlyStep) {
  std::ostringstream out;
  Session session(lines_of("# nothing but a comment\n"), options(), out);
  const StepResult r = session.step();
  EXPECT_EQ(r.line, 0);
  EXPECT_TRUE(r.printed.starts_with("driver_entry: result=1217 ")) << r.printed;
  EXPECT_EQ(session.state(), SessionState::finished);
}

// Each axis is (device - origin) * scale + clip minimum, kept to 16 signed bits. With clip_xmin
// -50, origin 10 and scale 3, device 13 gives 3 * 3 - 50 = -41. In the last case 32000 + 4000 =
// 36000, which wraps to 36000 - 65536 = -29536.
TEST(ViewSession, LogicalPointUndoesTheMappingOfClipWindowOriginAndScale) {
  struct Case {
    int16_t clip_xmin, clip_ymin, origin_x, origin_y;
    uint16_t scale;
    DevicePoint device;
    LogicalPoint logical;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 1, {300, 200}, {300, 200}},
      {100, 200, 0, 0, 1, {0, 0}, {100, 200}},       // the window's corner lands at the origin
      {100, 100, 40, 30, 1, {40, 30}, {100, 100}},
      {0, 0, 0, 0, 2, {250, 200}, {500, 400}},
      {-50, 0, 10, 20, 3, {13, 20}, {-41, 0}},
      {0, 0, 100, 0, 1, {50, 0}, {-50, 0}},          // left of the origin: negative offsets
      {32000, 0, 0, 0, 4, {1000, 0}, {-29536, 0}},   // 32000 + 4000 wraps
  };
  for (const Case& c : cases) {
    DrawingState s;
    s.clip_xmin = c.clip_xmin;
    s.clip_ymin = c.clip_ymin;
    s.origin_x = c.origin_x;
    s.origin_y = c.origin_y;
    s.scale = c.scale;
    const LogicalPoint p = logical_point(s, c.device);
    EXPECT_EQ(p.x, c.logical.x) << c.device.x << " at scale " << c.scale;
    EXPECT_EQ(p.y, c.logical.y) << c.device.y << " at scale " << c.scale;
  }
}

// With the mouse over the screen the viewer shows the cursor between calls; once the
// mouse has left, the screen and everything printed are those of `planar16 run`.
TEST(ViewSession, MouseCursorComesWithGraphicsModeAndLeavesTheScriptsResultsAlone) {
  // The extra first line gives a step that ends before graphics mode is entered; the drawing's
  // lines all move down by one.
  const std::string script = ".state\n" + std::string(kDrawing);
  std::ostringstream out;
  Session session(lines_of(script), options(), out);
  session.move_pointer(DevicePoint{120, 90});
  EXPECT_FALSE(session.cursor().has_value());  // before the handshake
  session.step();                               // .state
  EXPECT_FALSE(session.cursor().has_value());
  session.step();  // enter_graphics
  // No new move_pointer was needed: the position given before the first step was kept until
  // graphics mode began.
  ASSERT_TRUE(session.cursor().has_value());
  EXPECT_EQ(session.cursor()->x, 120);
  // All four points lie inside the red block, and the pointer is at (399, 299) when fill_rect
  // runs, so any trace of the cursor left behind would show in the final pixel comparison.
  const DevicePoint path[] = {{60, 60}, {200, 150}, {399, 299}, {250, 200}};
  size_t next = 0;
  while (session.state() != SessionState::finished) {
    session.move_pointer(path[next++ % std::size(path)]);
    session.step();
  }
  session.move_pointer(DevicePoint{250, 200});
  ASSERT_TRUE(session.cursor().has_value());
  EXPECT_EQ(session.cursor()->x, 500);  // at scale divisor 2
  EXPECT_EQ(session.cursor()->y, 400);
  // An empty position means the mouse has left. This has to come before the pixel comparison,
  // since the run it is compared with has no cursor.
  session.move_pointer(std::nullopt);
  EXPECT_FALSE(session.cursor().has_value());
  const RunResult run = run_of(script);
  EXPECT_EQ(out.str(), run.out);
  EXPECT_EQ(runner::screen_pixels(session.adapter()), run.pixels);
}

// The page keeps the files of `.png` lines and of save() itself: they go through the
// options' FileWriter, not to the disk.
TEST(ViewSession, FilesGoThroughTheOptionsWriter) {
  struct Kept final : runner::FileWriter {
    // Accepts every path, so no file name can stop the script here.
    void check(std::string_view, const std::string&) override {}
    // Copies the bytes, so the test can compare them after the call has ended.
    void write(std::string_view kind, const std::string& path, std::span<const uint8_t> bytes) override {
      files.push_back({std::string(kind), path, {bytes.begin(), bytes.end()}});
    }
    struct File {
      std::string kind, path;
      std::vector<uint8_t> bytes;
    };
    std::vector<File> files;
  } kept;
  runner::RunOptions o = options();
  // Only a pointer is stored, so the writer has to outlive the session; kept is declared first and
  // therefore destroyed last.
  o.files = &kept;
  o.png_path = "saved.png";
  std::ostringstream out;
  Session session(lines_of("enter_graphics 1\nset_clip 0 0 1023 767\nfill_rect 5 5 50 50\n.png line.png\n"), o, out);
  while (session.state() != SessionState::finished) session.step();
  session.save();
  // An assertion that ends the test, because the lines below index both entries.
  ASSERT_EQ(kept.files.size(), 2u);
  EXPECT_EQ(kept.files[0].kind, "PNG");
  EXPECT_EQ(kept.files[0].path, "line.png");
  EXPECT_EQ(kept.files[1].path, "saved.png");
  // Nothing is drawn after the .png line, so the final screen still encodes to the same bytes as
  // line.png, and saved.png must match too.
  EXPECT_EQ(kept.files[0].bytes, runner::png_file(session.adapter()));
  EXPECT_EQ(kept.files[1].bytes, kept.files[0].bytes);
  EXPECT_FALSE(fs::exists("line.png"));
}

}  // namespace
}  // namespace planar16::viewer
