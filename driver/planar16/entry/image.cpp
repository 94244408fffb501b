/*
 * Builds the code segment's bytes once from the layout constants, leaving zero wherever nothing is
 * placed. Table entries and the opening jump lead to gates, each carrying its own number.
 */
#include "planar16/entry/image.hpp"

#include "planar16/driver.hpp"
#include "planar16/entry/operation_table.hpp"
#include "planar16/platform/native_gate.hpp"

namespace planar16 {
namespace {

constexpr uint8_t kNearJump = 0xE9;
constexpr uint8_t kFarReturn = 0xCB;
constexpr uint8_t kFarReturnPop = 0xCA;

// Low byte first, the order in which the processor reads a word.
void put16(std::vector<uint8_t>& bytes, uint16_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

DriverImage build_image() {
  // The one relocation is offset 5, the segment half of the description pointer.
  DriverImage image{std::vector<uint8_t>(kCodeParagraphs * 16u, 0), {kDescriptionPointerOffset + 2},
                    kResidentParagraphs};
  std::vector<uint8_t>& b = image.bytes;

  b[0] = kNearJump;
  // A near jump counts from the following instruction, at offset 3: gate 52 lies at 0x1E0, so the
  // displacement is 0x1DD.
  put16(b, 1, static_cast<uint16_t>(gate_offset(kDriverEntryGate) - 3));
  put16(b, kDescriptionPointerOffset, kDescriptionOffset);
  put16(b, kDescriptionPointerOffset + 2, 0);  // the code segment, fixed up at load
  for (size_t i = 0; i < kNotice.size(); ++i) b[kNoticeOffset + i] = static_cast<uint8_t>(kNotice[i]);

  uint16_t at = kReturnStubsOffset;
  b[at++] = kFarReturn;
  // One plain return and nine of three bytes take 28 bytes, 0x57 up to 0x73.
  for (uint16_t pop = 2; pop <= 18; pop += 2) {
    b[at++] = kFarReturnPop;
    put16(b, at, pop);
    at += 2;
  }

  for (int slot = 0; slot < kOperationCount; ++slot) {
    put16(b, static_cast<uint16_t>(kOperationTableOffset + 2 * slot), gate_offset(static_cast<uint16_t>(slot)));
  }
  for (size_t i = 0; i < kDescription.size(); ++i) b[kDescriptionOffset + i] = static_cast<uint8_t>(kDescription[i]);

  // The bound is inclusive because the handshake's gate follows the slots' gates.
  for (uint16_t gate = 0; gate <= kDriverEntryGate; ++gate) {
    const uint16_t g = gate_offset(gate);
    b[g] = kNativeGateOpcode0;
    b[g + 1] = kNativeGateOpcode1;
    put16(b, g + 2, gate);
  }
  return image;
}

}  // namespace

const DriverImage& driver_image() {
  static const DriverImage image = build_image();
  return image;
}

}  // namespace planar16
