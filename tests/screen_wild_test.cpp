// Any arguments at all, in or out of the host's contract: the operations come back and
// read or write nothing outside their objects (the sanitizer build watches).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "lines_support.hpp"

namespace planar16 {
namespace {

using Wild = test::HostScreen;

// One generator with a fixed seed drives every choice, so a failing call number can be reproduced.
// The same host serves all 20000 calls, so clip, origin, scale and mode set by one call carry into
// later ones.
TEST_F(Wild, AnyArgumentsComeBack) {
  std::mt19937 rng(7404);
  // Mixes four ranges: any 16-bit word, -50 to 2049 around the screen, 0x7FF0 to 0x800F across the
  // sign change, and 0 to 15. A remainder of 10 in the second gives -40, passed as 0xFFD8.
  auto word = [&]() -> uint16_t {
    switch (rng() % 4) {
      case 0: return static_cast<uint16_t>(rng());
      case 1: return static_cast<uint16_t>(static_cast<int>(rng() % 2100) - 50);
      case 2: return static_cast<uint16_t>(0x7FF0 + rng() % 32);
      default: return static_cast<uint16_t>(rng() % 16);
    }
  };
  for (int i = 0; i < 20000; ++i) {
    const int what = static_cast<int>(rng() % 12);
    h.begin_call();
    host::Words words;
    int slot = 0;
    if (what == 0) {
      slot = find_operation("set_clip");
      words = {word(), word(), word(), word()};
    } else if (what == 1) {
      slot = find_operation("set_origin");
      words = {word(), word()};
    } else if (what == 2) {
      slot = find_operation("set_scale");
      // Kept to 1 to 8, so a zero scale is never passed.
      words = {static_cast<uint16_t>(1 + rng() % 8)};
    } else if (what <= 5) {
      slot = find_operation("draw_bitmap");
      // The size, 0 to 599 bytes, is independent of the row count and row width pushed below.
      std::vector<uint8_t> bits(rng() % 600);
      for (uint8_t& b : bits) b = static_cast<uint8_t>(rng());
      host::push_far(words, rng() % 8 == 0 ? h.driver().graphics.scratch_start : h.place(bits));
      for (int k = 0; k < 7; ++k) words.push_back(word());
    } else if (what <= 7) {
      slot = find_operation(rng() % 3 ? "place_cursor" : "set_cursor_style");
      words = {word(), word(), word()};
      // This operation takes two words, so the third is dropped.
      if (slot == find_operation("set_cursor_style")) words.pop_back();
    } else if (what == 8) {
      slot = find_operation("save_region");
      words = {word(), word(), word(), word()};
    } else if (what == 9) {
      // Takes no words, and may come before any save_region.
      slot = find_operation("restore_region");
    } else if (what == 10) {
      slot = find_operation("read_band");
      words = {word(), word()};
      host::push_far(words, rng() % 8 == 0 ? h.driver().graphics.scratch_start : h.place_output(6));
    } else {
      slot = find_operation(rng() % 2 ? "leave_graphics" : "xor_mode");
      // Runs before the chosen operation, so a leave_graphics still comes last.
      if (rng() % 2) enter(static_cast<uint16_t>(rng() % 70));
    }
    const host::CallResult r = h.call(slot, words);
    ASSERT_TRUE(r.returned) << "call " << i << ": " << r.error;
  }
}

}  // namespace
}  // namespace planar16
