/*
 * Sets up the empty per-row x extents for the clip window and copies them to real-mode memory;
 * store writes the rows as they stand, so it belongs after the last record.
 */
#include "planar16/shapes/span_buffer.hpp"

#include "planar16/base/algorithm.hpp"
#include "planar16/base/array.hpp"
#include "planar16/platform/memory.hpp"
#include "planar16/platform/word16.hpp"
#include "planar16/state/drawing_state.hpp"
#include "planar16/video/frame_buffer.hpp"

namespace planar16 {
namespace {

int16_t saturated(int32_t value) {
  return static_cast<int16_t>(clamp<int32_t>(value, kInt16Min, kInt16Max));
}

}  // namespace

int16_t SpanBuffer::row_limit(const DrawingState& s) {
  // With clip rows 0 to 767 and origin_y 100, the window gives 767 and the screen 667, so the last
  // entry is 667.
  const int16_t window_rows = wrap(s.clip_ymax - s.clip_ymin);
  const int16_t screen_rows = wrap(kMaxRow - s.origin_y);
  return min<int16_t>(min(window_rows, screen_rows), kCapacity - 1);
}

// last_row_ is computed from first_row_ and limit_, so both must stay declared before it.
SpanBuffer::SpanBuffer(const DrawingState& s)
    : first_row_(s.clip_ymin), limit_(row_limit(s)), last_row_(wrap(first_row_ + limit_)) {
  if (limit_ < 0) last_row_ = int32_t{first_row_} - 1;
  const SpanRow empty{saturated(int32_t{s.clip_xmax} + 2), saturated(int32_t{s.clip_xmin} - 2)};
  for (int i = 0; i <= limit_; ++i) rows_[static_cast<size_t>(i)] = empty;
}

void SpanBuffer::store(RealModeMemory& memory, FarAddress at) const {
  if (limit_ < 0) return;
  const size_t bytes = (static_cast<size_t>(limit_) + 1) * sizeof(SpanRow);
  if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
    memory.write_block(at, {reinterpret_cast<const uint8_t*>(rows_.data()), bytes});
  } else {
    Array<uint8_t, kCapacity * sizeof(SpanRow)> little{};
    // i counts words, not rows: i = 3 is row 1's max_x and fills bytes 6 and 7.
    for (size_t i = 0; i < bytes / 2; ++i) {
      const auto word = static_cast<uint16_t>(i % 2 == 0 ? rows_[i / 2].min_x : rows_[i / 2].max_x);
      little[2 * i] = static_cast<uint8_t>(word);
      little[2 * i + 1] = static_cast<uint8_t>(word >> 8);
    }
    memory.write_block(at, {little.data(), bytes});
  }
}

}  // namespace planar16
