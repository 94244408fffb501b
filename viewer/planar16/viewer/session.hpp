#pragma once
// What `planar16 view` does with a script, without the window: the runner's parser and
// executor run it one call at a time, and the mouse drives the driver's cursor.
//
// Stepping: `step` runs the script's next line that holds a call or a directive
// (comments and blank lines are passed over), as `planar16 run` would run it; what the
// line prints goes to the session's output stream as well as into the step's result.
// The step that runs the last such line also ends the script: the handshake is made
// then if no call has made it. The first bad line stops the session with
// `SCRIPT:LINE: message`.
//
// The cursor: while the mouse is over the screen, the viewer acts as a host's mouse
// handler. After each step and each mouse move it calls `place_cursor 1 x y` at the
// logical point under the mouse, and before each step it hides the cursor again
// (`place_cursor 0 0 0`), so no drawing of the script runs over it: the cursor is the
// arrow or the crosshair, as the script last chose with `set_cursor_style`. It only
// does so after the handshake and while graphics mode is on; with the mouse away from
// the window the viewer makes no call of its own, and the screen is the one that
// `planar16 run` draws.
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "planar16/host/host.hpp"
#include "planar16/runner/executor.hpp"
#include "planar16/runner/runner.hpp"

namespace planar16::viewer {

// A device pixel of the 1024 x 768 screen.
struct DevicePoint {
  int16_t x = 0;
  int16_t y = 0;
};

// The logical point that the drawing state maps onto device pixel `p`: the inverse of
// the mapping, x = clip_xmin + (X - origin_x) x scale (and so for y), in 16-bit words.
struct LogicalPoint {
  int16_t x = 0;
  int16_t y = 0;
};
LogicalPoint logical_point(const DrawingState& state, DevicePoint p);

// before_start: no line has run yet; started: some have, and more may run.
enum class SessionState { before_start, started, finished, stopped };

struct StepResult {
  int line = 0;         // the line that ran, from 1; 0 when no line ran
  std::string text;     // that line as written
  std::string printed;  // what it printed (runner lines and the driver's own text)
};

class Session {
 public:
  // Throws std::runtime_error with the runner's message when the emulated PC cannot
  // be set up as the options ask (too much --free-paragraphs).
  Session(std::vector<std::string> lines, const runner::RunOptions& options, std::ostream& out);

  // Runs the next call or directive line. Nothing once finished or stopped.
  StepResult step();
  SessionState state() const { return state_; }
  // The exit status `planar16 run` would give for the lines run so far.
  int status() const { return status_; }
  // Why the session stopped: `SCRIPT:LINE: message`, as `planar16 run` reports it.
  const std::string& message() const { return message_; }
  int line_count() const { return static_cast<int>(lines_.size()); }
  // The next line `step` will run, from 1, past comments and blank lines
  // (line_count() + 1 at the end).
  int next_line() const { return next_; }

  // The mouse is at `p`, or has left the screen (nothing).
  void move_pointer(std::optional<DevicePoint> p);
  // The logical point under the mouse, while the viewer shows the cursor there.
  std::optional<LogicalPoint> cursor() const { return cursor_; }

  // Writes the screen files of the options (--png, --planes) as the screen stands,
  // through the options' FileWriter (the disk when they name none),
  // with the cursor where one is shown, and says which. Throws runner::OutputFileError.
  struct SavedFile {
    std::string_view kind;  // "PNG", "planes file"
    std::string path;
  };
  std::vector<SavedFile> save() const;

  const pc::EmulatedAdapter& adapter() const { return host_->pc().adapter(); }
  // True once per change of the screen.
  bool take_screen_changed();

 private:
  void run_line(const std::string& text, int number);
  void skip_quiet_lines();
  void stop(int status, const std::string& message);
  void finish();
  bool cursor_allowed() const;
  void hide_cursor();
  void show_cursor();
  void place_cursor(int16_t show, int16_t x, int16_t y);
  std::string take_printed();
  runner::FileWriter& files() const;

  std::vector<std::string> lines_;
  runner::RunOptions options_;
  std::ostream& out_;
  std::ostringstream printed_;
  std::unique_ptr<host::Host> host_;
  std::unique_ptr<runner::Executor> executor_;
  SessionState state_ = SessionState::before_start;
  int status_ = runner::kExitOk;
  std::string message_;
  int next_ = 1;
  std::optional<DevicePoint> pointer_;
  std::optional<LogicalPoint> cursor_;
  bool screen_changed_ = true;
};

}  // namespace planar16::viewer
