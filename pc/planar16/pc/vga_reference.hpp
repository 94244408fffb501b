#pragma once
// The VGA-compatible adapter as a register manual describes it: four byte planes, a
// latch of four bytes, and each memory write taken through the hardware's steps in
// their order, one plane at a time, with nothing derived or cached. It is the oracle
// that EmulatedAdapter's packed words, run loops and vector clones are tested against;
// it keeps the same registers, implemented bits, power-on values and windows, and its
// run operations are VideoAdapter's byte loops. Slow by design: for tests.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "planar16/pc/vga.hpp"
#include "planar16/platform/video_adapter.hpp"

namespace planar16::pc {

class ReferenceAdapter final : public planar16::VideoAdapter {
 public:
  static constexpr uint32_t kPlaneBytes = EmulatedAdapter::kPlaneBytes;
  static constexpr int kPlanes = EmulatedAdapter::kPlanes;

  ReferenceAdapter();

  void write_port(uint16_t port, uint8_t value) override;
  uint8_t read_port(uint16_t port) override;
  uint8_t read_memory(uint16_t segment, uint16_t offset) override;
  void write_memory(uint16_t segment, uint16_t offset, uint8_t value) override;

  // Direct access for tests; addresses wrap at 128 KB, planes at 4.
  uint8_t plane_byte(int plane, uint32_t address) const { return planes_[plane & 3][address % kPlaneBytes]; }
  void set_plane_byte(int plane, uint32_t address, uint8_t value) { planes_[plane & 3][address % kPlaneBytes] = value; }
  uint8_t latch(int plane) const { return latch_[plane & 3]; }

 private:
  // The plane address that offset of segment shows, or nothing where the memory map
  // leaves it unmapped.
  std::optional<uint32_t> plane_address(uint16_t segment, uint16_t offset) const;

  std::array<std::vector<uint8_t>, kPlanes> planes_;
  std::array<uint8_t, kPlanes> latch_{};
  uint8_t sequencer_index_ = 0;
  uint8_t graphics_index_ = 0;
  SequencerValues sequencer_ = kTextModeSequencer;
  GraphicsValues graphics_ = kTextModeGraphics;
};

}  // namespace planar16::pc
