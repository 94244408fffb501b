#pragma once
// State the text operations keep between calls.
#include <array>
#include <cstdint>

namespace planar16 {

struct TextState {
  // ConversionBuffer: a count byte and up to 255 characters.
  std::array<uint8_t, 256> conversion_buffer{};
  uint8_t alternate_pending = 0;  // the stroke font's one-shot escape
};

}  // namespace planar16
