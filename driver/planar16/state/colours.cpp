#include "planar16/state/colours.hpp"

#include "planar16/driver.hpp"
#include "planar16/video/frame_buffer.hpp"

namespace planar16 {
namespace {

constexpr uint8_t kLastColour = 15;

static_assert(PlaneMaskMap[7] == 0x08 && PlaneMaskMap[8] == 0x07 && PlaneMaskMap[kLastColour] == 0x0F);

}  // namespace

// Colours above 15 are ignored.
void set_colour(Driver& d, uint8_t host_colour) {
  if (host_colour > kLastColour) return;
  const uint8_t stored = d.colours.colour_map[host_colour];
  d.drawing.colour = stored;
  d.video.plane_mask = PlaneMaskMap[stored];
}

uint8_t get_colour(const Driver& d) { return d.drawing.colour; }

// Every colour but 0 becomes 15 drawn with XOR; the plane mask changes at once, the
// stored colour does not.
void highlight_mode(Driver& d) {
  for (uint8_t c = 1; c <= kLastColour; ++c) d.colours.colour_map[c] = DefaultColourMap[kLastColour];
  d.video.plane_mask = PlaneMaskMap[kLastColour];
  d.video.raster_function = kFunctionXor;
}

void normal_mode(Driver& d) {
  d.video.raster_function = kFunctionOr;
  d.colours.colour_map = DefaultColourMap;
}

void xor_mode(Driver& d) {
  d.video.raster_function = kFunctionXor;
  d.colours.colour_map = DefaultColourMap;
}

}  // namespace planar16
