/*
 * Turns a planes dump into a PNG in stages, each with its own way to fail. Arguments become
 * options, the output path is tested and compared with the input path, and only then is the input
 * read, converted to pixels, encoded and written. The errors caught on the way become a message on
 * `err` and an exit status, so a run refused before the last stage has not called the writer's
 * `write`.
 */
#include "planar16/runner/planes_command.hpp"

#include <optional>
#include <string>
#include <vector>

#include "planar16/runner/png_encoding.hpp"
#include "planar16/runner/runner.hpp"
#include "planar16/runner/screen_files.hpp"
#include "planar16/runner/script.hpp"

namespace planar16::runner {

const std::string_view kPlanesUsage = R"(usage: planar16 planes FILE --png OUT [--quiet]

Writes the visible screen (1024x768) of FILE, a planes file (what planar16 run --planes
writes, or PLAY.COM's PLANES.BIN), as the 8-bit indexed PNG in the default 16-colour
palette that planar16 run --png writes of that screen.

a planes file: 4 planes of 131072 bytes, plane 0 first; in each plane, byte
y*128 + x/8 holds pixels x..x+7 of row y (x a multiple of 8), the leftmost in bit 7;
rows 0..767 (the first 98304 bytes) are the screen, the rest off-screen memory; bit p
of a pixel's colour is its bit in plane p

options:
  --png OUT    the PNG to write
  --quiet      do not say where the PNG was written
  -h, --help   show this text
)";

namespace {

struct PlanesOptions {
  std::string input;
  std::string png;
  bool quiet = false;
};

// Nothing when the arguments ask for help; throws CommandLineError.
std::optional<PlanesOptions> parse_planes_options(std::span<const std::string_view> args) {
  PlanesOptions options;
  // Optional, so that an argument not given differs from an empty one: `--png ""` counts as given.
  std::optional<std::string> input, png;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Ends the parse at once: `--help --bogus` shows the help, while `--bogus --help` throws
    // first.
    if (arg == "--help" || arg == "-h") return std::nullopt;
    if (arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "--png") {
      if (i + 1 >= args.size()) throw CommandLineError{"--png needs a value"};
      // Taken whatever it looks like: `--png --quiet` names a file `--quiet`. A repeated `--png`
      // replaces the earlier value, whereas a second FILE is refused.
      png = std::string(args[++i]);
    } else if (arg.size() > 1 && arg.starts_with('-')) {
      // A lone `-` does not come here, its size being 1; it is a file name.
      throw CommandLineError{"unknown option " + quoted(arg)};
    } else if (input) {
      throw CommandLineError{"more than one planes file: " + quoted(*input) + " and " + quoted(arg)};
    } else {
      input = std::string(arg);
    }
  }
  if (!input) throw CommandLineError{"planes needs a FILE (what planar16 run --planes writes, or PLANES.BIN)"};
  if (!png) throw CommandLineError{"planes needs --png OUT, the PNG to write"};
  options.input = *input;
  options.png = *png;
  return options;
}

}  // namespace

int planes_command_line(std::span<const std::string_view> args, std::ostream& out, std::ostream& err,
                        FileWriter* files) {
  std::optional<PlanesOptions> options;
  try {
    options = parse_planes_options(args);
  } catch (const CommandLineError& e) {
    err << "planar16: " << e.message << "\nrun 'planar16 planes --help' for usage\n";
    return kExitBadInput;
  }
  if (!options) {
    out << kPlanesUsage;
    return kExitOk;
  }
  FileWriter& disk = files != nullptr ? *files : disk_files();
  try {
    disk.check(kPngKind, options->png);
  } catch (const OutputFileError& e) {
    err << "planar16: " << e.what() << '\n';
    return kExitBadInput;
  }
  // Compared by identity, not spelling: on disk `p.bin` and `./p.bin`, or two hard links, are one
  // file. An empty identity has no contents to lose, so /dev/null given for both is no clash.
  const std::string identity = disk.identity(options->png);
  if (!identity.empty() && identity == disk.identity(options->input)) {
    err << "planar16: --png " << quoted(options->png) << " would overwrite the planes file " << quoted(options->input)
        << '\n';
    return kExitBadInput;
  }
  std::vector<uint8_t> pixels;
  try {
    const std::string bytes = read_input_file(kPlanesKind, options->input);
    pixels = screen_from_planes({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  } catch (const InputFileError& e) {
    err << "planar16: " << e.what() << '\n';
    return kExitBadInput;
  } catch (const PlanesFileError& e) {
    err << "planar16: " << kPlanesKind << ' ' << quoted(options->input) << ": " << e.what() << '\n';
    return kExitBadInput;
  }
  ReportingFileWriter reporting(disk, err);
  // The PNG is encoded as an argument, before `write` is entered, so an encoding failure also ends
  // in kExitOutputFailed, with the target not yet touched.
  try {
    (options->quiet ? disk : reporting).write(kPngKind, options->png, screen_png(pixels));
  } catch (const OutputFileError& e) {
    err << "planar16: " << e.what() << '\n';
    return kExitOutputFailed;
  }
  return kExitOk;
}

}  // namespace planar16::runner
