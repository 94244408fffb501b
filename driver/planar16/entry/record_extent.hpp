#pragma once
// How much of each host record a call reads, and how much of each variable it writes:
// what a capture of the call must keep so that a replay reads the same bytes. Records
// that do not tell their own length take it from the call's parameters (RecordLength).
//
//   NUL-terminated string   up to its NUL, at most 255 bytes (no call reads more)
//   CountedString           the count byte and its count of bytes; an empty one with
//                           the byte after the count, which the driver reads
//   PointList               `count` pairs of words (none for a count below 1)
//   bitmap                  rows x bytes_per_row bytes, or for a turned bitmap
//                           (src_last_row + 1) x (src_last_col / 8 + 1)
//
// Every extent is cut at 65535 bytes, all a far pointer reaches in its segment.
#include "planar16/base/types.hpp"
#include "planar16/entry/frame.hpp"
#include "planar16/entry/operation_table.hpp"
#include "planar16/platform/memory.hpp"

namespace planar16 {

inline constexpr uint32_t kMaxRecordBytes = 0xFFFF;
inline constexpr uint16_t kMaxStringScan = 255;
inline constexpr uint16_t kBandDescriptorBytes = 6;  // offset, segment, bytes per row

// The bytes, from its first, of the record that far input parameter `index` of the
// call laid out as `op` addresses in the frame `f`; strings are scanned in `memory` for
// their end.
uint32_t record_extent(const RecordLayout& op, const Frame& f, int index, const RealModeMemory& memory);

// The bytes an output parameter of kind `kind` writes.
constexpr uint16_t output_bytes(Param kind) {
  return kind == Param::byte_out ? 1 : kind == Param::word_out ? 2 : kBandDescriptorBytes;
}

}  // namespace planar16
