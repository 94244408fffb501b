#pragma once
// The ScaleTable: the lookup that divides logical offsets by the scale divisor. It
// lives in its DOS block in real-mode memory, one unsigned word per entry, reached
// through a 16-bit byte offset; entry i holds i div table_scale for every i the last
// build wrote.
#include "planar16/base/types.hpp"

namespace planar16 {

struct Driver;

// A 16-bit byte offset reaches entries 0 to 32767.
inline constexpr uint32_t kScaleTableAddressable = 0x8000;
// A build covers the screen width, or as much of it as 32767 entries allow.
inline constexpr uint32_t kScaleTableSpanPixels = 1024;
inline constexpr uint32_t kLargestBuildEntries = 32767;

// Entries a build for `divisor` (1 to 32767) writes: values × divisor.
constexpr uint32_t build_entries(uint16_t divisor) {
  const uint32_t full_span = uint32_t{divisor} * kScaleTableSpanPixels;
  const uint32_t values = full_span < kScaleTableAddressable ? kScaleTableSpanPixels
                                                             : kLargestBuildEntries / divisor;
  return values * divisor;
}
static_assert(build_entries(3) == 3072 && build_entries(31) == 31744);
static_assert(build_entries(32) == 1023 * 32 && build_entries(40) == 32760 && build_entries(64) == 511 * 64);

// Takes the block at `segment` as the table: its first `entries` entries (at most the
// addressable ones) are set to their own index and no build is held.
void install_scale_table(Driver& d, uint16_t segment, uint32_t entries);
// No table and no build (the block has been freed or was never there).
void drop_scale_table(Driver& d);
// Writes the build for `divisor` and records it as held. The caller has checked that
// the divisor is 2 to 32767 and that the table holds build_entries(divisor) entries.
void build_scale_table(Driver& d, uint16_t divisor);
// Whether the table exists and holds the entries a build for `divisor` writes.
bool scale_table_holds(const Driver& d, uint16_t divisor);
// ScaleTable[i] as it stands in memory.
uint16_t scale_table_entry(const Driver& d, uint16_t i);

}  // namespace planar16
