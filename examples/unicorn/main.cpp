// planar16_unicorn: runs the 16-bit host program on Unicorn's x86 with the driver
// embedded, and writes what it drew.
//
//   planar16_unicorn [HOST.COM] [--png FILE] [--planes FILE] [--capture FILE] [--trace]
//
// --capture writes the calls as a call script for `planar16 run`; --trace prints each
// gate the processor reached with the registers the driver left.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "planar16/runner/screen_files.hpp"
#include "unicorn_pc.hpp"

namespace {

struct Options {
  std::string program = PLANAR16_UNICORN_HOST;
  std::optional<std::string> png, planes, capture;
  bool trace = false;
};

std::optional<Options> parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool takes_file = arg == "--png" || arg == "--planes" || arg == "--capture";
    if (takes_file && i + 1 < argc) {
      (arg == "--png" ? o.png : arg == "--planes" ? o.planes : o.capture) = argv[++i];
    } else if (arg == "--trace") {
      o.trace = true;
    } else if (!arg.starts_with('-')) {
      o.program = arg;
    } else {
      return std::nullopt;
    }
  }
  return o;
}

void trace(uint16_t gate, const planar16::CpuState& cpu) {
  std::printf("gate %2u -> ax=%04X dx=%04X, back to %04X:%04X with sp=%04X\n", gate, cpu.ax, cpu.dx, cpu.cs,
              cpu.ip, cpu.sp);
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = parse(argc, argv);
  if (!options) {
    std::cerr << "usage: planar16_unicorn [HOST.COM] [--png FILE] [--planes FILE] [--capture FILE] [--trace]\n";
    return 2;
  }
  std::ifstream file(options->program, std::ios::binary);
  const std::vector<uint8_t> program{std::istreambuf_iterator<char>(file), {}};
  if (!file.is_open() || program.empty()) {
    std::cerr << "planar16_unicorn: cannot read " << options->program << '\n';
    return 2;
  }
  try {
    planar16::unicorn::UnicornPc machine;
    machine.pc().dos().set_output([](std::string_view text) { std::cout << text; });
    std::ofstream script;
    std::optional<planar16::host::CallCapture> capture;
    if (options->capture) {
      script.open(*options->capture);
      capture.emplace(script);
      machine.set_capture(&*capture);
    }
    if (options->trace) machine.set_gate_observer(trace);
    const uint8_t status = machine.run_program(program);
    std::cout << "the host program exited with " << unsigned{status} << " after " << machine.gates_run()
              << " calls into the driver\n";
    if (options->png) planar16::runner::write_png(machine.pc().adapter(), *options->png);
    if (options->planes) planar16::runner::write_planes(machine.pc().adapter(), *options->planes);
    if (script.is_open() && !(script.flush())) throw std::runtime_error("cannot write " + *options->capture);
    return status;
  } catch (const std::exception& e) {
    std::cerr << "planar16_unicorn: " << e.what() << '\n';
    return 1;
  }
}
