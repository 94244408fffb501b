#pragma once
// Where an image of real code keeps the variables a harness shows without calling it
// (the drawing state, the graphics mode's variables): a record in the image's data,
// found in the file by its tag and read where the image was loaded. The image fills
// it in when it makes its driver object, at the first call; until then the variables
// hold their load-time values. The native driver's variables are C++ objects and need
// none.
#include "planar16/base/array.hpp"
#include "planar16/base/optional.hpp"
#include "planar16/base/span.hpp"
#include "planar16/base/types.hpp"
#include "planar16/mode/graphics_mode.hpp"
#include "planar16/state/drawing_state.hpp"

namespace planar16 {

inline constexpr Array<uint8_t, 8> kStateMapTag = {'P', '1', '6', 'S', 'T', 'M', 'A', 'P'};

struct StateMap {
  Array<uint8_t, 8> tag = kStateMapTag;
  uint16_t self = 0;            // the record's offset in the data segment; 0 = not filled in
  uint16_t drawing = 0;         // the DrawingState's offset in the data segment
  uint16_t graphics = 0;        // the GraphicsModeState's offset
  uint16_t drawing_bytes = 0;   // their sizes as the image was built
  uint16_t graphics_bytes = 0;
};
inline constexpr uint16_t kStateMapBytes = 18;
static_assert(sizeof(StateMap) == kStateMapBytes);

// Where the first record lies in `image`, if there is one.
constexpr Optional<uint32_t> find_state_map(Span<const uint8_t> image) {
  for (size_t at = 0; at + kStateMapBytes <= image.size(); ++at) {
    bool tagged = true;
    for (size_t i = 0; i < kStateMapTag.size() && tagged; ++i) tagged = image[at + i] == kStateMapTag[i];
    if (tagged) return static_cast<uint32_t>(at);
  }
  return kNoValue;
}

// Whether an image built with `map` lays the two out as this build does.
constexpr bool same_layout(const StateMap& map) {
  return map.drawing_bytes == sizeof(DrawingState) && map.graphics_bytes == sizeof(GraphicsModeState);
}

}  // namespace planar16
