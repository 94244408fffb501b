#pragma once
// `planar16 run`: loads the driver into the emulated PC, makes the handshake and runs a
// call script, line by line, printing what the calls return.
//
// The handshake is made before the first call line, with --request, unless that line
// is `driver_entry N`; a script without calls gets it at its end. Directives are not
// calls: before the first call they see the driver loaded but not yet entered.
//
// Exit status: 0 when every line ran and every output was written; 2 for a bad command
// line (a script that cannot be read, an output path that cannot be written or that
// would overwrite the script or another output among them, found before anything
// runs) or a bad script line (`SCRIPT:LINE: message` on the error stream, nothing after that
// line runs; a `.png` line whose file cannot be written is one; so is a handshake the
// driver refused, or one that leaves less than --free-paragraphs); 1 for an internal
// fault; 3 when the run itself went well but an output failed at its end: the --png or
// --planes file (the disk full, a file-size limit) or standard output. In every case
// the --png and --planes files show the screen as it stood when the run stopped, and
// each is written whole or not at all. A failed output never hides the status of a
// bad line or a fault; its message is printed all the same.
#include <cstdint>
#include <exception>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "planar16/entry/image.hpp"
#include "planar16/pc/vga.hpp"
#include "planar16/runner/output_file.hpp"

namespace planar16::runner {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFault = 1;
inline constexpr int kExitBadInput = 2;
inline constexpr int kExitOutputFailed = 3;

struct RunOptions {
  std::string script_name = "-";            // as messages show it
  std::optional<std::string> script_path;  // the file it was read from: no output may replace it
  std::optional<std::string> png_path;
  std::optional<std::string> planes_path;
  uint16_t request = kRequestColourCount;
  std::optional<uint16_t> free_paragraphs;
  std::optional<std::string> image_path;  // an image of real x86 code, run on Unicorn
  bool quiet = false;            // no "wrote FILE" notes
  FileWriter* files = nullptr;  // where the files go; none: disk_files()
  // Called before each script line runs, with its number and the screen as it stands:
  // for a host that shows how far a long run has gone.
  std::function<void(int line, const pc::EmulatedAdapter& adapter)> before_line;
};

// What a script line that failed gives: the exit status and the message printed after
// `SCRIPT:LINE: `, for what the parser or executor threw (`thrown`, not null).
struct LineFailure {
  int status;
  std::string message;
};
LineFailure line_failure(std::exception_ptr thrown);

// Whether the --png and --planes files can be written (their folder exists and takes
// files; the path is no folder) and are neither the script, the image nor each other,
// however the paths spell them; each that fails is named on `err`. A run checks this before
// anything runs, so a bad path costs no work.
bool check_screen_files(const RunOptions& options, std::ostream& err);

// Runs the script `text` and returns the exit status. Call output goes to `out` (with
// the text the driver prints through DOS), messages and the notes of the files written
// to `err`. Before anything runs it checks the files as check_screen_files does, and
// that no `.png` line names the script, the --png or --planes file or the file of an
// earlier `.png` line (status 2, `SCRIPT:LINE:` and both paths named).
int run_script_text(std::string_view text, const RunOptions& options, std::ostream& out, std::ostream& err);

// The same for the whole of `script`; one that cannot be read runs nothing and writes
// nothing (status 2).
int run_script(std::istream& script, const RunOptions& options, std::ostream& out, std::ostream& err);

// Whether this build runs images of real code (`--image`): it needs Unicorn.
bool runs_images();

// A bad command line; the message says what is wrong.
struct CommandLineError {
  std::string message;
};

// The arguments after `run`: SCRIPT and the options; nothing when they ask for help.
// Throws CommandLineError.
std::optional<RunOptions> parse_run_options(std::span<const std::string_view> args);

// The whole command line without the program name: `run SCRIPT [options]`, `--help`,
// `run --help`. `in` is the script for SCRIPT `-`.
int run_command_line(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
                     std::ostream& err);

extern const std::string_view kUsage;

}  // namespace planar16::runner
