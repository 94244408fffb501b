/*
 * Turns a command line into one run of a call script on an emulated PC and reduces whatever
 * happens to an exit status. Arguments become RunOptions, and the script text comes from a file or
 * a stream. Both ways meet in run_script_text, which checks the files first, then builds the host,
 * runs the lines through one Executor and writes the screen files last. Failures inside a line
 * travel as exceptions to run_lines, where line_failure gives them a status and a message. The
 * order matters: the checks come before any work, and the outputs are written even when a line
 * failed.
 */
#include "planar16/runner/runner.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "planar16/entry/operation_table.hpp"
#include "planar16/host/host.hpp"
#include "planar16/runner/capture_file.hpp"
#include "planar16/runner/executor.hpp"
#include "planar16/runner/operation_help.hpp"
#include "planar16/runner/planes_command.hpp"
#include "planar16/runner/screen_files.hpp"
#include "planar16/runner/script.hpp"
#ifndef PLANAR16_IMAGES
// Without a definition from the build, image support is left out: the Unicorn header below is not
// included and runs_images() returns false.
#define PLANAR16_IMAGES 0
#endif
#if PLANAR16_IMAGES
#include "planar16/unicorn/image_cpu.hpp"
#endif

namespace planar16::runner {

const std::string_view kUsage = R"(usage: planar16 run SCRIPT [--png FILE] [--planes FILE] [--request N] [--free-paragraphs N] [--quiet]
       planar16 run SCRIPT --image FILE [options]   (a driver image, on Unicorn's x86)
       planar16 view SCRIPT [--run] [options]   (a window; planar16 view --help)
       planar16 planes FILE --png OUT   (a planes file as a PNG; planar16 planes --help)
       planar16 capture CAPTURE.BIN [-o SCRIPT]   (planar16c.drv's capture as a script)
       planar16 --help

Loads the display driver into an emulated PC, makes the load-time handshake and runs
SCRIPT (a file, or - for standard input): one driver call or directive per line.

options:
  --png FILE            after the script, write the screen (1024x768) as an 8-bit
                        indexed PNG in the default 16-colour palette
  --planes FILE         after the script, write video memory raw: 4 x 131072 bytes,
                        plane 0 first
  --request N           host_request word of the handshake (default A55Ah)
  --free-paragraphs N   paragraphs of the largest free DOS block left for the driver
                        once its block has its resident size (default: what a 640 KB
                        machine leaves)
  --image FILE          load FILE, a driver image of real x86 code (planar16.drv),
                        instead of the built-in driver, and run it on Unicorn's x86:
                        the same calls, prints and files
  --quiet               do not say where each file was written
  -h, --help            show this text

script lines:
  NAME ARG ...          call the operation NAME (line, set_clip, text_p, ...) with its
                        arguments in source order; output parameters are left out and
                        printed after the call
  driver_entry N        as the first call only: the handshake with host_request N
                        (otherwise it is made with --request before the first call)
  .state                print the drawing state
  .peek FAR N           print N bytes of host memory from FAR (@SSSS:OOOO or scratch)
  .png FILE             write the screen as it stands now
  # ...                 a comment; blank lines are skipped

arguments:
  -5  42  0x1F  1Fh     integers; a word takes -32768..65535
  "text"                a string (escapes \\ \" \n \r \t \xHH), NUL-terminated or
                        counted as the parameter is
  {HH HH}  [w w]        bytes, or little-endian words, placed as they are
  @SSSS:OOOO  scratch   a far address as it is; the ScratchBuffer's address

exit status: 0 every line ran, 2 bad command line or script line, or a handshake
             the driver refused, 1 internal fault, 3 an output (standard output,
             --png, --planes) failed at the end; ended by SIGINT, SIGTERM or SIGHUP
             as the signal ends a program (128 + its number), its temporary file
             removed
)";

namespace {

// What first scripts get wrong, one line each; the guide explains them with pictures.
constexpr std::string_view kPitfalls = R"(
pitfalls:
  - clip window: starts as the point 0,0: nothing is drawn until set_clip (0 0 1023 767: the screen)
  - origin: the clip window's minimum corner lands on the origin (set_origin X Y: device pixels)
  - colours: normal mode ORs (blue over red gives magenta); nothing replaces: clear_rect first
  - colours: set_colour 7 draws dark grey and 8 light grey; above 15 is ignored, the colour stays
  - text: (x, y) is the left end of the baseline; a bitmap cell covers rows y-7..y, 8 columns
  - text: stroke size N: capitals 7N high, 8N wide; N < 0: a column; bitmap text only at scale 1
  - strings: _p strings are counted: "text" gets its count, {..} is as written: {02 48 69} is "Hi"
  - strings: scaled_text_p {00 FF} 0 0 1 draws nothing: the next stroke symbol is an alternate one

guide to call scripts: docs/call-scripts.md
)";

// The operation list is built from OperationTable on each call, so an operation added to the table
// appears in the help without an edit here.
std::string help_text() {
  std::string text(kUsage);
  text += "\noperations (arguments in source order, logical unless said; <name> is a far address:\n"
          "\"text\" for string parameters, {..}, [..], @SSSS:OOOO or scratch; after -> what the\n"
          "call prints):\n";
  for (const OperationInfo& op : OperationTable) text += operation_help(op);
  text += kPitfalls;
  return text;
}

std::string line_prefix(const std::string& script, int line) {
  return shown(script) + ":" + (line > 0 ? std::to_string(line) + ":" : "") + " ";
}

// Runs the lines until the end or the first that fails; returns the exit status.
int run_lines(std::string_view text, const RunOptions& options, const pc::EmulatedAdapter& adapter,
              Executor& executor, std::ostream& err) {
  ScriptLines lines(text);
  int number = 0;
  try {
    for (std::string_view line; lines.next(line);) {
      // Stored before anything on the line can throw, since the handler below has only this
      // variable to tell which line failed.
      number = lines.number();
      // Called before parsing, so it also sees blank and comment lines, and the screen it gets is
      // the one the earlier lines left. An exception it throws is reported as a failure of this
      // line.
      if (options.before_line) options.before_line(number, adapter);
      if (const std::optional<ScriptLine> parsed = parse_line(line)) executor.execute(*parsed);
    }
    number = 0;  // the closing handshake belongs to no line
    executor.finish();
  } catch (...) {
    // current_exception() has a value only while the exception is being handled, so the conversion
    // has to happen inside this catch block.
    const LineFailure failure = line_failure(std::current_exception());
    err << line_prefix(options.script_name, number) << failure.message << '\n';
    return failure.status;
  }
  return kExitOk;
}

}  // namespace

// Rethrows the stored exception so that the catch clauses can sort it by type. The specific
// clauses must stay ahead of std::exception: ScriptError, for one, derives from it, and would
// otherwise be reported as an internal fault with status 1 instead of bad input with status 2.
LineFailure line_failure(std::exception_ptr thrown) {
  try {
    std::rethrow_exception(thrown);
  } catch (const ScriptError& e) {
    return {kExitBadInput, e.what()};
  } catch (const OutputFileError& e) {
    return {kExitBadInput, e.what()};
  } catch (const SetUpError& e) {
    return {kExitBadInput, e.what()};
  } catch (const std::bad_alloc&) {
    // What a line holds is bounded by its length, so only a line too long for the
    // memory left can run out of it.
    return {kExitBadInput, "the line does not fit in memory"};
  } catch (const std::exception& e) {
    return {kExitFault, std::string("internal fault: ") + e.what()};
  }
}

namespace {

// False, with the message, for each file that could not be written.
bool write_screen_files(const pc::EmulatedAdapter& adapter, const RunOptions& options, FileWriter& files,
                        std::ostream& err) {
  bool written = true;
  // Each file has its own try block, so a PNG that fails does not keep the planes file from being
  // written. The writers arrive as function pointers, which carry no default arguments, so `files`
  // has to be passed explicitly.
  const auto attempt = [&](const std::optional<std::string>& path, auto write) {
    if (!path) return;
    try {
      write(adapter, *path, files);
    } catch (const OutputFileError& e) {
      err << "planar16: " << e.what() << '\n';
      written = false;
    }
  };
  attempt(options.png_path, write_png);
  attempt(options.planes_path, write_planes);
  return written;
}

// Returns a reference to the caller's writer, which must therefore outlive the run, or to the
// shared disk writer when none was given.
FileWriter& files_of(const RunOptions& options) { return options.files != nullptr ? *options.files : disk_files(); }

// A failed write leaves the stream failed, so the end of the run sees every failure.
bool flush_results(std::ostream& out, std::ostream& err) {
  // Text still in the buffer has not met the device yet; flushing first brings a late write error,
  // such as a full disk, into the stream state tested next.
  out.flush();
  if (out) return true;
  err << "planar16: cannot write the results to standard output; what it shows is incomplete\n";
  return false;
}

}  // namespace

namespace {

// A file the run reads or writes, as messages name it: "the script 'a.calls'",
// "--png 'a.png'", ".png 'b.png'".
struct FileUse {
  std::string what;
  std::string path;
  // Also decides how a clash is reported: above 0 the message starts with the script name and this
  // line, otherwise with "planar16: ".
  int line = 0;  // the `.png` line that writes it; 0 for the command line's
};

// Says which of `uses` (the script first, then the outputs in the order they are
// written) would overwrite the script or an output written before it, however the
// paths spell the file. False if any would.
bool check_distinct(const std::vector<FileUse>& uses, const std::string& script_name, FileWriter& files,
                    std::ostream& err) {
  // Maps a file's identity to the index in `uses` of its first use. The index gives access to both
  // the wording and the path as first spelled.
  std::unordered_map<std::string, size_t> first_use;
  bool distinct = true;
  for (size_t i = 0; i < uses.size(); ++i) {
    // Comparing identities instead of path strings is what catches two spellings of one file, such
    // as a.png and ./a.png.
    const std::string identity = files.identity(uses[i].path);
    if (identity.empty()) continue;  // a device or FIFO: nothing there to lose
    // try_emplace leaves an existing entry alone, so a third use of a file is also reported
    // against the first. The loop goes on after a clash, so one call names them all.
    const auto [earlier, fresh] = first_use.try_emplace(identity, i);
    if (fresh) continue;
    const FileUse& later = uses[i];
    // For a script line `.png a.png` together with --png a.png, the command line's use comes later
    // in the list, so the message reads: planar16: --png 'a.png' would overwrite .png 'a.png'.
    err << (later.line > 0 ? line_prefix(script_name, later.line) : "planar16: ") << later.what << ' '
        << quoted(later.path) << " would overwrite " << uses[earlier->second].what << ' '
        << quoted(uses[earlier->second].path) << '\n';
    distinct = false;
  }
  return distinct;
}

// What the run reads: the script and the driver image.
std::vector<FileUse> input_files(const RunOptions& options) {
  std::vector<FileUse> uses;
  if (options.script_path) uses.push_back({"the script", *options.script_path});
  if (options.image_path) uses.push_back({"the image", *options.image_path});
  return uses;
}

// The inputs must come first and in the order input_files gives them, because all_files drops that
// many entries from the front of this list.
std::vector<FileUse> command_line_files(const RunOptions& options) {
  std::vector<FileUse> uses = input_files(options);
  if (options.png_path) uses.push_back({"--png", *options.png_path});
  if (options.planes_path) uses.push_back({"--planes", *options.planes_path});
  return uses;
}

// The files of the script's `.png` lines, up to the first line that cannot be parsed
// (the run stops there), after the inputs and before the command line's outputs, which
// are written at the end.
std::vector<FileUse> all_files(std::string_view text, const RunOptions& options) {
  std::vector<FileUse> uses = input_files(options);
  const size_t inputs = uses.size();
  ScriptLines lines(text);
  for (std::string_view line; lines.next(line);) {
    // A cheap test of the first word keeps the full parse to lines that can name a PNG file. A
    // longer name such as .pngx passes it too, and is left for png_line_file to turn away.
    const size_t start = line.find_first_not_of(" \t\v\f");
    if (start == std::string_view::npos || !line.substr(start).starts_with(".png")) continue;
    try {
      if (const std::optional<ScriptLine> parsed = parse_line(line)) {
        // The number is kept with the path so that check_distinct can point at the script line. A
        // `.png` line with wrong arguments adds nothing here; its error appears when the line
        // runs.
        if (std::optional<std::string> file = png_line_file(*parsed)) uses.push_back({".png", *file, lines.number()});
      }
    } catch (const ScriptError&) {
      break;
    }
  }
  // This list starts with the same inputs already in `uses`. Skipping the first `inputs` entries
  // keeps the script from being listed twice and reported as overwriting itself.
  const std::vector<FileUse> command_line = command_line_files(options);
  uses.insert(uses.end(), command_line.begin() + static_cast<std::ptrdiff_t>(inputs), command_line.end());
  return uses;
}

// The whole stream, or nothing when it fails (a standard input that is closed or a
// folder); `error` is then what the system said, or 0.
std::optional<std::string> read_stream(std::istream& in, int& error) {
  std::string text;
  // The last read usually comes up short and fails, yet still delivers bytes, hence the gcount()
  // test. For 20000 bytes, the first read gives 16384, the second fails with 3616 that are still
  // appended, and the third gives 0 and ends the loop.
  char chunk[1 << 14];
  // Cleared so that an error left by some earlier call is not reported as this stream's, and
  // copied right after the loop, before another call can change it.
  errno = 0;
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) text.append(chunk, static_cast<size_t>(in.gcount()));
  error = errno;
  // Reaching the end sets only the eof and fail bits, so bad() separates a real read error from a
  // normal end. An empty stream gives an empty text, not nothing.
  if (in.bad()) return std::nullopt;
  return text;
}

}  // namespace

// Compares only the files named on the command line, so it can be called before the script text is
// known. run_script_text calls it first and then compares again with the `.png` lines included.
bool check_screen_files(const RunOptions& options, std::ostream& err) {
  FileWriter& files = files_of(options);
  try {
    if (options.png_path) files.check(kPngKind, *options.png_path);
    if (options.planes_path) files.check(kPlanesKind, *options.planes_path);
  } catch (const OutputFileError& e) {
    err << "planar16: " << e.what() << '\n';
    return false;
  }
  return check_distinct(command_line_files(options), options.script_name, files, err);
}

bool runs_images() { return PLANAR16_IMAGES != 0; }

namespace {

// The host options for an image file; false, with the message, when it cannot be run.
bool load_image(const std::string& path, host::HostOptions& host_options, std::ostream& err) {
  // Tested before the file is opened, so a build without Unicorn gives this message whether or not
  // the path exists.
  if (!runs_images()) {
    err << "planar16: --image: this build cannot run driver images: it needs Unicorn (Debian: libunicorn-dev) "
           "when CMake configures it\n";
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  if (!file.is_open() || file.bad()) {
    err << "planar16: cannot read image " << quoted(path) << ": " << std::strerror(errno) << '\n';
    return false;
  }
  try {
    // image_from_file reports a file it does not accept by throwing HostError, which is turned
    // here into a message naming the path, and then into status 2 by the caller.
    host_options.image = std::make_shared<const DriverImage>(host::image_from_file(std::move(bytes)));
  } catch (const host::HostError& e) {
    err << "planar16: image " << quoted(path) << ": " << e.what() << '\n';
    return false;
  }
#if PLANAR16_IMAGES
  // Needs the preprocessor guard and not just the runs_images() test above: without image support
  // the header declaring this function is not included, so the line would not compile.
  host_options.processor = unicorn::image_processor();
#endif
  return true;
}

}  // namespace

// The host is declared before the Executor that refers to it, so it is destroyed after it. `out`
// and `err` are held by reference and must last for the whole call.
int run_script_text(std::string_view text, const RunOptions& options, std::ostream& out, std::ostream& err) {
  if (!check_screen_files(options, err)) return kExitBadInput;
  FileWriter& disk = files_of(options);
  if (!check_distinct(all_files(text, options), options.script_name, disk, err)) return kExitBadInput;
  // Built even for a quiet run, but used only when notes are wanted. The checks above go to `disk`
  // directly.
  ReportingFileWriter reporting(disk, err);
  FileWriter& files = options.quiet ? disk : reporting;
  host::HostOptions host_options;
  host_options.free_paragraphs = options.free_paragraphs;
  if (options.image_path && !load_image(*options.image_path, host_options, err)) return kExitBadInput;
  std::unique_ptr<host::Host> host;
  try {
    host = std::make_unique<host::Host>(host_options);
  } catch (const host::HostError& e) {
    // The same exception means two things. With --free-paragraphs given, the requested value is
    // blamed and the status is 2; without it the user had no part in the failure, so it counts as
    // an internal fault, status 1.
    if (options.free_paragraphs) {
      err << "planar16: --free-paragraphs " << *options.free_paragraphs << ": " << e.what() << '\n';
      return kExitBadInput;
    }
    err << "planar16: internal fault: " << e.what() << '\n';
    return kExitFault;
  } catch (const std::exception& e) {
    err << "planar16: internal fault: " << e.what() << '\n';
    return kExitFault;
  }
  // Set before the first line runs, so that text the driver prints through DOS lands in `out` in
  // sequence with the results of the calls.
  host->pc().dos().set_output([&out](std::string_view t) { out << t; });
  Executor executor(*host, options.request, out, files);
  const int status = run_lines(text, options, host->pc().adapter(), executor, err);
  // Both results are stored before either is tested, so a failed file does not skip the flush, and
  // a failed script still gets its screen files.
  const bool files_written = write_screen_files(host->pc().adapter(), options, files, err);
  const bool results_written = flush_results(out, err);
  // The script's own status wins: a bad line plus an unwritable PNG gives 2, while a good run with
  // that same PNG failure gives 3.
  if (status != kExitOk) return status;
  return files_written && results_written ? kExitOk : kExitOutputFailed;
}

int run_script(std::istream& script, const RunOptions& options, std::ostream& out, std::ostream& err) {
  std::optional<std::string> text;
  int error = 0;
  try {
    text = read_stream(script, error);
  } catch (const std::bad_alloc&) {
    err << "planar16: cannot read script " << quoted(options.script_name) << ": it does not fit in memory\n";
    return kExitBadInput;
  }
  // An empty script is not an error here: only a missing value is. The system's reason is added
  // only when errno was set, since strerror(0) would describe no error.
  if (!text) {
    err << "planar16: cannot read script " << quoted(options.script_name)
        << (error != 0 ? std::string(": ") + std::strerror(error) : "") << '\n';
    return kExitBadInput;
  }
  return run_script_text(*text, options, out, err);
}

namespace {

// Both ranges used by the callers fit in 16 bits, signed or unsigned, so the cast loses nothing:
// -1 becomes 65535 and -23206 becomes A55Ah. The hint is added only when the value is no integer
// at all; for one out of range, the limits in the message are enough.
uint16_t option_number(std::string_view option, std::string_view value, int64_t min, int64_t max) {
  const std::optional<int64_t> n = parse_integer(value);
  if (!n || *n < min || *n > max) {
    throw CommandLineError{std::string(option) + " takes an integer in " + std::to_string(min) + ".." +
                           std::to_string(max) + ", got " + quoted(value) + (n ? "" : integer_hint(value))};
  }
  return static_cast<uint16_t>(*n);
}

// A command line that starts with a script ("planar16 first.calls"): the one that runs
// it; one that starts with an option: where options go; a command mistyped: the
// nearest. No command has a "." or a "/" in it.
std::string command_hint(std::span<const std::string_view> args) {
  // Needs at least one argument. The test for "-" must come before the one for a leading dash,
  // because a lone "-" means a script on standard input. So `first.calls --quiet` suggests
  // `planar16 run first.calls --quiet`, while `--quiet first.calls` is told where options go.
  const std::string_view first = args[0];
  if (first == "-" || first.find_first_of("./") != std::string_view::npos) {
    std::string command = "planar16 run";
    for (const std::string_view arg : args) {
      command += ' ';
      command += arg;
    }
    return " (to run a script: " + shown(command) + ")";
  }
  if (first.starts_with('-')) return " (options come after the script: planar16 run SCRIPT [options])";
  static constexpr std::array<std::string_view, 4> Commands = {"run", "view", "planes", "capture"};
  return suggestion(first, Commands);
}

}  // namespace

// Arguments are taken from left to right and the first that decides ends the scan: --help returns
// nothing unless an error was thrown before it. When an option is repeated, its last value holds.
std::optional<RunOptions> parse_run_options(std::span<const std::string_view> args) {
  RunOptions options;
  std::optional<std::string> script;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h") return std::nullopt;
    if (arg == "--quiet") {
      options.quiet = true;
      continue;
    }
    const bool takes_value = arg == "--png" || arg == "--planes" || arg == "--request" ||
                             arg == "--free-paragraphs" || arg == "--image";
    if (takes_value) {
      if (i + 1 >= args.size()) throw CommandLineError{std::string(arg) + " needs a value"};
      // Takes the next argument whatever it looks like and moves the loop past it, so `--png
      // --quiet` names a file called --quiet.
      const std::string_view value = args[++i];
      if (arg == "--png") options.png_path = std::string(value);
      if (arg == "--planes") options.planes_path = std::string(value);
      if (arg == "--image") options.image_path = std::string(value);
      if (arg == "--request") options.request = option_number(arg, value, kWordMin, kWordMax);
      if (arg == "--free-paragraphs") options.free_paragraphs = option_number(arg, value, 0, 65535);
    } else if (arg.size() > 1 && arg.starts_with('-')) {
      throw CommandLineError{"unknown option " + runner::quoted(arg)};
    } else if (script) {
      throw CommandLineError{"more than one script: " + runner::quoted(*script) + " and " + runner::quoted(arg)};
    } else {
      // A lone "-" also arrives here, since the option test above asks for more than one
      // character.
      script = std::string(arg);
    }
  }
  if (!script) throw CommandLineError{"run needs a SCRIPT (a file, or - for standard input)"};
  options.script_name = *script;
  // Left unset for standard input, which tells run_command_line to read from `in` and leaves no
  // script file for the outputs to clash with.
  if (*script != "-") options.script_path = *script;
  return options;
}

int run_command_line(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
                     std::ostream& err) {
  if (args.empty()) {
    // Usage goes to the error stream with status 2 when nothing was asked for; requested help goes
    // to `out` with status 0.
    err << kUsage;
    return kExitBadInput;
  }
  if (args[0] == "--help" || args[0] == "-h") {
    out << help_text();
    return kExitOk;
  }
  if (args[0] == "planes") return planes_command_line(args.subspan(1), out, err);
  if (args[0] == "capture") return capture_command_line(args.subspan(1), out, err);
  if (args[0] != "run") {
    err << "planar16: unknown command " << quoted(args[0]) << command_hint(args) << '\n' << kUsage;
    return kExitBadInput;
  }
  std::optional<RunOptions> options;
  try {
    options = parse_run_options(args.subspan(1));
  } catch (const CommandLineError& e) {
    err << "planar16: " << e.message << "\nrun 'planar16 --help' for usage\n";
    return kExitBadInput;
  }
  // No options and no exception means that help was asked for after `run`.
  if (!options) {
    out << help_text();
    return kExitOk;
  }
  if (!options->script_path) return run_script(in, *options, out, err);
  std::string text;
  try {
    // The whole script is in memory before the run starts, because run_script_text goes through it
    // twice: once for the `.png` paths and once to execute it.
    text = read_script_file(*options->script_path);
  } catch (const ScriptFileError& e) {
    err << "planar16: " << e.what() << '\n';
    return kExitBadInput;
  }
  return run_script_text(text, *options, out, err);
}

}  // namespace planar16::runner
