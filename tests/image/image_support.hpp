#pragma once
// For the image tests and the instruction counts: a call script run through the
// runner's executor, as `planar16 run` runs it, by the native driver or by a driver
// image on Unicorn, and what it leaves: the lines it printed, the four planes, and
// what each call line cost (x86 instructions on Unicorn, seconds natively).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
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

inline std::vector<uint8_t> file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline std::string file_text(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The call scripts of `folder`, in the order of their names.
inline std::vector<fs::path> scripts_in(const fs::path& folder) {
  std::vector<fs::path> scripts;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".calls") scripts.push_back(entry.path());
  }
  std::sort(scripts.begin(), scripts.end());
  return scripts;
}

// What runs the calls: the native driver with the emulated PC's own processor, the
// native image on Unicorn (its gates trapped), or an image of real code on Unicorn.
struct Driven {
  bool on_unicorn = false;
  std::shared_ptr<const DriverImage> image;  // with on_unicorn: none is the native image
};
inline const Driven kNative{};
inline const Driven kNativeOnUnicorn{true, nullptr};
inline Driven image_driven(const fs::path& file) {
  return {true, std::make_shared<const DriverImage>(host::image_from_file(file_bytes(file)))};
}

struct CallCost {
  int line = 0;             // in the script, from 1
  std::string text;         // the line as written, without its comment
  uint64_t instructions = 0;  // on Unicorn (the handshake the line made included)
  double seconds = 0;       // for the whole line
};

struct ScriptRun {
  std::string printed;  // what the calls printed, then the fault that stopped the run
  std::vector<uint32_t> planes;
  std::vector<CallCost> calls;
};

inline std::string without_comment(const std::string& line) {
  std::string text = line.substr(0, line.find('#'));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
  return text;
}

// Given each call line's cost and, on Unicorn, how many instructions ran at each offset
// of the image's code segment.
using CallProfile = std::function<void(const CallCost& cost, const std::vector<uint64_t>& by_offset)>;

// What the host holds once the script has run (the image's memory, for one).
using AfterRun = std::function<void(host::Host& host)>;

// Runs `script` line by line as `planar16 run` does; a line that fails ends the run
// with its message in `printed`.
inline ScriptRun run_script(const std::string& script, const Driven& driven, const CallProfile& profile = {},
                            const AfterRun& after = {}) {
  host::HostOptions options;
  unicorn::ImageCpu* cpu = nullptr;
  if (driven.on_unicorn) {
    options.image = driven.image;
    options.processor = unicorn::image_processor(&cpu);
  }
  ScriptRun run;
  host::Host host(std::move(options));
  std::vector<uint64_t> by_offset;
  if (profile && cpu != nullptr) cpu->set_profile(host.code_segment(), &by_offset);
  std::ostringstream out;
  host.pc().dos().set_output([&out](std::string_view text) { out << text; });
  runner::Executor executor(host, kRequestColourCount, out);
  std::istringstream lines(script);
  int number = 0;
  try {
    for (std::string line; std::getline(lines, line);) {
      ++number;
      const std::optional<runner::ScriptLine> parsed = runner::parse_line(line);
      if (!parsed) continue;
      const uint64_t before = cpu != nullptr ? cpu->total_instructions() : 0;
      by_offset.assign(profile ? 0x10000 : 0, 0);
      const auto start = std::chrono::steady_clock::now();
      executor.execute(*parsed);
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      if (parsed->directive) continue;
      const uint64_t instructions = cpu != nullptr ? cpu->total_instructions() - before : 0;
      run.calls.push_back({number, without_comment(line), instructions, took.count()});
      if (profile) profile(run.calls.back(), by_offset);
    }
    executor.finish();
  } catch (...) {
    out << "line " << number << ": " << runner::line_failure(std::current_exception()).message << '\n';
  }
  run.printed = out.str();
  if (after) after(host);
  const std::span<const uint32_t> words = host.pc().adapter().words();
  run.planes.assign(words.begin(), words.end());
  return run;
}

// The handshake's result is the resident size, which is the image's own.
inline std::string without_resident_size(const std::string& printed) {
  const std::string key = "driver_entry: result=";
  std::istringstream lines(printed);
  std::string out;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(key)) line = key + "N" + line.substr(std::min(line.find(' ', key.size()), line.size()));
    out += line + "\n";
  }
  return out;
}

// The plane words that differ, as a count (0: the same screen and off-screen memory).
inline size_t differing_words(const ScriptRun& a, const ScriptRun& b) {
  if (a.planes.size() != b.planes.size()) return a.planes.size() + b.planes.size();
  size_t n = 0;
  for (size_t i = 0; i < a.planes.size(); ++i) n += a.planes[i] != b.planes[i];
  return n;
}

}  // namespace planar16::image_test
