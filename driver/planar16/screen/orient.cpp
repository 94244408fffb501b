// The bitmap transform: an optional top-to-bottom mirror into the ScratchBuffer's upper
// half, then a turn bit by bit into cleared memory at its start.
#include "planar16/base/algorithm.hpp"
#include "planar16/base/array.hpp"
#include "planar16/base/span.hpp"
#include "planar16/base/types.hpp"
#include "planar16/driver.hpp"
#include "planar16/mode/graphics_mode.hpp"
#include "planar16/screen/screen.hpp"

namespace planar16 {
namespace {

constexpr uint32_t kScratchBytes = uint32_t{kScratchParagraphs} * 16;
constexpr uint32_t kHalfBytes = kScratchMiddleOffset;
constexpr uint8_t kMirrorFirst = 0x04;
// (A + 9) × (C + 9) must stay below this for the cleared area's 16-bit arithmetic.
constexpr uint32_t kLargestProduct = 0xFFFF;

enum class Turn { none, counter_clockwise, half, clockwise };

// With the mirror first only bits 0 to 2 count; without it, 1 and 3 are the quarter
// turns and every other value the half turn.
Turn turn_of(uint8_t code) {
  const auto t = static_cast<uint8_t>((code & kMirrorFirst) != 0 ? (code ^ 2) & 3 : code);
  if (t == 0) return Turn::none;
  if (t == 1) return Turn::counter_clockwise;
  if (t == 3) return Turn::clockwise;
  return Turn::half;
}

// Words cleared before a turn: ((A + 9) × (C + 9) / 8 + 1) / 2 + 1, 16-bit arithmetic.
constexpr uint16_t cleared_words(uint32_t product) {
  return static_cast<uint16_t>((((product >> 3) + 1) >> 1) + 1);
}
// So a turn alone always fits the buffer, and a mirror's copy (C + 1) × (A / 8 + 1),
// below (A + 9) × (C + 9) / 8, always fits its half; only a turn after the mirror can
// clear into the copy, by its last word.
static_assert(2u * cleared_words(kLargestProduct) <= kScratchBytes);
static_assert(kLargestProduct / 8 < kHalfBytes);
static_assert(2u * cleared_words(kLargestProduct) > kHalfBytes);
// The stored bitmap, (C + 1) × (A / 8 + 1) bytes, below (A + 9) × (C + 9) / 8, and the
// turned one, as many bytes as are cleared, have rooms of those sizes on the stack.
constexpr size_t kStoredRoom = kLargestProduct / 8;
constexpr size_t kTurnedRoom = 2u * cleared_words(kLargestProduct);

struct Stored {
  int a, c;     // last column and last row
  int row_bytes;  // A / 8 + 1
  bool pixel(Span<const uint8_t> bits, int r, int k) const {
    return (bits[static_cast<size_t>(r * row_bytes + (k >> 3))] & (0x80 >> (k & 7))) != 0;
  }
};

void set_pixel(Span<uint8_t> out, int row_bytes, int r, int k) {
  out[static_cast<size_t>(r * row_bytes + (k >> 3))] |= static_cast<uint8_t>(0x80 >> (k & 7));
}

// One test per stored pixel, one OR per set one; the bits right of column A are not read.
void turn_bits(const Stored& s, Span<const uint8_t> bits, Turn turn, Span<uint8_t> out) {
  const int turned_bytes = s.c / 8 + 1;
  for (int r = 0; r <= s.c; ++r) {
    for (int k = 0; k <= s.a; ++k) {
      if ((k & 7) == 0 && bits[static_cast<size_t>(r * s.row_bytes + (k >> 3))] == 0) {
        k += 7;  // a byte without a set pixel
        continue;
      }
      if (!s.pixel(bits, r, k)) continue;
      switch (turn) {
        case Turn::counter_clockwise: set_pixel(out, turned_bytes, s.a - k, r); break;
        case Turn::clockwise: set_pixel(out, turned_bytes, k, s.c - r); break;
        default: set_pixel(out, s.row_bytes, s.c - r, s.a - k); break;
      }
    }
  }
}

}  // namespace

// The stored bitmap is read whole before anything is written, so one that lies in the
// ScratchBuffer itself (a band read back) is transformed as it was.
bool orient_bitmap(Driver& d, FarAddress bits, int16_t src_last_col, int16_t src_last_row, uint8_t orientation,
                   int32_t screen_bytes, FarAddress& result) {
  const GraphicsModeState& g = d.graphics;
  if (g.scratch_start.segment == 0 || src_last_col < 0 || src_last_row < 0) return false;
  const uint32_t area = (uint32_t{static_cast<uint16_t>(src_last_col)} + 9) * (uint32_t{static_cast<uint16_t>(src_last_row)} + 9);
  if (area > kLargestProduct) return false;
  const bool mirror = (orientation & kMirrorFirst) != 0;
  const Turn turn = turn_of(orientation);
  const uint32_t cleared_bytes = 2u * cleared_words(area);
  if (mirror && turn != Turn::none && cleared_bytes > kHalfBytes) return false;
  const uint32_t room = mirror ? kHalfBytes : kScratchBytes;
  if (screen_bytes < 0 || static_cast<uint32_t>(screen_bytes) > room) return false;

  const Stored s{src_last_col, src_last_row, src_last_col / 8 + 1};
  const auto row_bytes = static_cast<size_t>(s.row_bytes);
  Array<uint8_t, kStoredRoom> stored_room;
  const Span<uint8_t> stored(stored_room.data(), static_cast<size_t>(s.c + 1) * row_bytes);
  d.platform.memory.read_block(bits, stored);
  if (mirror) {
    // The rows in reverse order, swapped in place: no second copy of the bitmap.
    const auto row_at = [&](int r) { return stored.data() + static_cast<size_t>(r) * row_bytes; };
    for (int r = 0, q = s.c; r < q; ++r, --q) {
      for (size_t i = 0; i < row_bytes; ++i) swap(row_at(r)[i], row_at(q)[i]);
    }
    d.platform.memory.write_block(g.scratch_middle, stored);
    if (turn == Turn::none) {
      result = g.scratch_middle;
      return true;
    }
  }
  Array<uint8_t, kTurnedRoom> turned_room;
  const Span<uint8_t> turned(turned_room.data(), cleared_bytes);
  for (uint8_t& b : turned) b = 0;
  turn_bits(s, stored, turn, turned);
  d.platform.memory.write_block(g.scratch_start, turned);
  result = g.scratch_start;
  return true;
}

}  // namespace planar16
