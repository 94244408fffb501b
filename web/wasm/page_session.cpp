// What the page calls: a script's session, stepped one call at a time or run to its
// end exactly as `planar16 run` and the viewer run it, the screen as RGBA pixels in the
// runner's palette for a canvas, and the files its `.png` lines wrote.
#include <emscripten/bind.h>

#include <sstream>
#include <string>
#include <vector>

#include "planar16/runner/screen_files.hpp"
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

// As `planar16 run` reads them: a last line without its line end is a line.
std::vector<std::string> script_lines(const std::string& script) {
  std::vector<std::string> lines;
  std::istringstream in(script);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

runner::RunOptions page_options(const std::string& name, runner::FileWriter& files) {
  runner::RunOptions options;
  options.script_name = name;
  options.files = &files;
  return options;
}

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

  // Runs every line left; what they printed is in take_printed().
  void run_to_end() {
    while (running()) session_.step();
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

  // kScreenWidth x kScreenHeight RGBA pixels, valid until the next call into the module.
  val screen_rgba() {
    const std::vector<uint8_t> pixels = runner::screen_pixels(session_.adapter());
    rgba_.resize(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
      const runner::Rgb& c = runner::kDefaultPalette[pixels[i] & 0x0F];
      rgba_[i * 4 + 0] = c.red;
      rgba_[i * 4 + 1] = c.green;
      rgba_[i * 4 + 2] = c.blue;
      rgba_[i * 4 + 3] = 0xFF;
    }
    return val(emscripten::typed_memory_view(rgba_.size(), rgba_.data()));
  }

  // The files of the `.png` lines, in order: {kind, path, bytes} (bytes copied out).
  val files() const {
    val list = val::array();
    for (const PageFiles::File& f : files_.files) {
      val file = val::object();
      file.set("kind", f.kind);
      file.set("path", f.path);
      file.set("bytes", val(emscripten::typed_memory_view(f.bytes.size(), f.bytes.data())).call<val>("slice"));
      list.call<void>("push", file);
    }
    return list;
  }

 private:
  PageFiles files_;
  std::ostringstream printed_;
  viewer::Session session_;
  std::vector<uint8_t> rgba_;
};

}  // namespace

EMSCRIPTEN_BINDINGS(planar16_page) {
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
      .function("screenRgba", &PageSession::screen_rgba)
      .function("files", &PageSession::files);
  emscripten::constant("screenWidth", runner::kScreenWidth);
  emscripten::constant("screenHeight", runner::kScreenHeight);
}

}  // namespace planar16::web
