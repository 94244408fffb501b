#pragma once
// State the text operations keep between calls.
#include "planar16/base/array.hpp"
#include "planar16/base/types.hpp"

namespace planar16 {

struct TextState {
  // ConversionBuffer: a count byte and up to 255 characters.
  Array<uint8_t, 256> conversion_buffer{};
  uint8_t alternate_pending = 0;  // the stroke font's one-shot escape
};

}  // namespace planar16
