#pragma once
// `planar16 view SCRIPT`: runs a call script in a window that shows the emulated screen
// (1024 x 768, scaled to fit the window), one call per key press or all in a run.
//
//   planar16 view SCRIPT [--run] [--png FILE] [--planes FILE] [--request N] [--free-paragraphs N]
//
// It starts in step mode before the script's first call, or running with --run.
// Keys: space (or n, or the right arrow) runs the next call, or pauses a run; r runs
// the rest one call per frame, or pauses; e runs the rest at once; s saves the screen
// to the --png file (default: the script's name with .png, in the current folder) and
// to the --planes file when one is given; q or Escape quits. The title shows the line
// that ran last and what it printed; everything printed also goes to standard output,
// as `planar16 run` prints it. The mouse over the screen moves the driver's cursor
// (see viewer/session.hpp); the title then shows the logical point under it.
//
// Exit status: as `planar16 run` gives for the lines that ran (2 once a bad line
// stopped the script, 1 for a fault), whenever the window is closed; 2 also for a bad
// command line.
#include <istream>
#include <ostream>
#include <span>
#include <string_view>

namespace planar16::viewer {

extern const std::string_view kViewUsage;

// The arguments after `view`. `in` is the script for SCRIPT `-`.
int view_command_line(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
                      std::ostream& err);

}  // namespace planar16::viewer
