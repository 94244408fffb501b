#pragma once
// For the image tests: a call script run through the runner's executor on a host whose
// far calls a given processor makes, and what it leaves: the lines it printed and the
// four planes.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "planar16/host/host.hpp"
#include "planar16/runner/executor.hpp"
#include "planar16/runner/runner.hpp"
#include "planar16/runner/script.hpp"
#include "planar16/unicorn/image_cpu.hpp"

namespace planar16::image_test {

namespace fs = std::filesystem;

struct ScriptRun {
  std::string printed;  // what the calls printed, then the fault that stopped the run
  std::vector<uint32_t> planes;
  uint64_t most_instructions = 0;  // in one call, on Unicorn
};

inline std::vector<uint8_t> file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline std::string file_text(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Far calls on Unicorn: into the native image (its gates trapped) without `image`.
inline host::HostOptions unicorn_options(std::shared_ptr<const DriverImage> image, unicorn::ImageCpu** cpu) {
  host::HostOptions options;
  options.image = std::move(image);
  options.processor = [cpu](pc::EmulatedPc& pc, pc::FarCallCpu::GateHandler gates) {
    auto made = std::make_unique<unicorn::ImageCpu>(pc, std::move(gates));
    if (cpu != nullptr) *cpu = made.get();
    return made;
  };
  return options;
}

// Runs `script` line by line as `planar16 run` does; a line that fails ends the run
// with its message in `printed`.
inline ScriptRun run_script(const std::string& script, host::HostOptions options) {
  ScriptRun run;
  host::Host host(std::move(options));
  std::ostringstream out;
  host.pc().dos().set_output([&out](std::string_view text) { out << text; });
  runner::Executor executor(host, kRequestColourCount, out);
  std::istringstream lines(script);
  int number = 0;
  try {
    for (std::string line; std::getline(lines, line);) {
      ++number;
      if (const std::optional<runner::ScriptLine> parsed = runner::parse_line(line)) executor.execute(*parsed);
    }
    executor.finish();
  } catch (...) {
    out << "line " << number << ": " << runner::line_failure(std::current_exception()).message << '\n';
  }
  run.printed = out.str();
  const std::span<const uint32_t> words = host.pc().adapter().words();
  run.planes.assign(words.begin(), words.end());
  return run;
}

// The handshake's result is the resident size, which is the image's own.
inline std::string without_resident_size(std::string printed) {
  const std::string key = "driver_entry: result=";
  for (size_t at = printed.find(key); at != std::string::npos; at = printed.find(key, at + 1)) {
    const size_t end = printed.find(' ', at + key.size());
    printed.replace(at + key.size(), end - at - key.size(), "N");
  }
  return printed;
}

}  // namespace planar16::image_test
