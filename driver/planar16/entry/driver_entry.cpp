#include "planar16/driver.hpp"
#include "planar16/entry/image_layout.hpp"
#include "planar16/entry/operation_table.hpp"

namespace planar16 {

uint16_t driver_entry(Driver& d, FarAddress block) {
  RealModeMemory& m = d.platform.memory;
  const uint16_t request = m.read16(block.plus(6));
  if (request == kRequestColourCount || request == kRequestColourCountAndNotice) {
    m.write16(block.plus(8), kColourCount);
  }
  if (request != kRequestColourCount) {
    d.platform.dos.resize_memory(d.code_segment, d.resident_paragraphs);
    d.platform.dos.display_string({d.code_segment, kNoticeOffset});
  }
  m.write16(block, kInterfaceCode);
  m.write16(block.plus(2), kOperationTableOffset);
  m.write16(block.plus(4), d.code_segment);
  return d.resident_paragraphs;
}

}  // namespace planar16
