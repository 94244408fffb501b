// The slowest single calls known, one benchmark per call script in bench/worst_calls/:
// the script's lines set up a freshly loaded driver and its last call line is the call
// timed, through the runner's executor and the calling frame, exactly as `planar16 run`
// makes it; the set-up is made anew, untimed, before each timed call. Every call must
// stay well within 50 ms (the `worst_ms` column: the slowest of the calls timed). The
// scripts named in_contract_* are in-contract calls of the same kinds, the baselines
// of the others. A new worst case is a new script in that folder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "planar16/entry/image.hpp"
#include "planar16/host/host.hpp"
#include "planar16/runner/executor.hpp"
#include "planar16/runner/script.hpp"

namespace {

namespace fs = std::filesystem;
using planar16::runner::ScriptLine;

// The set-up is untimed and may take far longer than the call, so the count is fixed.
constexpr int kCallsTimed = 30;

struct WorstCall {
  std::vector<ScriptLine> setup;
  ScriptLine call;
};

WorstCall read_worst_call(const fs::path& path) {
  std::ifstream file(path);
  std::vector<ScriptLine> lines;
  for (std::string text; std::getline(file, text);) {
    if (std::optional<ScriptLine> line = planar16::runner::parse_line(text)) lines.push_back(std::move(*line));
  }
  const auto last_call = std::find_if(lines.rbegin(), lines.rend(), [](const ScriptLine& l) { return !l.directive; });
  if (last_call == lines.rend()) return {};
  return {{lines.begin(), std::prev(last_call.base())}, *last_call};
}

// A driver loaded and set up by the script's lines.
struct SetUp {
  explicit SetUp(const WorstCall& w) {
    for (const ScriptLine& line : w.setup) executor.execute(line);
  }
  planar16::host::Host host;
  std::ostream discard{nullptr};
  planar16::runner::Executor executor{host, planar16::kRequestColourCount, discard};
};

void time_worst_call(benchmark::State& state, const fs::path& path) {
  const WorstCall w = read_worst_call(path);
  try {
    SetUp(w).executor.execute(w.call);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  double worst = 0;
  for (auto _ : state) {
    SetUp s(w);
    const auto start = std::chrono::steady_clock::now();
    s.executor.execute(w.call);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    worst = std::max(worst, took.count());
  }
  state.counters["worst_ms"] = worst * 1000;
}

const bool kRegistered = [] {
  std::vector<fs::path> scripts;
  for (const auto& entry : fs::directory_iterator(PLANAR16_WORST_CALLS_DIR)) {
    if (entry.path().extension() == ".calls") scripts.push_back(entry.path());
  }
  std::sort(scripts.begin(), scripts.end());
  for (const fs::path& script : scripts) {
    benchmark::RegisterBenchmark(("WorstCall/" + script.stem().string()).c_str(), time_worst_call, script)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(kCallsTimed);
  }
  return true;
}();

}  // namespace
