/*
 * Answers the host's handshake through the block it passes: reads the request word, does what that
 * asks for, then writes where the operation table lies.
 */
#include "planar16/driver.hpp"
#include "planar16/entry/image_layout.hpp"
#include "planar16/entry/operation_table.hpp"
#include "planar16/entry/resident_size.hpp"

namespace planar16 {

Driver::Driver(Platform p) : Driver(p, kResidentParagraphs) {}

uint16_t driver_entry(Driver& d, FarAddress block) {
  RealModeMemory& m = d.platform.memory;
  const uint16_t request = m.read16(block.plus(InterfaceBlock::host_request));
  if (request == kRequestColourCount || request == kRequestColourCountAndNotice) {
    m.write16(block.plus(InterfaceBlock::colour_count), kColourCount);
  }
  // 0xA55A skips both calls, 0xA55B gets them and the colour count, and other values get them
  // without the count. Both calls use code_segment, so it must be set beforehand.
  if (request != kRequestColourCount) {
    d.platform.dos.resize_memory(d.code_segment, d.resident_paragraphs);
    d.platform.dos.display_string({d.code_segment, kNoticeOffset});
  }
  m.write16(block.plus(InterfaceBlock::interface_code), kInterfaceCode);
  m.write16(block.plus(InterfaceBlock::table_offset), kOperationTableOffset);
  m.write16(block.plus(InterfaceBlock::table_segment), d.code_segment);
  return d.resident_paragraphs;
}

}  // namespace planar16
