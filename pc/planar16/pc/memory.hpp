#pragma once
// The emulated PC's 1 MB of real-mode memory. Linear addresses wrap at 1 MB as on an
// 8086 without the A20 line, so no far address reaches outside the array.
#include <cstdint>
#include "planar16/base/span.hpp"
#include <vector>

#include "planar16/platform/memory.hpp"

namespace planar16::pc {

class Memory final : public planar16::RealModeMemory {
 public:
  static constexpr uint32_t kSize = 0x100000;

  Memory();  // all bytes 0

  uint8_t read8(planar16::FarAddress at) const override;
  void write8(planar16::FarAddress at, uint8_t value) override;
  void read_block(planar16::FarAddress at, planar16::Span<uint8_t> bytes) const override;
  void write_block(planar16::FarAddress at, planar16::Span<const uint8_t> bytes) override;

  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }

  // Bulk accesses run through consecutive linear addresses from `at`, wrapping at 1 MB
  // (unlike read16, they are not confined to at's segment).
  void fill(planar16::FarAddress at, uint32_t size, uint8_t value);
  void copy_in(planar16::FarAddress at, planar16::Span<const uint8_t> bytes);
  void copy_out(planar16::FarAddress at, planar16::Span<uint8_t> bytes) const;

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace planar16::pc
