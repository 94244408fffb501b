#pragma once
// `planar16 run`: loads the driver into the emulated PC, makes the handshake and runs a
// call script, line by line, printing what the calls return.
//
// The handshake is made before the first call line, with --request, unless that line
// is `driver_entry N`; a script without calls gets it at its end. Directives are not
// calls: before the first call they see the driver loaded but not yet entered.
//
// Exit status: 0 when every line ran; 2 for a bad command line or a bad script line
// (`SCRIPT:LINE: message` on the error stream, nothing after that line runs); 1 for an
// internal fault or a file that could not be written. In every case the --png and
// --planes files show the screen as it stood when the run stopped.
#include <cstdint>
#include <exception>
#include <istream>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "entry/image.hpp"

namespace planar16::runner {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFault = 1;
inline constexpr int kExitBadInput = 2;

struct RunOptions {
  std::string script_name = "-";  // as messages show it
  std::optional<std::string> png_path;
  std::optional<std::string> planes_path;
  uint16_t request = kRequestColourCount;
  std::optional<uint16_t> free_paragraphs;
};

// What a script line that failed gives: the exit status and the message printed after
// `SCRIPT:LINE: `, for what the parser or executor threw (`thrown`, not null).
struct LineFailure {
  int status;
  std::string message;
};
LineFailure line_failure(std::exception_ptr thrown);

// Runs `script` and returns the exit status. Call output goes to `out` (with the text
// the driver prints through DOS), messages to `err`.
int run_script(std::istream& script, const RunOptions& options, std::ostream& out, std::ostream& err);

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
