#pragma once
// The drawing state that every test model of the drawing operations keeps: the clip
// window, the origin, the scale and the current position, set as set_clip, set_origin,
// set_scale, move_to and move_rel set them, with the clip test and the map to device
// coordinates as the rules state them (the ScaleTable read as the quotient i div scale
// that it holds). All 16-bit arithmetic wraps as the driver's words do. It shares no
// code with the driver.
#include <cstdint>

namespace planar16::test {

struct DrawingModel {
  int16_t cp_x = 0, cp_y = 0;
  int16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  int16_t origin_x = 0, origin_y = 0;
  uint16_t scale = 1;

  // The bounds and the origin are stored as given, without checks or reordering.
  void set_clip(int16_t x1, int16_t y1, int16_t x2, int16_t y2) { xmin = x1, ymin = y1, xmax = x2, ymax = y2; }
  void set_origin(int16_t x, int16_t y) { origin_x = x, origin_y = y; }
  void set_scale(uint16_t divisor) { scale = divisor; }
  void move_to(int16_t x, int16_t y) { cp_x = x, cp_y = y; }
  void move_rel(int16_t dx, int16_t dy) {
    cp_x = static_cast<int16_t>(cp_x + dx), cp_y = static_cast<int16_t>(cp_y + dy);
  }

  // The clip test, all comparisons signed.
  bool inside(int16_t x, int16_t y) const { return x >= xmin && x <= xmax && y >= ymin && y <= ymax; }

  // map_to_device for a point inside the clip window: the origin plus the offset from
  // the window's minimum divided by the scale.
  int16_t device_x(int16_t x) const { return mapped(x, xmin, origin_x); }
  int16_t device_y(int16_t y) const { return mapped(y, ymin, origin_y); }

 private:
  int16_t mapped(int16_t c, int16_t min, int16_t origin) const {
    const auto offset = static_cast<uint16_t>(c - min);
    return static_cast<int16_t>((scale == 1 ? offset : offset / scale) + origin);
  }
};

}  // namespace planar16::test
