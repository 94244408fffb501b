// The driver image planar16.drv run on Unicorn's x86 through the runner's executor,
// against the native driver: every example, every worst call, and seeded random scripts of all 52 operations print the same lines (but for
// the handshake's resident size, which is the image's own) and leave the same four
// planes, with every memory access of the image inside its segments' 64 KB.
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "image_support.hpp"
#include "random_scripts.hpp"

namespace planar16::image_test {
namespace {

const Driven& the_image() {
  static const Driven image = image_driven(PLANAR16_IMAGE_FILE);
  return image;
}

// No in-contract call may take the image more than 10 million instructions, about two
// seconds on a 33 MHz 386.
constexpr uint64_t kMostInstructions = 10'000'000;

// In contract, every call keeps to the bound.
enum class Contract { in, out };
void expect_same_run(const std::string& script, const std::string& what, Contract contract) {
  const ScriptRun native = run_script(script, kNative);
  const ScriptRun image = run_script(script, the_image());
  for (const CallCost& call : contract == Contract::in ? image.calls : std::vector<CallCost>{}) {
    EXPECT_LE(call.instructions, kMostInstructions) << what << ":" << call.line << ": " << call.text;
  }
  EXPECT_EQ(without_resident_size(image.printed), without_resident_size(native.printed)) << what;
  EXPECT_EQ(differing_words(image, native), 0u) << what << ": plane words differ";
  EXPECT_FALSE(native.printed.starts_with("line ") || native.printed.find("\nline ") != std::string::npos)
      << what << ": " << native.printed;
}

std::string test_name(const testing::TestParamInfo<fs::path>& info) { return info.param.stem().string(); }

class Example : public testing::TestWithParam<fs::path> {};

TEST_P(Example, PrintsAndDrawsAsTheNativeDriver) {
  expect_same_run(file_text(GetParam()), GetParam().string(), Contract::in);
}

INSTANTIATE_TEST_SUITE_P(Image, Example, testing::ValuesIn(scripts_in(PLANAR16_EXAMPLES_DIR)), test_name);

class WorstCall : public testing::TestWithParam<fs::path> {};

// The bound holds for those in contract; the others are out of the host's contract.
TEST_P(WorstCall, PrintsAndDrawsAsTheNativeDriver) {
  const std::string name = GetParam().stem().string();
  expect_same_run(file_text(GetParam()), GetParam().string(),
                  name.starts_with("in_contract_") ? Contract::in : Contract::out);
}

INSTANTIATE_TEST_SUITE_P(Image, WorstCall, testing::ValuesIn(scripts_in(PLANAR16_WORST_CALLS_DIR)), test_name);

// 320 scripts of 16 random calls each, in shards that run side by side.
constexpr int kShards = 16;
constexpr int kScriptsPerShard = 20;
constexpr int kCallsPerScript = 16;

class RandomScripts : public testing::TestWithParam<int> {};

TEST_P(RandomScripts, PrintAndDrawAsTheNativeDriver) {
  for (int i = 0; i < kScriptsPerShard; ++i) {
    const auto seed = static_cast<uint32_t>(GetParam() * kScriptsPerShard + i);
    const std::string script = RandomScript(seed).make(kCallsPerScript);
    expect_same_run(script, "seed " + std::to_string(seed) + ":\n" + script, Contract::in);
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Image, RandomScripts, testing::Range(0, kShards));

TEST(Image, RandomScriptsCallEveryOperation) {
  std::set<std::string> called;
  for (int seed = 0; seed < kShards * kScriptsPerShard; ++seed) {
    std::istringstream lines(RandomScript(static_cast<uint32_t>(seed)).make(kCallsPerScript));
    for (std::string line; std::getline(lines, line);) called.insert(line.substr(0, line.find(' ')));
  }
  for (const OperationInfo& op : OperationTable) EXPECT_TRUE(called.contains(std::string(op.name))) << std::string_view(op.name);
}

// The command line: --image runs the file, and a fault of the image is an internal
// fault (status 1) that names the call.
TEST(Image, PlanarRunTakesTheImageFile) {
  const std::string hello = (fs::path(PLANAR16_EXAMPLES_DIR) / "hello.calls").string();
  const auto run = [](std::vector<std::string_view> args, std::string& out, std::string& err) {
    std::istringstream in;
    std::ostringstream o, e;
    const int status = runner::run_command_line(args, in, o, e);
    out = o.str();
    err = e.str();
    return status;
  };
  std::string native, image, err;
  ASSERT_EQ(run({"run", hello}, native, err), runner::kExitOk) << err;
  ASSERT_EQ(run({"run", hello, "--image", PLANAR16_IMAGE_FILE}, image, err), runner::kExitOk) << err;
  EXPECT_EQ(without_resident_size(image), without_resident_size(native));
  EXPECT_NE(image, native) << "the resident size is the image's";

  const fs::path truncated = fs::path(testing::TempDir()) / "truncated.drv";
  std::vector<uint8_t> bytes = file_bytes(PLANAR16_IMAGE_FILE);
  bytes.resize(0x400);  // the header and the first code, none of the rest
  std::ofstream(truncated, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const fs::path enter = fs::path(testing::TempDir()) / "enter.calls";
  std::ofstream(enter) << "enter_graphics 1\n";
  EXPECT_EQ(run({"run", enter.string(), "--image", truncated.string()}, image, err), runner::kExitFault);
  EXPECT_TRUE(err.starts_with(enter.string() + ":1: internal fault: driver_entry did not return: ")) << err;
}

}  // namespace
}  // namespace planar16::image_test
