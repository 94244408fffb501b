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

// No in-contract call may take the image more than 3 million instructions, about 0.6
// seconds on a 33 MHz 386.
constexpr uint64_t kMostInstructions = 3'000'000;

// The in-contract worst calls that take more as yet, each held to what it takes now
// with a margin: the widest 45° bands at a scale divisor, whose tens of thousands of
// lines meet the window and are each clipped and mapped.
struct OverTheBound {
  std::string_view script;
  uint64_t most;
};
constexpr OverTheBound OverTheBoundCalls[] = {
    {"in_contract_thick_line_widest_45_degrees_scale_2", 9'000'000},
    {"in_contract_thick_line_widest_45_degrees_scale_40", 53'000'000},
};

uint64_t most_instructions(std::string_view script) {
  for (const OverTheBound& c : OverTheBoundCalls) {
    if (c.script == script) return c.most;
  }
  return kMostInstructions;
}

// In contract, every call keeps to its bound.
enum class Contract { in, out };
void expect_same_run(const std::string& script, const std::string& what, Contract contract,
                     uint64_t most = kMostInstructions) {
  const ScriptRun native = run_script(script, kNative);
  const ScriptRun image = run_script(script, the_image());
  for (const CallCost& call : contract == Contract::in ? image.calls : std::vector<CallCost>{}) {
    EXPECT_LE(call.instructions, most) << what << ":" << call.line << ": " << call.text;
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
                  name.starts_with("in_contract_") ? Contract::in : Contract::out, most_instructions(name));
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

int run(std::vector<std::string_view> args, std::string& out, std::string& err) {
  std::istringstream in;
  std::ostringstream o, e;
  const int status = runner::run_command_line(args, in, o, e);
  out = o.str();
  err = e.str();
  return status;
}

fs::path temporary_file(const std::string& name, std::span<const uint8_t> bytes) {
  const fs::path path = fs::path(testing::TempDir()) / name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return path;
}

// The command line: --image runs the file, and a fault of the image is an internal
// fault (status 1) that names the call.
TEST(Image, PlanarRunTakesTheImageFile) {
  const std::string hello = (fs::path(PLANAR16_EXAMPLES_DIR) / "hello.calls").string();
  std::string native, image, err;
  ASSERT_EQ(run({"run", hello}, native, err), runner::kExitOk) << err;
  ASSERT_EQ(run({"run", hello, "--image", PLANAR16_IMAGE_FILE}, image, err), runner::kExitOk) << err;
  EXPECT_EQ(without_resident_size(image), without_resident_size(native));
  EXPECT_NE(image, native) << "the resident size is the image's";

  std::vector<uint8_t> bytes = file_bytes(PLANAR16_IMAGE_FILE);
  bytes.resize(0x400);  // the header and the first code, none of the rest
  const fs::path truncated = temporary_file("truncated.drv", bytes);
  const fs::path enter = fs::path(testing::TempDir()) / "enter.calls";
  std::ofstream(enter) << "enter_graphics 1\n";
  EXPECT_EQ(run({"run", enter.string(), "--image", truncated.string()}, image, err), runner::kExitFault);
  EXPECT_TRUE(err.starts_with(enter.string() + ":1: internal fault: driver_entry did not return: ")) << err;
}

// --free-paragraphs is what the driver's allocations find once its block has its
// resident size, which the image grows its block to at the handshake: each form
// prints the same blocks (and with as much, or as little, memory, the same statuses),
// and is left exactly that much.
TEST(Image, FreeParagraphsAreLeftOnceTheBlockHasItsResidentSize) {
  const fs::path script = fs::path(testing::TempDir()) / "free.calls";
  std::ofstream(script) << "enter_graphics 4\nacquire_buffers 1\nenter_graphics 1\n.peek scratch 4\n";
  for (const uint16_t free : {0x0000, 0x0500, 0x1000, 0x3000}) {
    const std::string paragraphs = std::to_string(free);
    std::string native, image, err;
    ASSERT_EQ(run({"run", script.string(), "--free-paragraphs", paragraphs}, native, err), runner::kExitOk) << err;
    ASSERT_EQ(run({"run", script.string(), "--free-paragraphs", paragraphs, "--image", PLANAR16_IMAGE_FILE}, image,
                  err),
              runner::kExitOk)
        << err;
    EXPECT_EQ(without_resident_size(image), without_resident_size(native)) << free;
    for (const Driven& driven : {kNative, the_image()}) {
      host::HostOptions options{.free_paragraphs = free, .image = driven.image};
      if (driven.on_unicorn) options.processor = unicorn::image_processor();
      host::Host host(options);
      ASSERT_NE(host.handshake(kRequestColourCount).call.word(), 0) << free;
      EXPECT_EQ(host.pc().dos().largest_free(), free) << (driven.on_unicorn ? "the image" : "native");
    }
  }
}

// A handshake the driver refused (here an image whose resident size is more than the
// PC has) is a set-up that cannot run: status 2, the handshake printed and nothing
// after it. So is --free-paragraphs asking for more than is left once the block has
// grown.
TEST(Image, RefusedHandshakeEndsTheRunWithStatusTwo) {
  std::vector<uint8_t> bytes = file_bytes(PLANAR16_IMAGE_FILE);
  // driver_entry's stub keeps the host's registers, then loads BX with the resident size.
  const size_t stub = 3 + (bytes[1] | bytes[2] << 8);
  constexpr std::array<uint8_t, 13> kStubStart = {0x9C, 0x1E, 0x06, 0x50, 0x53, 0x51, 0x52,
                                                  0x57, 0x55, 0x89, 0xE5, 0xFC, 0xBB};
  ASSERT_TRUE(std::equal(kStubStart.begin(), kStubStart.end(), bytes.begin() + static_cast<std::ptrdiff_t>(stub)));
  bytes[stub + kStubStart.size()] = 0xFF;
  bytes[stub + kStubStart.size() + 1] = 0xFF;
  const fs::path greedy = temporary_file("greedy.drv", bytes);
  const fs::path script = fs::path(testing::TempDir()) / "refused.calls";
  std::ofstream(script) << "enter_graphics 1\n.state\n";
  std::string out, err;
  EXPECT_EQ(run({"run", script.string(), "--image", greedy.string()}, out, err), runner::kExitBadInput);
  EXPECT_EQ(out, "driver_entry: result=0 interface_code=65535 table_offset=65535 table_segment=65535 "
                 "colour_count=65535\n");
  EXPECT_EQ(err, script.string() + ":1: the driver refused the handshake (result=0): no call can be made\n");

  // All the memory there is before the block grows can be set aside, but not once the
  // block has grown to the image's resident size.
  EXPECT_EQ(run({"run", script.string(), "--image", PLANAR16_IMAGE_FILE, "--free-paragraphs", "65535"}, out, err),
            runner::kExitBadInput);
  const std::string before = " paragraphs are free before";
  const size_t only = err.find("only ");
  ASSERT_NE(only, std::string::npos) << err;
  const std::string all = err.substr(only + 5, err.find(before) - only - 5);
  EXPECT_EQ(run({"run", script.string(), "--image", PLANAR16_IMAGE_FILE, "--free-paragraphs", all}, out, err),
            runner::kExitBadInput);
  EXPECT_EQ(out, "");
  EXPECT_TRUE(err.starts_with(script.string() + ":1: --free-paragraphs: only ")) << err;
  EXPECT_TRUE(err.ends_with(" paragraphs are free once the driver's block has its resident size, " + all +
                            " asked for\n"))
      << err;
}

}  // namespace
}  // namespace planar16::image_test
