#pragma once
// The loadable image's layout: header, OperationTable and the native entry gates, and
// the load-time entry that the host calls once.
#include "planar16/base/array.hpp"
#include "planar16/base/string_view.hpp"
#include "planar16/base/types.hpp"
#include "planar16/driver.hpp"
#include "planar16/entry/resident_size.hpp"
#include "planar16/platform/far_address.hpp"

namespace planar16 {

class Frame;

inline constexpr StringView kNotice = "planar16 1024x768 16-colour planar display driver loaded\r\n$";

// Header offsets.
inline constexpr uint16_t kDescriptionPointerOffset = 3;  // far pointer: offset, then segment
inline constexpr uint16_t kNoticeOffset = 7;
inline constexpr uint16_t kNoticeBytes = 80;
inline constexpr uint16_t kReturnStubsOffset = 0x57;  // ten far returns, for 0, 2, … 18 bytes
inline constexpr uint16_t kDescriptionOffset = 0xDB;  // right after the OperationTable
inline constexpr uint16_t kGatesOffset = 0x110;
inline constexpr uint16_t kGateBytes = 4;
inline constexpr uint16_t kDriverEntryGate = 52;  // gates 0–51 are the slots

static_assert(kNotice.size() <= kNoticeBytes && kNotice.ends_with("\r\n$"));
static_assert(kDescriptionOffset + kDescription.size() + 1 <= kGatesOffset);

// The InterfaceBlock: the host's five words, each named by its byte offset from the
// block's far address.
struct InterfaceBlock {
  static constexpr uint16_t interface_code = 0;  // written: kInterfaceCode
  static constexpr uint16_t table_offset = 2;    // written: the OperationTable's offset
  static constexpr uint16_t table_segment = 4;   // written: the driver's code segment
  static constexpr uint16_t host_request = 6;    // read
  static constexpr uint16_t colour_count = 8;    // written for the colour-count requests
  static constexpr uint16_t bytes = 10;
};

// The InterfaceBlock words.
inline constexpr uint16_t kInterfaceCode = 13;
inline constexpr uint16_t kRequestColourCount = 0xA55A;  // colour count, no resize, no notice
inline constexpr uint16_t kRequestColourCountAndNotice = 0xA55B;
inline constexpr uint16_t kColourCount = 16;

constexpr uint16_t gate_offset(uint16_t gate) {
  return static_cast<uint16_t>(kGatesOffset + gate * kGateBytes);
}

// driver_entry: the handshake, with the far address of the host's InterfaceBlock.
uint16_t driver_entry(Driver& d, FarAddress block);

}  // namespace planar16
