#pragma once
// The drawing state: current position, clip window, device origin, scale divisor and
// colour, its saved copy, and the logical-to-device mapping every drawing routine uses.
#include "planar16/base/types.hpp"
#include "planar16/platform/far_address.hpp"

namespace planar16 {

struct Driver;

struct DrawingState {
  uint8_t colour = 15;          // stored colour (after colour_map)
  uint16_t scale = 1;           // logical units per device pixel; 1 = no ScaleTable
  uint16_t table_scale = 0xFFFF;  // divisor the ScaleTable was last built for; FFFFh = none
  int16_t cp_x = 0, cp_y = 0;
  int16_t clip_xmin = 0, clip_ymin = 0, clip_xmax = 0, clip_ymax = 0;
  int16_t origin_x = 0, origin_y = 0;
  friend bool operator==(const DrawingState&, const DrawingState&) = default;
};

// Everything but table_scale.
struct SavedDrawingState {
  uint8_t colour = 15;
  uint16_t scale = 1;
  int16_t cp_x = 0, cp_y = 0;
  int16_t clip_xmin = 0, clip_ymin = 0, clip_xmax = 0, clip_ymax = 0;
  int16_t origin_x = 0, origin_y = 0;
  friend bool operator==(const SavedDrawingState&, const SavedDrawingState&) = default;
};

inline constexpr uint16_t kTableNotBuilt = 0xFFFF;

struct DevicePoint {
  int16_t x, y;
  friend constexpr bool operator==(DevicePoint, DevicePoint) = default;
};

// The operations.
void get_extent(Driver& d, WordOut max_x_out, WordOut max_y_out);
uint16_t get_scale(const Driver& d);
void set_scale(Driver& d, uint16_t divisor);
void set_clip(Driver& d, int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax);
void set_origin(Driver& d, int16_t x, int16_t y);
void save_state(Driver& d);
void restore_state(Driver& d);
void move_to(Driver& d, int16_t x, int16_t y);
void move_rel(Driver& d, int16_t dx, int16_t dy);

// The shared mapping rule of every drawing routine.
bool inside_clip(const Driver& d, int16_t x, int16_t y);  // the clip test
// T(i): i at scale 1, else ScaleTable[i]; i is an offset from the clip minimum. Where the
// table holds no answer for i (see drawing_state.cpp), i div scale.
uint16_t scale_offset(const Driver& d, uint16_t i);
// Device coordinate of a logical x (or y) inside the clip window.
int16_t map_x(const Driver& d, int16_t x);
int16_t map_y(const Driver& d, int16_t y);
DevicePoint map_to_device(const Driver& d, int16_t x, int16_t y);
// Plots the current position plus (dx, dy) if it is inside the clip window; the caller
// has done prepare_plotting.
void plot_offset(Driver& d, int16_t dx, int16_t dy);

}  // namespace planar16
