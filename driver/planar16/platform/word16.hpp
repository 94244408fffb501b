#pragma once
// Arithmetic on 16-bit words as the driver's processor does it. Coordinates, offsets
// and sizes are words: sums and products wrap modulo 65536, a negation of 8000h gives
// 8000h again, and whether a word compares as signed or unsigned is the caller's choice.
#include "planar16/base/types.hpp"

namespace planar16 {

// Two signed words that go together: a position, or an offset from one.
struct Point16 {
  int16_t x = 0;
  int16_t y = 0;
  friend constexpr bool operator==(Point16, Point16) = default;
};

// The low 16 bits of `value` as a signed word.
constexpr int16_t wrap(int32_t value) { return static_cast<int16_t>(value); }

// The low 16 bits of `value` as an unsigned word (an offset within a window).
constexpr uint16_t wrap_unsigned(uint32_t value) { return static_cast<uint16_t>(value); }

// |v| by the word negation: −32768 has no positive word, so it stays 8000h, which a
// signed comparison takes as −32768 and an unsigned one as 32768.
constexpr int16_t magnitude(int16_t v) { return v < 0 ? wrap(-int32_t{v}) : v; }

// a < b with both taken as unsigned words.
constexpr bool unsigned_less(int16_t a, int16_t b) {
  return static_cast<uint16_t>(a) < static_cast<uint16_t>(b);
}

// Whether some t in first … last (first ≤ last) has its word in lo … hi (none when
// lo > hi).
constexpr bool wraps_into(int32_t first, int32_t last, int16_t lo, int16_t hi) {
  if (lo > hi) return false;
  if (last - first >= 0xFFFF) return true;
  const int32_t from = wrap(first);
  const int32_t to = from + (last - first);
  return (from <= hi && to >= lo) || to >= int32_t{lo} + 0x10000;
}

static_assert(wrap(32767 + 1) == -32768 && wrap(-32768 - 1) == 32767 && wrap(0x12345) == 0x2345);
static_assert(wrap_unsigned(0xFF80 + 128) == 0 && wrap_unsigned(0u - 128u) == 0xFF80);
static_assert(magnitude(-5) == 5 && magnitude(7) == 7 && magnitude(-32767) == 32767);
static_assert(magnitude(-32768) == -32768 && unsigned_less(5, magnitude(-32768)));
static_assert(wraps_into(32760, 32775, -32768, -32760) && !wraps_into(32760, 32775, -32750, 0));
static_assert(wraps_into(-5, 5, 0, 0) && !wraps_into(1, 65535, 0, 0) && wraps_into(1, 65536, 0, 0));

}  // namespace planar16
