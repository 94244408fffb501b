#pragma once
// Rows of a filled shape written as one masked run each (edge masks and whole bytes),
// with one colour set-up for the whole series instead of one per span.
#include "planar16/base/types.hpp"

namespace planar16 {

struct Driver;

class FilledRows {
 public:
  // colour_setup, once.
  explicit FilledRows(Driver& d);

  // The pixels line(x1, y, x2, y) draws (clipped to the window, mapped, one span or
  // one pixel), without moving the current position.
  void logical(int16_t x1, int16_t x2, int16_t y);
  // The same for rows y1 and then y2 of one span (also when they are one row), the
  // columns clipped and mapped once.
  void logical_rows(int16_t x1, int16_t x2, int16_t y1, int16_t y2);
  // Device columns x1 ≤ x2 of device row y, as rasterize_solid_line draws a
  // horizontal span; what lies off the screen is not written.
  void device(int16_t x1, int16_t x2, int16_t y);

 private:
  bool row_inside(int16_t y) const;

  Driver& d_;
};

}  // namespace planar16
