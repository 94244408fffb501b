/*
 * Runs a script line by line for a viewer and draws the viewer's cursor over the screen between
 * steps. A step removes the cursor, runs one line, passes over the quiet lines after it, finishes
 * the script once none is left and then shows the cursor again. What DOS and the executor print
 * gathers in printed_, which a step empties into out_ and its result. Failures of a line, of the
 * finish or of the cursor all end in stop, after which step returns an empty result.
 */
#include "planar16/viewer/session.hpp"

#include <utility>

#include "planar16/runner/screen_files.hpp"
#include "planar16/runner/script.hpp"

namespace planar16::viewer {
namespace {

constexpr std::string_view kPlaceCursor = "place_cursor";

runner::Token integer_token(int16_t value) {
  runner::Token t;
  t.kind = runner::TokenKind::integer;
  t.integer = value;
  t.spelling = std::to_string(value);
  return t;
}

// A call, a directive, or a bad line (which stops the script): a line a step runs.
bool runs_something(const std::string& text) {
  try {
    return runner::parse_line(text).has_value();
  } catch (const runner::ScriptError&) {
    // Counting it as a line that runs makes step reach it, so that run_line reports the error with
    // its line number.
    return true;
  }
}

// A file with CR LF line ends, split at LF, leaves the CR behind.
std::string without_line_end(std::string text) {
  if (text.ends_with('\r')) text.pop_back();
  return text;
}

}  // namespace

LogicalPoint logical_point(const DrawingState& state, DevicePoint p) {
  const auto unmap = [&](int16_t device, int16_t origin, int16_t clip_min) {
    // Arithmetic modulo 65536 keeps points before the origin right: device 90 with origin 100 and
    // scale 4 gives 65526 * 4, which is -40 in 16 bits, and clip_min is then added.
    const auto offset = static_cast<uint16_t>(static_cast<uint16_t>(device) - static_cast<uint16_t>(origin));
    return static_cast<int16_t>(static_cast<uint16_t>(clip_min) + static_cast<uint16_t>(offset * state.scale));
  };
  return {unmap(p.x, state.origin_x, state.clip_xmin), unmap(p.y, state.origin_y, state.clip_ymin)};
}

Session::Session(std::vector<std::string> lines, const runner::RunOptions& options, std::ostream& out)
    : lines_(std::move(lines)), options_(options), out_(out) {
  try {
    host_ = std::make_unique<host::Host>(host::HostOptions{.free_paragraphs = options.free_paragraphs});
  } catch (const host::HostError& e) {
    if (!options.free_paragraphs) throw;
    // Names the option, as the host's own message need not tell the user which setting to change.
    // Without the option the error passes unchanged.
    throw host::HostError("--free-paragraphs " + std::to_string(*options.free_paragraphs) + ": " + e.what());
  }
  // The callback holds `this`, so the session must not move while the host lives.
  host_->pc().dos().set_output([this](std::string_view text) { printed_ << text; });
  executor_ = std::make_unique<runner::Executor>(*host_, options.request, printed_, files());
  // Leaves next_ at the first line that runs something, or past the end.
  skip_quiet_lines();
}

StepResult Session::step() {
  StepResult result;
  if (state_ == SessionState::finished || state_ == SessionState::stopped) return result;
  state_ = SessionState::started;
  hide_cursor();
  if (next_ <= line_count()) {
    result.line = next_;
    result.text = without_line_end(lines_[next_ - 1]);
    ++next_;
    run_line(result.text, result.line);
    skip_quiet_lines();
  }
  // Finishing belongs to the step of the last line, and a script of quiet lines alone finishes at
  // its first step. The state test keeps a script that has just failed from being finished as
  // well.
  if (next_ > line_count() && state_ == SessionState::started) finish();
  // Taken after finish, so that its output counts towards this step.
  result.printed = take_printed();
  screen_changed_ = true;
  show_cursor();
  return result;
}

void Session::skip_quiet_lines() {
  while (next_ <= line_count() && !runs_something(lines_[next_ - 1])) ++next_;
}

void Session::run_line(const std::string& text, int number) {
  try {
    if (const std::optional<runner::ScriptLine> parsed = runner::parse_line(text)) {
      executor_->execute(*parsed);
    }
  } catch (...) {
    const runner::LineFailure failure = runner::line_failure(std::current_exception());
    stop(failure.status, options_.script_name + ":" + std::to_string(number) + ": " + failure.message);
  }
}

void Session::finish() {
  try {
    executor_->finish();
    state_ = SessionState::finished;
  } catch (...) {
    const runner::LineFailure failure = runner::line_failure(std::current_exception());
    stop(failure.status, options_.script_name + ": " + failure.message);
  }
}

void Session::stop(int status, const std::string& message) {
  state_ = SessionState::stopped;
  status_ = status;
  message_ = message;
}

std::string Session::take_printed() {
  std::string text = printed_.str();
  // Emptied at once, or the next step would print this text again.
  printed_.str({});
  out_ << text;
  out_.flush();
  return text;
}

bool Session::cursor_allowed() const {
  return state_ != SessionState::stopped && executor_->handshake_made() && host_->graphics_state().graphics_active != 0;
}

void Session::move_pointer(std::optional<DevicePoint> p) {
  pointer_ = p;
  if (pointer_) {
    show_cursor();
  } else {
    hide_cursor();
  }
}

void Session::hide_cursor() {
  // With no cursor drawn nothing is sent, so place_cursor does not run before the script has made
  // its handshake.
  if (!cursor_) return;
  cursor_.reset();
  place_cursor(0, 0, 0);
}

// place_cursor hides the old cursor itself before it draws the new one.
void Session::show_cursor() {
  if (!pointer_ || !cursor_allowed()) return;
  const LogicalPoint at = logical_point(host_->drawing_state(), *pointer_);
  place_cursor(1, at.x, at.y);
  cursor_ = at;
}

// Builds the script line by hand and gives it to the script's own executor. A failure stops the
// session as a failing script line would.
void Session::place_cursor(int16_t show, int16_t x, int16_t y) {
  runner::ScriptLine line;
  line.command = kPlaceCursor;
  line.arguments = {integer_token(show), integer_token(x), integer_token(y)};
  try {
    executor_->execute(line);
  } catch (...) {
    const runner::LineFailure failure = runner::line_failure(std::current_exception());
    stop(failure.status, "the viewer's own place_cursor: " + failure.message);
  }
  screen_changed_ = true;
}

std::vector<Session::SavedFile> Session::save() const {
  std::vector<SavedFile> written;
  if (options_.png_path) {
    runner::write_png(adapter(), *options_.png_path, files());
    // Listed only once the write has returned; if one throws, the files after it are not written.
    written.push_back({"PNG", *options_.png_path});
  }
  if (options_.planes_path) {
    runner::write_planes(adapter(), *options_.planes_path, files());
    written.push_back({"planes file", *options_.planes_path});
  }
  return written;
}

runner::FileWriter& Session::files() const {
  return options_.files != nullptr ? *options_.files : runner::disk_files();
}

// Reading clears the flag, so each change is reported once.
bool Session::take_screen_changed() { return std::exchange(screen_changed_, false); }

}  // namespace planar16::viewer
