// How much of its stack the real-mode image uses over every example, the in-contract
// worst-case calls and the kept fuzz findings, run as `planar16 run --image` runs them,
// and what it keeps resident (code, static data and the stack; it has no heap): printed,
// with the room left, and checked against the room there is. The out-of-contract
// diagonal bands, which take Unicorn minutes, have a disabled test of their own.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "data_use.hpp"
#include "planar16/host/host.hpp"
#include "planar16/runner/executor.hpp"
#include "planar16/runner/runner.hpp"
#include "planar16/runner/script.hpp"
#include "planar16/unicorn/image_cpu.hpp"

namespace planar16::image_test {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kMostResidentParagraphs = 0x1400;  // 80 KB, as the link also checks

std::vector<uint8_t> bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct ScriptUse {
  DataUse use;
  uint64_t most_instructions = 0;  // in one call
  std::string failure;  // the line that failed and why; empty when every line ran
};

ScriptUse run_on_image(const fs::path& script, std::shared_ptr<const DriverImage> image) {
  host::HostOptions options;
  options.image = std::move(image);
  unicorn::ImageCpu* cpu = nullptr;
  options.processor = unicorn::image_processor(&cpu);
  host::Host host(std::move(options));
  std::ostringstream out;
  runner::Executor executor(host, kRequestColourCount, out, runner::dropped_files());
  std::ifstream lines(script);
  ScriptUse run;
  int number = 0;
  try {
    for (std::string line; std::getline(lines, line);) {
      ++number;
      if (const std::optional<runner::ScriptLine> parsed = runner::parse_line(line)) executor.execute(*parsed);
    }
    executor.finish();
  } catch (...) {
    run.failure = "line " + std::to_string(number) + ": " + runner::line_failure(std::current_exception()).message;
  }
  run.use = data_use(host.pc().memory(), host.code_segment());
  run.most_instructions = cpu->most_instructions();
  return run;
}

struct Most {
  uint16_t bytes = 0;
  std::string where;
  void take(uint16_t used, const fs::path& script) {
    if (used <= bytes) return;
    bytes = used;
    where = script.filename().string();
  }
};

// Every script of the three folders; `long_bands` keeps the out-of-contract diagonal bands.
void measure(bool long_bands) {
  const auto image = std::make_shared<const DriverImage>(host::image_from_file(bytes_of(PLANAR16_IMAGE_FILE)));
  Most stack;
  DataUse room;
  int scripts = 0;
  for (const char* dir : {PLANAR16_EXAMPLES_DIR, PLANAR16_WORST_CALLS_DIR, PLANAR16_FUZZ_SCRIPTS_DIR}) {
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() != ".calls") continue;
      const bool worst = dir == std::string_view(PLANAR16_WORST_CALLS_DIR);
      const bool fuzz = dir == std::string_view(PLANAR16_FUZZ_SCRIPTS_DIR);
      if (!long_bands && ((worst && !name.starts_with("in_contract_")) || (fuzz && name.starts_with("diagonal_band_")))) {
        continue;
      }
      ++scripts;
      const ScriptUse r = run_on_image(entry.path(), image);
      EXPECT_EQ(r.failure, "") << entry.path();
      std::printf("%-72s stack %5u, at most %11llu instructions a call\n", name.c_str(), r.use.stack_used,
                  static_cast<unsigned long long>(r.most_instructions));
      stack.take(r.use.stack_used, entry.path());
      room = r.use;
    }
  }
  EXPECT_GE(scripts, 10);
  std::printf("over %d scripts: stack %u of %u bytes (%u left; most in %s)\n", scripts, stack.bytes, room.stack_bytes,
              room.stack_bytes - stack.bytes, stack.where.c_str());
  std::printf("resident %Xh of at most %Xh paragraphs (%Xh left): code %u bytes, static data %u bytes, stack %u bytes\n",
              room.resident_paragraphs, kMostResidentParagraphs, kMostResidentParagraphs - room.resident_paragraphs,
              room.code_bytes, room.static_bytes, room.stack_bytes);
  EXPECT_LT(stack.bytes, room.stack_bytes);
  EXPECT_LE(room.resident_paragraphs, kMostResidentParagraphs);
}

TEST(ImageMemory, StackStaysWithinItsRoomOverEveryScriptAndTheImageWithinItsResidentLimit) { measure(false); }

// With the out-of-contract bands, some minutes on Unicorn: run with
// --gtest_also_run_disabled_tests.
TEST(ImageMemory, DISABLED_StackStaysWithinItsRoomWithTheLongBands) { measure(true); }

}  // namespace
}  // namespace planar16::image_test
