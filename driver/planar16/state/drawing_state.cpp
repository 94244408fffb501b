#include "planar16/state/drawing_state.hpp"

#include "planar16/driver.hpp"
#include "planar16/platform/word16.hpp"
#include "planar16/state/colours.hpp"
#include "planar16/state/scale_table.hpp"
#include "planar16/video/frame_buffer.hpp"

namespace planar16 {
namespace {

constexpr uint16_t kLargestDivisor = 32767;

// Offset of a coordinate from the clip minimum, as the unsigned word the table takes.
uint16_t offset_from(int16_t value, int16_t minimum) {
  return wrap_unsigned(value - minimum);
}

int16_t device_coordinate(int16_t origin, uint16_t scaled) {
  return wrap(origin + scaled);
}

}  // namespace

void get_extent(Driver& d, WordOut max_x_out, WordOut max_y_out) {
  d.platform.memory.write16(max_x_out.at, static_cast<uint16_t>(kMaxColumn));
  d.platform.memory.write16(max_y_out.at, static_cast<uint16_t>(kMaxRow));
}

uint16_t get_scale(const Driver& d) { return d.drawing.scale; }

// A divisor of 0, one above 32767, or one whose build the table cannot hold (there is
// no table, or it was sized for smaller divisors) is refused: `scale` and the table stay
// as they were.
void set_scale(Driver& d, uint16_t divisor) {
  DrawingState& s = d.drawing;
  if (divisor == 1) {
    s.scale = 1;
    return;
  }
  if (divisor == 0 || divisor > kLargestDivisor) return;
  if (divisor != s.table_scale) {
    if (!scale_table_holds(d, divisor)) return;
    build_scale_table(d, divisor);
  }
  s.scale = divisor;
}

void set_clip(Driver& d, int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax) {
  DrawingState& s = d.drawing;
  s.clip_xmin = xmin;
  s.clip_ymin = ymin;
  s.clip_xmax = xmax;
  s.clip_ymax = ymax;
}

void set_origin(Driver& d, int16_t x, int16_t y) {
  d.drawing.origin_x = x;
  d.drawing.origin_y = y;
}

void save_state(Driver& d) {
  const DrawingState& s = d.drawing;
  d.saved_drawing = {s.colour,    s.scale,     s.cp_x,      s.cp_y,     s.clip_xmin,
                     s.clip_ymin, s.clip_xmax, s.clip_ymax, s.origin_x, s.origin_y};
}

// The saved colour goes through the colour_map in force now. The divisor goes back
// through set_scale, so the table is rebuilt when it holds another divisor's build and
// mapping agrees with the restored divisor; a divisor the table can no longer hold
// leaves the divisor in force.
void restore_state(Driver& d) {
  const SavedDrawingState& saved = d.saved_drawing;
  set_colour(d, saved.colour);
  set_scale(d, saved.scale);
  DrawingState& s = d.drawing;
  s.cp_x = saved.cp_x;
  s.cp_y = saved.cp_y;
  set_clip(d, saved.clip_xmin, saved.clip_ymin, saved.clip_xmax, saved.clip_ymax);
  set_origin(d, saved.origin_x, saved.origin_y);
}

void move_to(Driver& d, int16_t x, int16_t y) {
  d.drawing.cp_x = x;
  d.drawing.cp_y = y;
}

void move_rel(Driver& d, int16_t dx, int16_t dy) {
  d.drawing.cp_x = wrap(d.drawing.cp_x + dx);
  d.drawing.cp_y = wrap(d.drawing.cp_y + dy);
}

// Signed comparisons; a window whose minimum lies above its maximum holds no point.
bool inside_clip(const Driver& d, int16_t x, int16_t y) {
  const DrawingState& s = d.drawing;
  return s.clip_xmin <= x && x <= s.clip_xmax && s.clip_ymin <= y && y <= s.clip_ymax;
}

// The table answers for the offsets its build covers. An offset past the build (a clip
// window wider than the build's span) and any offset while the table holds no build
// for `scale` (the table was freed or set up again since set_scale) get the same value
// by division, so mapping always agrees with `scale` and never reads past the build.
// `scale` is never 0: set_scale refuses it.
uint16_t scale_offset(const Driver& d, uint16_t i) {
  const DrawingState& s = d.drawing;
  if (s.scale == 1) return i;
  if (s.table_scale == s.scale && i < d.graphics.scale_table_built) return scale_table_entry(d, i);
  return static_cast<uint16_t>(i / s.scale);
}

// Origins and clip windows that put the result off the screen give the wrapped sum;
// the pixel routines do not write off-screen pixels.
int16_t map_x(const Driver& d, int16_t x) {
  return device_coordinate(d.drawing.origin_x, scale_offset(d, offset_from(x, d.drawing.clip_xmin)));
}

int16_t map_y(const Driver& d, int16_t y) {
  return device_coordinate(d.drawing.origin_y, scale_offset(d, offset_from(y, d.drawing.clip_ymin)));
}

DevicePoint map_to_device(const Driver& d, int16_t x, int16_t y) { return {map_x(d, x), map_y(d, y)}; }

void plot_offset(Driver& d, int16_t dx, int16_t dy) {
  const int16_t x = wrap(d.drawing.cp_x + dx);
  const int16_t y = wrap(d.drawing.cp_y + dy);
  if (!inside_clip(d, x, y)) return;
  const DevicePoint p = map_to_device(d, x, y);
  write_pixel_prepared(d.video, p.x, p.y);
}

}  // namespace planar16
