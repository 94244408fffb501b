// Rectangles cleared, filled and inverted: one clip-and-map body, three device routines.
#include "planar16/base/algorithm.hpp"
#include "planar16/base/types.hpp"
#include "planar16/driver.hpp"
#include "planar16/lines/lines.hpp"
#include "planar16/lines/rectangles.hpp"
#include "planar16/platform/word16.hpp"
#include "planar16/state/drawing_state.hpp"
#include "planar16/video/frame_buffer.hpp"
#include "planar16/video/walks.hpp"

namespace planar16 {
namespace {

int16_t scaled(const Driver& d, int16_t offset) {
  return static_cast<int16_t>(scale_offset(d, static_cast<uint16_t>(offset)));
}

// The corner offsets from the window's minimum on one axis, clamped to the window.
// False when the rectangle misses it. A window empty on this axis (wmin > wmax) would
// leave the clamped corners crossed, so it draws nothing too.
bool clamp_to_window(int16_t c1, int16_t c2, int16_t wmin, int16_t wmax, int16_t& lo, int16_t& hi) {
  if (c1 > c2) return false;
  if (c1 > wmax) return false;
  if (c2 < wmin) return false;
  lo = c1 > wmin ? wrap(c1 - wmin) : 0;
  hi = wrap(min(c2, wmax) - wmin);
  return lo <= hi;
}

// Out of contract (a clip window that maps off the screen) the mapped rectangle is cut
// to the screen; one whose corners wrapped out of order draws nothing.
bool cut_to_screen(int16_t& lo, int16_t& hi, int16_t last) {
  if (lo > hi || hi < 0 || lo > last) return false;
  lo = max<int16_t>(lo, 0);
  hi = min(hi, last);
  return true;
}

}  // namespace

// With the AND function a 0 bit clears its pixel in all planes and a 1 bit keeps it,
// so the masks go complemented and whole bytes as 00h.
void clear_device_rect(FrameBuffer& fb, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  clear_setup(fb);
  if (x1 == x2) {
    write_column(fb, x1, y1, y2, static_cast<uint8_t>(~BitMask[x1 & 7]));
  } else {
    write_box(fb, x1, y1, x2, y2, kSpanMasksComplemented);
  }
  normal_reset(fb);
}

void invert_device_rect(FrameBuffer& fb, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  xor_setup(fb);
  enable_all_planes(fb);
  if (x1 == x2) {
    uint16_t last = write_column(fb, x1, y1, y2, BitMask[x1 & 7]);
    // This column walk steps down after its last row as well.
    step_down(fb, last);
  } else {
    write_box(fb, x1, y1, x2, y2, kSpanMasks);
  }
  normal_reset(fb);
}

void fill_device_rect(FrameBuffer& fb, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (x1 == x2) {
    rasterize_solid_line(fb, x1, y1, x2, y2);
    return;
  }
  colour_setup(fb);
  write_box(fb, x1, y1, x2, y2, kSpanMasks);
}

void clip_and_map_rect(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2, RectRoutine which) {
  const DrawingState& s = d.drawing;
  int16_t left = 0, right = 0, top = 0, bottom = 0;
  if (!clamp_to_window(x1, x2, s.clip_xmin, s.clip_xmax, left, right)) return;
  if (!clamp_to_window(y1, y2, s.clip_ymin, s.clip_ymax, top, bottom)) return;
  left = wrap(scaled(d, left) + s.origin_x);
  right = wrap(scaled(d, right) + s.origin_x);
  top = wrap(scaled(d, top) + s.origin_y);
  bottom = wrap(scaled(d, bottom) + s.origin_y);
  if (!cut_to_screen(left, right, kMaxColumn)) return;
  if (!cut_to_screen(top, bottom, kMaxRow)) return;
  RectRoutines[which](d.video, left, top, right, bottom);
}

void clear_rect(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  clip_and_map_rect(d, x1, y1, x2, y2, kClearRect);
}

void fill_rect(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  clip_and_map_rect(d, x1, y1, x2, y2, kFillRect);
}

void invert_rect(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  clip_and_map_rect(d, x1, y1, x2, y2, kInvertRect);
}

}  // namespace planar16
