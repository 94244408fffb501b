#pragma once
// The SDL window of `planar16 view`: shows the session's screen and turns key presses
// and mouse moves into steps, runs, saves and cursor moves (see view_command.hpp).
#include <ostream>
#include <string>

#include "planar16/viewer/session.hpp"

namespace planar16::viewer {

struct WindowOptions {
  std::string script_name;  // as the title shows it
  bool start_running = false;
};

// Runs until the window is closed; returns the session's exit status. Messages (the
// line that stopped the script, files saved) go to `err`.
int show_window(Session& session, const WindowOptions& options, std::ostream& err);

}  // namespace planar16::viewer
