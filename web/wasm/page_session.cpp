// What the page's worker calls: a script run whole by the runner itself, as `planar16
// run SCRIPT --planes` runs it, or a session of the viewer's, stepped one call at a
// time; the screen as RGBA pixels in the runner's palette for a canvas, while a long run
// goes on and at its end; the files the script's `.png` lines wrote; and the screen of a
// planes file.
#include <emscripten.h>
#include <emscripten/bind.h>

#include <sstream>
#include <string>
#include <vector>

#include "planar16/runner/capture_file.hpp"
#include "planar16/runner/runner.hpp"
#include "planar16/runner/screen_files.hpp"
#include "planar16/runner/script.hpp"
#include "planar16/viewer/session.hpp"

namespace planar16::web {
namespace {

using emscripten::val;

// Every path can be offered; the page lets the user save the bytes under the name.
class PageFiles final : public runner::FileWriter {
 public:
  struct File {
    std::string kind;
    std::string path;
    std::vector<uint8_t> bytes;
  };
  void check(std::string_view, const std::string&) override {}
  void write(std::string_view kind, const std::string& path, std::span<const uint8_t> bytes) override {
    files.push_back({std::string(kind), path, {bytes.begin(), bytes.end()}});
  }
  std::vector<File> files;
};

// As `planar16 run` reads them: a last line without its line end is a line, and CR or
// CR LF ends a line as LF does.
std::vector<std::string> script_lines(const std::string& script) {
  std::vector<std::string> lines;
  runner::ScriptLines split(script);
  for (std::string_view line; split.next(line);) lines.emplace_back(line);
  return lines;
}

runner::RunOptions page_options(const std::string& name, runner::FileWriter& files) {
  runner::RunOptions options;
  options.script_name = name;
  options.files = &files;
  return options;
}

// Pixel values (0 to 15) as RGBA in the runner's palette, in `rgba`; a view of it for JS,
// valid until the next call into the module.
val rgba_view(const std::vector<uint8_t>& pixels, std::vector<uint8_t>& rgba) {
  rgba.resize(pixels.size() * 4);
  for (size_t i = 0; i < pixels.size(); ++i) {
    const runner::Rgb& c = runner::DefaultPalette[pixels[i] & 0x0F];
    rgba[i * 4 + 0] = c.red;
    rgba[i * 4 + 1] = c.green;
    rgba[i * 4 + 2] = c.blue;
    rgba[i * 4 + 3] = 0xFF;
  }
  return val(emscripten::typed_memory_view(rgba.size(), rgba.data()));
}

// Calls `progress(line, lines, rgba)` (the line about to run, the script's lines, the
// screen as rgba_view gives it) about five times a second while a long run goes on, so
// that the page shows how far it has got.
class Progress {
 public:
  Progress(val callback, int line_count)
      : callback_(std::move(callback)), line_count_(line_count), last_(emscripten_get_now()) {}
  void at(int line, const pc::EmulatedAdapter& adapter) {
    if (callback_.isUndefined() || ++lines_ % kLinesPerLook != 0) return;
    const double now = emscripten_get_now();
    if (now - last_ < kIntervalMs) return;
    last_ = now;
    callback_(line, line_count_, rgba_view(runner::screen_pixels(adapter), rgba_));
  }

 private:
  // Reading the clock is a call out to JavaScript: one look every few lines is enough.
  static constexpr int kLinesPerLook = 64;
  static constexpr double kIntervalMs = 200;
  val callback_;
  int line_count_;
  double last_;
  int lines_ = 0;
  std::vector<uint8_t> rgba_;
};

int count_lines(const std::string& script) {
  runner::ScriptLines split(script);
  int count = 0;
  for (std::string_view line; split.next(line);) ++count;
  return count;
}

// {kind, path, bytes} of each file, in the order written (the bytes copied out).
val file_list(const std::vector<PageFiles::File>& files) {
  val list = val::array();
  for (const PageFiles::File& f : files) {
    val file = val::object();
    file.set("kind", f.kind);
    file.set("path", f.path);
    file.set("bytes", val(emscripten::typed_memory_view(f.bytes.size(), f.bytes.data())).call<val>("slice"));
    list.call<void>("push", file);
  }
  return list;
}

// The whole script through runner::run_script: what it printed on standard output and
// on the error stream (`SCRIPT:LINE: message`), its exit status, and the screen as it
// stood at the end, from the planes file the run writes.
class PageRun {
 public:
  // `progress`: a function (line, rgba) or undefined.
  PageRun(const std::string& script, const std::string& name, val progress) : line_count_(count_lines(script)) {
    runner::RunOptions options = page_options(name, files_);
    options.planes_path = std::string(kPlanesName);
    options.quiet = true;
    Progress shown(std::move(progress), line_count_);
    options.before_line = [&shown](int line, const pc::EmulatedAdapter& adapter) { shown.at(line, adapter); };
    std::istringstream in(script);
    status_ = runner::run_script(in, options, printed_, messages_);
  }
  int status() const { return status_; }
  // As `planar16 run` counts them.
  int line_count() const { return line_count_; }
  std::string printed() const { return printed_.str(); }
  std::string messages() const { return messages_.str(); }
  val screen_rgba() {
    for (const PageFiles::File& f : files_.files) {
      if (f.path == kPlanesName && f.kind == runner::kPlanesKind) {
        return rgba_view(runner::screen_from_planes(f.bytes), rgba_);
      }
    }
    // No planes file (the run ended before its outputs): a black screen.
    return rgba_view(std::vector<uint8_t>(size_t{runner::kScreenWidth} * runner::kScreenHeight), rgba_);
  }
  // The `.png` lines' files.
  val files() const {
    std::vector<PageFiles::File> written = files_.files;
    std::erase_if(written, [](const PageFiles::File& f) { return f.path == kPlanesName; });
    return file_list(written);
  }

 private:
  // A path no `.png` line can name: it holds a NUL.
  static constexpr std::string_view kPlanesName{"\0planes", 7};
  PageFiles files_;
  std::ostringstream printed_;
  std::ostringstream messages_;
  int line_count_;
  int status_ = 0;
  std::vector<uint8_t> rgba_;
};

constexpr const char* state_name(viewer::SessionState state) {
  switch (state) {
    case viewer::SessionState::before_start: return "before_start";
    case viewer::SessionState::started: return "started";
    case viewer::SessionState::finished: return "finished";
    case viewer::SessionState::stopped: return "stopped";
  }
  return "";
}

class PageSession {
 public:
  PageSession(const std::string& script, const std::string& name)
      : session_(script_lines(script), page_options(name, files_), printed_) {}

  // {line, text, printed} of the line that ran (line 0: none did).
  val step() {
    const viewer::StepResult result = session_.step();
    val out = val::object();
    out.set("line", result.line);
    out.set("text", result.text);
    out.set("printed", result.printed);
    return out;
  }

  // Runs every line left and returns the last that ran (0: none); what they printed is
  // in take_printed(). `progress` as for a Run.
  int run_to_end(val progress) {
    Progress shown(std::move(progress), line_count());
    int last = 0;
    while (running()) {
      const int line = session_.step().line;
      if (line > 0) last = line;
      shown.at(last, session_.adapter());
    }
    return last;
  }

  bool running() const {
    const viewer::SessionState state = session_.state();
    return state == viewer::SessionState::before_start || state == viewer::SessionState::started;
  }
  std::string state() const { return state_name(session_.state()); }
  int status() const { return session_.status(); }
  std::string message() const { return session_.message(); }
  int next_line() const { return session_.next_line(); }
  int line_count() const { return session_.line_count(); }

  // Everything printed since the last call.
  std::string take_printed() {
    std::string text = printed_.str();
    printed_.str({});
    return text;
  }

  // The mouse over device pixel (x, y), or off the screen: the driver's cursor follows
  // it as in the viewer, once the script has entered graphics mode.
  void move_pointer(int x, int y) {
    session_.move_pointer(viewer::DevicePoint{static_cast<int16_t>(x), static_cast<int16_t>(y)});
  }
  void leave_pointer() { session_.move_pointer(std::nullopt); }

  // kScreenWidth x kScreenHeight RGBA pixels, valid until the next call into the module.
  val screen_rgba() { return rgba_view(runner::screen_pixels(session_.adapter()), rgba_); }

  // The files of the `.png` lines, in order.
  val files() const { return file_list(files_.files); }

 private:
  PageFiles files_;
  std::ostringstream printed_;
  viewer::Session session_;
  std::vector<uint8_t> rgba_;
};

// The screen of a planes file as RGBA pixels, copied out; null for a file of another size.
val planes_rgba(const std::string& planes) {
  if (planes.size() != runner::kPlanesFileBytes) return val::null();
  std::vector<uint8_t> rgba;
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(planes.data()), planes.size());
  return rgba_view(runner::screen_from_planes(bytes), rgba).call<val>("slice");
}

// A capture of the capturing image planar16c.drv (CAPTURE.BIN) as the call script
// `planar16 capture` makes of it: {script}, or {error} for a file that is not one.
val capture_script(const std::string& capture) {
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(capture.data()), capture.size());
  val result = val::object();
  std::ostringstream script;
  try {
    runner::write_capture_script(bytes, script);
    result.set("script", script.str());
  } catch (const runner::CaptureFileError& e) {
    result.set("error", std::string(e.what()));
  }
  return result;
}

}  // namespace

EMSCRIPTEN_BINDINGS(planar16_page) {
  emscripten::class_<PageRun>("Run")
      .constructor<const std::string&, const std::string&, val>()
      .function("status", &PageRun::status)
      .function("lineCount", &PageRun::line_count)
      .function("printed", &PageRun::printed)
      .function("messages", &PageRun::messages)
      .function("screenRgba", &PageRun::screen_rgba)
      .function("files", &PageRun::files);
  emscripten::class_<PageSession>("Session")
      .constructor<const std::string&, const std::string&>()
      .function("step", &PageSession::step)
      .function("runToEnd", &PageSession::run_to_end)
      .function("running", &PageSession::running)
      .function("state", &PageSession::state)
      .function("status", &PageSession::status)
      .function("message", &PageSession::message)
      .function("nextLine", &PageSession::next_line)
      .function("lineCount", &PageSession::line_count)
      .function("takePrinted", &PageSession::take_printed)
      .function("movePointer", &PageSession::move_pointer)
      .function("leavePointer", &PageSession::leave_pointer)
      .function("screenRgba", &PageSession::screen_rgba)
      .function("files", &PageSession::files);
  emscripten::function("planesRgba", &planes_rgba);
  emscripten::function("captureScript", &capture_script);
  emscripten::constant("planesFileBytes", static_cast<int>(runner::kPlanesFileBytes));
  emscripten::constant("screenWidth", runner::kScreenWidth);
  emscripten::constant("screenHeight", runner::kScreenHeight);
}

}  // namespace planar16::web
