#pragma once
// The pen's stroke: the primitive under the solid line operations and the stroke font.
// Each stroke is drawn as a host's line_rel draws it, since a stroke-font string must
// look the same as the same lines drawn by the host.
#include "planar16/base/types.hpp"

namespace planar16 {

struct Driver;

// A stroke from the current position by (dx, dy): the current position moves to its
// unclipped end, and the segment is clipped to the clip window, mapped to the device
// and drawn solid (one pixel when its ends map to one). line_rel and line are this
// stroke; the stroke font draws each pen-down move with it.
void draw_stroke(Driver& d, int16_t dx, int16_t dy);

}  // namespace planar16
