#pragma once
// A real-mode far address and the 20-bit linear address it names.
#include "planar16/base/types.hpp"

namespace planar16 {

struct FarAddress {
  uint16_t segment = 0;
  uint16_t offset = 0;

  // segment × 16 + offset, wrapping at 1 MB as an 8086 without the A20 line does.
  constexpr uint32_t linear() const {
    return ((uint32_t{segment} << 4) + offset) & 0xFFFFFu;
  }
  // The address `bytes` further on in the same segment (the offset wraps at 64 KB).
  constexpr FarAddress plus(uint16_t bytes) const {
    return {segment, static_cast<uint16_t>(offset + bytes)};
  }
  friend constexpr bool operator==(FarAddress, FarAddress) = default;
};

// Where an operation writes a result for its caller: a word, a byte, or a band's record
// (offset, segment and bytes per row, three words). Types of their own, so that neither
// the operation nor its handler can take an output for an address it reads.
struct WordOut {
  FarAddress at;
};
struct ByteOut {
  FarAddress at;
};
struct BandOut {
  FarAddress at;
};

}  // namespace planar16
