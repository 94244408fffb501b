#include "planar16/pc/vga_reference.hpp"

namespace planar16::pc {

namespace {

constexpr bool bit(uint8_t value, int n) { return ((value >> n) & 1) != 0; }
// A bit spread over a whole byte, as set/reset and write mode 2 spread theirs.
constexpr uint8_t spread(bool set) { return set ? 0xFF : 0x00; }

// What memory map select (graphics register 6, bits 2–3) lets the planes answer:
// 0 A0000h–BFFFFh (128 KB), 1 A0000h–AFFFFh, 2 B0000h–B7FFFh, 3 B8000h–BFFFFh. The
// first address of the range is plane address 0.
struct Range {
  uint32_t first;
  uint32_t last;
};
constexpr std::array<Range, 4> MemoryMaps = {{
    {0xA0000, 0xBFFFF},
    {0xA0000, 0xAFFFF},
    {0xB0000, 0xB7FFF},
    {0xB8000, 0xBFFFF},
}};

}  // namespace

ReferenceAdapter::ReferenceAdapter() {
  for (std::vector<uint8_t>& plane : planes_) plane.assign(kPlaneBytes, 0);
}

// Each register keeps only the bits it implements; indices past the last register and
// other ports are ignored on write and read FFh.
void ReferenceAdapter::write_port(uint16_t port, uint8_t value) {
  if (port == kSequencerIndexPort) sequencer_index_ = value;
  if (port == kGraphicsIndexPort) graphics_index_ = value;
  if (port == kSequencerDataPort && sequencer_index_ < sequencer_.size()) {
    sequencer_[sequencer_index_] = value & SequencerImplementedBits[sequencer_index_];
  }
  if (port == kGraphicsDataPort && graphics_index_ < graphics_.size()) {
    graphics_[graphics_index_] = value & GraphicsImplementedBits[graphics_index_];
  }
}

uint8_t ReferenceAdapter::read_port(uint16_t port) {
  if (port == kSequencerIndexPort) return sequencer_index_;
  if (port == kGraphicsIndexPort) return graphics_index_;
  if (port == kSequencerDataPort && sequencer_index_ < sequencer_.size()) return sequencer_[sequencer_index_];
  if (port == kGraphicsDataPort && graphics_index_ < graphics_.size()) return graphics_[graphics_index_];
  return 0xFF;
}

// Only the two window segments reach the adapter; within them the physical address
// decides.
std::optional<uint32_t> ReferenceAdapter::plane_address(uint16_t segment, uint16_t offset) const {
  if (segment != kWindowA && segment != kWindowB) return std::nullopt;
  const uint32_t physical = uint32_t{segment} * 16 + offset;
  const Range& map = MemoryMaps[(graphics_[kGraphicsMiscellaneous] >> 2) & 0x03];
  if (physical < map.first || physical > map.last) return std::nullopt;
  return physical - map.first;
}

uint8_t ReferenceAdapter::read_memory(uint16_t segment, uint16_t offset) {
  const std::optional<uint32_t> address = plane_address(segment, offset);
  if (!address) return 0xFF;
  // Every read, in either read mode, loads all four planes into the latch.
  for (int p = 0; p < kPlanes; ++p) latch_[p] = planes_[p][*address];

  // Read mode 0 (mode register bit 3 clear): the byte of the plane read map select names.
  if (!bit(graphics_[kGraphicsMode], 3)) return latch_[graphics_[kGraphicsReadMapSelect] & 0x03];

  // Read mode 1, colour compare: bit i is 1 where pixel i's colour matches colour
  // compare in every plane that colour don't care includes (all 1s when it includes none).
  uint8_t result = 0xFF;
  for (int p = 0; p < kPlanes; ++p) {
    if (!bit(graphics_[kGraphicsColourDontCare], p)) continue;
    result &= static_cast<uint8_t>(~(latch_[p] ^ spread(bit(graphics_[kGraphicsColourCompare], p))));
  }
  return result;
}

void ReferenceAdapter::write_memory(uint16_t segment, uint16_t offset, uint8_t data) {
  const std::optional<uint32_t> address = plane_address(segment, offset);
  if (!address) return;
  const uint8_t write_mode = graphics_[kGraphicsMode] & 0x03;
  const uint8_t rotate_count = graphics_[kGraphicsDataRotate] & 0x07;
  const uint8_t function = (graphics_[kGraphicsDataRotate] >> 3) & 0x03;
  const uint8_t set_reset = graphics_[kGraphicsSetReset];
  const uint8_t enable_set_reset = graphics_[kGraphicsEnableSetReset];
  const uint8_t map_mask = sequencer_[kSequencerMapMask];

  // 1. Rotate: write modes 0 and 3 rotate the data byte right by the rotate count.
  const auto rotated =
      static_cast<uint8_t>(rotate_count == 0 ? data : (data >> rotate_count) | (data << (8 - rotate_count)));

  // The bit mask register selects the bits that step 4 takes from the result; write
  // mode 3 ANDs it with the rotated data.
  uint8_t bit_mask = graphics_[kGraphicsBitMask];
  if (write_mode == 3) bit_mask &= rotated;

  for (int p = 0; p < kPlanes; ++p) {
    uint8_t written = latch_[p];  // write mode 1: the latch as it is, no other step applies
    if (write_mode != 1) {
      // 2. Set/reset: the plane's source byte. Write mode 0 takes the set/reset bit in the
      // planes enable set/reset selects and the rotated data in the others; write mode 2
      // spreads data bit p over plane p (no rotation); write mode 3 always takes set/reset.
      uint8_t source = 0;
      switch (write_mode) {
        case 0: source = bit(enable_set_reset, p) ? spread(bit(set_reset, p)) : rotated; break;
        case 2: source = spread(bit(data, p)); break;
        default: source = spread(bit(set_reset, p)); break;
      }
      // 3. Logic function (function select) of the source with the plane's latch byte.
      uint8_t result = source;
      switch (function) {
        case 0: break;  // replace
        case 1: result = source & latch_[p]; break;
        case 2: result = source | latch_[p]; break;
        default: result = source ^ latch_[p]; break;
      }
      // 4. Bit mask: bits inside the mask take the result, the others the latch's bits.
      written = static_cast<uint8_t>((result & bit_mask) | (latch_[p] & ~bit_mask));
    }
    // 5. Plane enable: only the planes of the map mask are written; the others keep
    // their bytes.
    if (bit(map_mask, p)) planes_[p][*address] = written;
  }
}

}  // namespace planar16::pc
