/*
 * Measures the record a far input parameter addresses: the string kinds are measured in memory,
 * while point lists and bitmaps take their length from other words of the same frame.
 */
#include "planar16/entry/record_extent.hpp"

namespace planar16 {
namespace {

// Parameter `index` of `op`, as a signed word.
int32_t signed_param(const RecordLayout& op, const Frame& f, int index) {
  return static_cast<int16_t>(f.word(op.first_word(index)));
}

// With signed_param, a count word of FFFFh arrives as −1 and gives 0, not 65535.
uint32_t at_least_zero(int32_t n) { return n > 0 ? static_cast<uint32_t>(n) : 0; }

uint32_t string_extent(const RealModeMemory& memory, FarAddress at) {
  for (uint16_t i = 0; i < kMaxStringScan; ++i) {
    if (memory.read8(at.plus(i)) == 0) return i + 1u;
  }
  return kMaxStringScan;
}

uint32_t counted_string_extent(const RealModeMemory& memory, FarAddress at) {
  const uint8_t count = memory.read8(at);
  return count == 0 ? 2u : 1u + count;
}

uint32_t bitmap_extent(const RecordLayout& op, const Frame& f) {
  const RecordLength& n = op.record_length;
  // Only the low byte of the word counts, so 0100h is orientation 0 too.
  if ((signed_param(op, f, n.orientation) & 0xFF) == 0) {
    return at_least_zero(signed_param(op, f, n.rows)) * at_least_zero(signed_param(op, f, n.bytes_per_row));
  }
  const int32_t last_col = signed_param(op, f, n.last_col);
  const int32_t last_row = signed_param(op, f, n.last_row);
  if (last_col < 0 || last_row < 0) return 0;
  // Both are last indices, hence the added ones: last_col 9 and last_row 3 give 4 rows of 2 bytes,
  // 8 in all.
  return static_cast<uint32_t>((last_row + 1) * (last_col / 8 + 1));
}

}  // namespace

uint32_t record_extent(const RecordLayout& op, const Frame& f, int index, const RealModeMemory& memory) {
  const FarAddress at = f.far_address(op.first_word(index));
  uint32_t bytes = 0;
  switch (op.kinds[index]) {
    case Param::string: bytes = string_extent(memory, at); break;
    case Param::counted_string: bytes = counted_string_extent(memory, at); break;
    case Param::point_list: bytes = 4 * at_least_zero(signed_param(op, f, op.record_length.count)); break;
    default: bytes = bitmap_extent(op, f); break;
  }
  // A point list of 32767 entries comes to 131068 bytes and is cut to 65535.
  return bytes < kMaxRecordBytes ? bytes : kMaxRecordBytes;
}

}  // namespace planar16
