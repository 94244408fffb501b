// planar16_unicorn: runs the 16-bit host program on Unicorn's x86 with the driver
// embedded, and writes what it drew.
//
//   planar16_unicorn [HOST.COM] [--png FILE] [--planes FILE] [--capture FILE] [--trace]
//
// --capture writes the calls as a call script for `planar16 run`; --trace prints each
// call into the driver, by its operation's name, with the registers the driver left.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "planar16/entry/image.hpp"
#include "planar16/entry/operation_table.hpp"
#include "planar16/runner/screen_files.hpp"
#include "planar16/runner/script.hpp"
#include "unicorn_pc.hpp"

namespace {

constexpr std::string_view kUsage =
    R"(usage: planar16_unicorn [HOST.COM] [--png FILE] [--planes FILE] [--capture FILE] [--trace]

Runs a 16-bit DOS host program (default: the HOST.COM built from host.asm) on Unicorn's
x86 processor with the planar16 driver embedded, and writes what it drew.

options:
  --png FILE        after the program, write the screen as an 8-bit indexed PNG
  --planes FILE     after the program, write video memory raw: 4 x 131072 bytes
  --capture FILE    write every call into the driver as a call script for planar16 run
  --trace           print each call into the driver, by name, with the registers it left
  -h, --help        show this text
)";

struct Options {
  std::string program = PLANAR16_UNICORN_HOST;
  std::optional<std::string> png, planes, capture;
  bool trace = false;
  bool help = false;
};

// Not derived from std::exception: main catches it around parse alone and exits with 2, while
// failures of the run exit with 1.
struct UsageError {
  std::string message;
};

// Reads the whole command line before anything acts on it, so a bad option after --help is still
// an error. When an option is repeated, its last file name wins.
Options parse(int argc, char** argv) {
  Options o;
  bool program_given = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool takes_file = arg == "--png" || arg == "--planes" || arg == "--capture";
    if (takes_file) {
      // The next argument is taken as the file name whatever it looks like: "--png --trace" names
      // a file "--trace" and leaves tracing off.
      if (i + 1 == argc) throw UsageError{std::string(arg) + " needs a file name"};
      (arg == "--png" ? o.png : arg == "--planes" ? o.planes : o.capture) = argv[++i];
    } else if (arg == "--trace") {
      o.trace = true;
    } else if (arg == "-h" || arg == "--help") {
      o.help = true;
    } else if (arg.starts_with('-')) {
      throw UsageError{"unknown option " + planar16::runner::quoted(arg)};
    } else if (program_given) {
      // program_given is needed because o.program already holds the default, so its content can't
      // tell whether a program was named.
      throw UsageError{"one host program only, got " + planar16::runner::quoted(arg) + " after " +
                       planar16::runner::quoted(o.program)};
    } else {
      o.program = arg;
      program_given = true;
    }
  }
  return o;
}

// The gates 0..51 are the OperationTable's slots; the last one is the handshake.
std::string_view gate_name(uint16_t gate) {
  // The bound check comes first because the gate number is used directly as the table index.
  if (gate < planar16::kOperationCount) return planar16::OperationTable[gate].name;
  return gate == planar16::kDriverEntryGate ? "driver_entry" : "?";
}

void trace(uint16_t gate, const planar16::CpuState& cpu) {
  // printf needs a terminating zero, which a string_view does not promise, hence the copy into a
  // string.
  const std::string name(gate_name(gate));
  std::printf("%-22s -> ax=%04X dx=%04X, back to %04X:%04X with sp=%04X\n", name.c_str(), cpu.ax, cpu.dx, cpu.cs,
              cpu.ip, cpu.sp);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  try {
    options = parse(argc, argv);
  } catch (const UsageError& e) {
    std::cerr << "planar16_unicorn: " << e.message << "\nrun 'planar16_unicorn --help' for usage\n";
    return 2;
  }
  if (options.help) {
    std::cout << kUsage;
    return 0;
  }
  std::ifstream file(options.program, std::ios::binary);
  const std::vector<uint8_t> program{std::istreambuf_iterator<char>(file), {}};
  // An empty file is refused like one that can't be opened, since there would be nothing to run.
  if (!file.is_open() || program.empty()) {
    std::cerr << "planar16_unicorn: cannot read the host program " << planar16::runner::quoted(options.program) << '\n';
    return 2;
  }
  try {
    planar16::unicorn::UnicornPc machine;
    machine.pc().dos().set_output([](std::string_view text) { std::cout << text; });
    std::ofstream script;
    // The machine is given a bare pointer to the capture, so it has to stay alive through
    // run_program. The stream is declared before it and is therefore destroyed after it.
    std::optional<planar16::host::CallCapture> capture;
    if (options.capture) {
      script.open(*options.capture);
      if (!script) throw std::runtime_error("cannot write " + planar16::runner::quoted(*options.capture));
      capture.emplace(script);
      machine.set_capture(&*capture);
    }
    // The observer is called once a gate has run, so the trace shows the registers the driver
    // left, not the ones it was called with.
    if (options.trace) machine.set_gate_observer(trace);
    const uint8_t status = machine.run_program(program);
    std::cout << "the host program exited with " << unsigned{status} << " after " << machine.gates_run()
              << " calls into the driver\n";
    // These notices go to the error stream, apart from the host program's own output on standard
    // output.
    const auto wrote = [](std::string_view kind, const std::string& path) {
      std::cerr << "planar16_unicorn: wrote " << kind << ' ' << planar16::runner::quoted(path) << '\n';
    };
    // The files are written after the program has ended, so they hold the final picture; if
    // run_program throws, neither is written.
    if (options.png) {
      planar16::runner::write_png(machine.pc().adapter(), *options.png);
      wrote(planar16::runner::kPngKind, *options.png);
    }
    if (options.planes) {
      planar16::runner::write_planes(machine.pc().adapter(), *options.planes);
      wrote(planar16::runner::kPlanesKind, *options.planes);
    }
    // The stream is open just when --capture was given, as a failed open has already thrown. The
    // flush forces out buffered text, so a write error is reported before success is claimed.
    if (script.is_open()) {
      if (!script.flush()) throw std::runtime_error("cannot write " + planar16::runner::quoted(*options.capture));
      wrote("call script", *options.capture);
    }
    // The host program's exit code becomes this process's own, so a 1 or 2 can also come from the
    // program.
    return status;
  } catch (const std::exception& e) {
    std::cerr << "planar16_unicorn: " << e.what() << '\n';
    return 1;
  }
}
