/*
 * Takes the arguments after `view` through to an open window. The --run flag is picked out here
 * and the rest goes to the runner's own option parser; then the output paths are checked, the
 * whole script is read and split into lines, and a Session made from them is handed to
 * show_window. Each stage returns early with a status on bad input, so the window opens only after
 * the command line, the paths and the script have been accepted.
 */
#include "planar16/viewer/view_command.hpp"

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "planar16/runner/output_file.hpp"
#include "planar16/runner/runner.hpp"
#include "planar16/runner/script.hpp"
#include "planar16/viewer/session.hpp"
#include "planar16/viewer/window.hpp"

namespace planar16::viewer {

const std::string_view kViewUsage =
    R"(usage: planar16 view SCRIPT [--run] [--png FILE] [--planes FILE] [--request N] [--free-paragraphs N]

Runs SCRIPT (a file, or - for standard input) as 'planar16 run' does, in a window that
shows the screen while it runs. It starts before the first call, or running with --run.

keys:
  space, n, right       run the next call (or pause a run)
  r                     run the rest, one call per frame (or pause)
  e                     run the rest at once
  s                     save the screen to the --png file (default: the script's name
                        with .png, in the current folder) and to the --planes file
  q, Escape             quit

The title shows the line that ran last and what it printed; standard output gets all
of it. Over the screen the mouse moves the driver's cursor (arrow or crosshair, as the
script chose with set_cursor_style) once graphics mode is on; the title shows the
logical point under it. A --png or --planes path that cannot take its file (no such
folder, no permission) stops it before the window opens, with status 2; so does
having no display to show the window on (DISPLAY or WAYLAND_DISPLAY unset, or the
driver SDL_VIDEODRIVER names cannot start).
)";

namespace {

constexpr std::string_view kRunOption = "--run";

// The script's lines as planar16 run reads them.
std::vector<std::string> split_lines(std::string_view text) {
  // `split` hands out views, so each line is copied into a string of its own: the callers pass
  // temporary text that does not outlive their statement.
  std::vector<std::string> lines;
  runner::ScriptLines split(text);
  for (std::string_view line; split.next(line);) lines.emplace_back(line);
  return lines;
}

// showcase.calls -> showcase.png, in the current folder.
std::string default_png(const std::string& script_name) {
  // Standard input has no file name to take a stem from. Otherwise the folder and only the last
  // extension go: `demo/a.b.calls` gives `a.b.png`.
  if (script_name == "-") return "screen.png";
  return std::filesystem::path(script_name).stem().string() + ".png";
}

}  // namespace

int view_command_line(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
                      std::ostream& err) {
  if (args.empty()) {
    err << kViewUsage;
    return runner::kExitBadInput;
  }
  std::vector<std::string_view> run_args;
  bool start_running = false;
  for (std::string_view arg : args) {
    // Taken out wherever it stands; the other arguments keep their order for the runner's parser.
    if (arg == kRunOption) {
      start_running = true;
    } else {
      run_args.push_back(arg);
    }
  }
  std::optional<runner::RunOptions> options;
  try {
    options = runner::parse_run_options(run_args);
  } catch (const runner::CommandLineError& e) {
    err << "planar16: " << e.message << "\nrun 'planar16 view --help' for usage\n";
    return runner::kExitBadInput;
  }
  // No options and no error means help was asked for, so the usage goes to `out` with a success
  // status, unlike the empty command line above.
  if (!options) {
    out << kViewUsage;
    return runner::kExitOk;
  }
  // Set before the check below, so that the default name is checked too and `s` has a PNG path to
  // write.
  if (!options->png_path) options->png_path = default_png(options->script_name);
  // The files are saved only when asked, but a path that cannot take them is said now,
  // before the work of a session is lost to it.
  if (!runner::check_screen_files(*options, err)) return runner::kExitBadInput;
  std::vector<std::string> lines;
  if (!options->script_path) {
    lines = split_lines(std::string(std::istreambuf_iterator<char>(in), {}));
  } else {
    try {
      lines = split_lines(runner::read_script_file(*options->script_path));
    } catch (const runner::ScriptFileError& e) {
      err << "planar16: " << e.what() << '\n';
      return runner::kExitBadInput;
    }
  }
  try {
    Session session(std::move(lines), *options, out);
    return show_window(session, {options->script_name, start_running}, err);
  } catch (const host::HostError& e) {
    // With --free-paragraphs given, a host failure is put down to that number and counts as bad
    // input; without it, as a fault.
    err << "planar16: " << e.what() << '\n';
    return options->free_paragraphs ? runner::kExitBadInput : runner::kExitFault;
  }
}

}  // namespace planar16::viewer
