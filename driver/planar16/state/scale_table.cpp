/*
 * Keeps a table of quotients in real-mode memory so that mapping an offset can skip the division.
 * A block is installed first; set_scale then checks that a divisor's build fits before having it
 * written, and scale_offset reads only entries below the recorded build length.
 */
#include "planar16/state/scale_table.hpp"

#include "planar16/base/algorithm.hpp"
#include "planar16/driver.hpp"

namespace planar16 {
namespace {

FarAddress entry_address(const Driver& d, uint16_t i) {
  return {d.graphics.scale_table_segment, static_cast<uint16_t>(2 * i)};
}

void write_entry(Driver& d, uint16_t i, uint16_t value) {
  d.platform.memory.write16(entry_address(d, i), value);
}

}  // namespace

void install_scale_table(Driver& d, uint16_t segment, uint32_t entries) {
  // Clamping comes before narrowing: 65536 entries become 32768, where a bare cast would give 0.
  const auto reachable = static_cast<uint16_t>(min(entries, kScaleTableAddressable));
  d.graphics.scale_table_segment = segment;
  d.graphics.scale_table_entries = reachable;
  d.graphics.scale_table_built = 0;
  // With no divisor recorded, set_scale builds again even for the divisor used last.
  d.drawing.table_scale = kTableNotBuilt;
  for (uint32_t i = 0; i < reachable; ++i) {
    write_entry(d, static_cast<uint16_t>(i), static_cast<uint16_t>(i));
  }
}

void drop_scale_table(Driver& d) {
  d.graphics.scale_table_segment = 0;
  d.graphics.scale_table_entries = 0;
  d.graphics.scale_table_built = 0;
  d.drawing.table_scale = kTableNotBuilt;
}

// Each value goes into `divisor` consecutive entries; entries past the build keep what
// they held.
void build_scale_table(Driver& d, uint16_t divisor) {
  const uint32_t entries = build_entries(divisor);
  uint16_t value = 0;
  uint16_t left_for_value = divisor;
  for (uint32_t i = 0; i < entries; ++i) {
    write_entry(d, static_cast<uint16_t>(i), value);
    // Counting down replaces a division per entry: divisor 3 writes 0, 0, 0, 1, 1, 1.
    if (--left_for_value == 0) {
      ++value;
      left_for_value = divisor;
    }
  }
  d.graphics.scale_table_built = static_cast<uint16_t>(entries);
  d.drawing.table_scale = divisor;
}

bool scale_table_holds(const Driver& d, uint16_t divisor) {
  return d.graphics.scale_table_segment != 0 &&
         build_entries(divisor) <= d.graphics.scale_table_entries;
}

// The caller keeps i below scale_table_built, as scale_offset does.
uint16_t scale_table_entry(const Driver& d, uint16_t i) {
  return d.platform.memory.read16(entry_address(d, i));
}

}  // namespace planar16
