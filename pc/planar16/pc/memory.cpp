/*
 * Holds the 1 MB as one flat byte array. Block reads and writes are cut where the 16-bit offset
 * wraps, and each piece goes on to the linear copies, which cut again where the address wraps at 1
 * MB.
 */
#include "planar16/pc/memory.hpp"

#include <algorithm>
#include <cstring>

namespace planar16::pc {

namespace {

// Length of the piece that starts at `linear` and stops at the 1 MB wrap.
uint32_t chunk_before_wrap(uint32_t linear, uint64_t remaining) {
  // `linear` must be below kSize, or the subtraction underflows. From FFFF0h with 40h bytes
  // remaining the piece is 10h long.
  return static_cast<uint32_t>(std::min<uint64_t>(remaining, Memory::kSize - linear));
}

constexpr uint32_t kSegmentBytes = 0x10000;

// Calls piece(address, first, length) for the stretches of a far block that stay
// within its segment: the offset wraps at 64 KB, as a far pointer's does.
template <class Piece>
void for_each_in_segment(planar16::FarAddress at, size_t size, Piece piece) {
  size_t done = 0;
  while (done < size) {
    // From offset FFF0h, 20h bytes go as 10h there and 10h at offset 0 of the same segment.
    const auto length = static_cast<size_t>(std::min<uint64_t>(size - done, kSegmentBytes - at.offset));
    piece(at, done, length);
    done += length;
    // A full 64 KB piece casts to 0, which is right: the offset was 0 and wraps back to it.
    at = at.plus(static_cast<uint16_t>(length));
  }
}

}  // namespace

Memory::Memory() : bytes_(kSize, 0) {}

// The index is unchecked and relies on linear() staying below 1 MB.
uint8_t Memory::read8(planar16::FarAddress at) const { return bytes_[at.linear()]; }

void Memory::write8(planar16::FarAddress at, uint8_t value) { bytes_[at.linear()] = value; }

void Memory::read_block(planar16::FarAddress at, planar16::Span<uint8_t> bytes) const {
  for_each_in_segment(at, bytes.size(), [&](planar16::FarAddress from, size_t first, size_t length) {
    copy_out(from, bytes.subspan(first, length));
  });
}

void Memory::write_block(planar16::FarAddress at, planar16::Span<const uint8_t> bytes) {
  for_each_in_segment(at, bytes.size(), [&](planar16::FarAddress to, size_t first, size_t length) {
    copy_in(to, bytes.subspan(first, length));
  });
}

void Memory::fill(planar16::FarAddress at, uint32_t size, uint8_t value) {
  uint32_t linear = at.linear();
  uint64_t remaining = size;
  while (remaining > 0) {
    const uint32_t chunk = chunk_before_wrap(linear, remaining);
    std::memset(bytes_.data() + linear, value, chunk);
    remaining -= chunk;
    // The mask works because kSize is a power of two: 100000h becomes 0. A size above 1 MB goes
    // over the same bytes again.
    linear = (linear + chunk) & (kSize - 1);
  }
}

void Memory::copy_in(planar16::FarAddress at, planar16::Span<const uint8_t> bytes) {
  uint32_t linear = at.linear();
  size_t done = 0;
  while (done < bytes.size()) {
    const uint32_t chunk = chunk_before_wrap(linear, bytes.size() - done);
    // memcpy requires that the caller's bytes do not overlap the stretch written here.
    std::memcpy(bytes_.data() + linear, bytes.data() + done, chunk);
    done += chunk;
    linear = (linear + chunk) & (kSize - 1);
  }
}

void Memory::copy_out(planar16::FarAddress at, planar16::Span<uint8_t> bytes) const {
  uint32_t linear = at.linear();
  size_t done = 0;
  while (done < bytes.size()) {
    const uint32_t chunk = chunk_before_wrap(linear, bytes.size() - done);
    std::memcpy(bytes.data() + done, bytes_.data() + linear, chunk);
    done += chunk;
    linear = (linear + chunk) & (kSize - 1);
  }
}

}  // namespace planar16::pc
