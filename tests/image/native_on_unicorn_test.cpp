// The host harness with Unicorn's x86 making its far calls: the native image's jumps
// and far returns run on the real processor and its gates reach the driver, and every
// example prints and draws what it does with the emulated PC's own processor.
#include <gtest/gtest.h>

#include "image_support.hpp"

namespace planar16::image_test {
namespace {

TEST(UnicornHost, TheNativeImageRunsEveryExampleAsTheEmulatedPcDoes) {
  int examples = 0;
  for (const fs::path& path : scripts_in(PLANAR16_EXAMPLES_DIR)) {
    ++examples;
    const std::string script = file_text(path);
    const ScriptRun on_unicorn = run_script(script, kNativeOnUnicorn);
    const ScriptRun native = run_script(script, kNative);
    EXPECT_EQ(on_unicorn.printed, native.printed) << path;
    EXPECT_EQ(differing_words(on_unicorn, native), 0u) << path;
    EXPECT_EQ(native.printed.find("line "), std::string::npos) << path << ": " << native.printed;
    ASSERT_FALSE(on_unicorn.calls.empty());
    EXPECT_GT(on_unicorn.calls.front().instructions, 0u);  // the jump at offset 0 at least
  }
  EXPECT_GE(examples, 7);
}

}  // namespace
}  // namespace planar16::image_test
