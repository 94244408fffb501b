// The fuzzers' kept findings, replayed as they were found: the inputs of
// tests/fuzz_findings/script/ through the runner, those of host_call/ through the host
// harness as the host-call fuzz target decodes them (planar16_fuzz_seeds turns a script
// into the latter). Each once made the program fault, hang or take too long (the
// stroke text across the 16-bit wrap took 0.27 s); run under the sanitizers, as CI
// does, a replay that touches memory outside its objects fails, and every replay must
// end. Each finding's fix is also pinned by a test of its own beside the code it mended.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "host_calls.hpp"
#include "planar16/host/host.hpp"
#include "planar16/runner/output_file.hpp"
#include "planar16/runner/runner.hpp"

namespace planar16 {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> findings(const std::string& kind) {
  std::vector<fs::path> paths;
  for (const auto& entry : fs::directory_iterator(fs::path(PLANAR16_FUZZ_FINDINGS_DIR) / kind)) {
    if (entry.is_regular_file() && !entry.path().filename().string().starts_with('.')) paths.push_back(entry.path());
  }
  return paths;
}

std::string contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(FuzzFindings, ScriptsRunToTheirEnd) {
  const std::vector<fs::path> scripts = findings("script");
  EXPECT_FALSE(scripts.empty());
  for (const fs::path& path : scripts) {
    std::istringstream script(contents(path));
    std::ostringstream out, err;
      runner::RunOptions options;
    options.files = &runner::dropped_files();
    const int status = runner::run_script(script, options, out, err);
    EXPECT_NE(status, runner::kExitFault) << path << ": " << err.str();
  }
}

TEST(FuzzFindings, HostCallsRunToTheirEnd) {
  const std::vector<fs::path> inputs = findings("host_call");
  EXPECT_FALSE(inputs.empty());
  for (const fs::path& path : inputs) {
    const std::string bytes = contents(path);
    host::Host host;
    fuzz::run_host_calls(host, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  }
}

}  // namespace
}  // namespace planar16
