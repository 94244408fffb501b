#pragma once
// Real-mode memory as the driver sees it: host records, its own image and its DOS
// blocks. Every access names a far address; the implementation wraps at 1 MB, so no
// address can reach outside the memory.
#include "planar16/base/span.hpp"
#include "planar16/base/types.hpp"
#include "planar16/platform/far_address.hpp"

namespace planar16 {

class RealModeMemory {
 public:
  virtual ~RealModeMemory() = default;

  virtual uint8_t read8(FarAddress at) const = 0;
  virtual void write8(FarAddress at, uint8_t value) = 0;

  // Little-endian words; the second byte is at offset + 1 of the same segment.
  uint16_t read16(FarAddress at) const {
    return static_cast<uint16_t>(read8(at) | (read8(at.plus(1)) << 8));
  }
  void write16(FarAddress at, uint16_t value) {
    write8(at, static_cast<uint8_t>(value));
    write8(at.plus(1), static_cast<uint8_t>(value >> 8));
  }

  // The bytes at `at`, at.plus(1), …, as a far pointer walks them: the offset wraps
  // within at's segment. The default bodies are the byte loops; an implementation that
  // overrides them keeps exactly that behaviour.
  virtual void read_block(FarAddress at, Span<uint8_t> bytes) const {
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = read8(at.plus(static_cast<uint16_t>(i)));
  }
  virtual void write_block(FarAddress at, Span<const uint8_t> bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) write8(at.plus(static_cast<uint16_t>(i)), bytes[i]);
  }
};

}  // namespace planar16
