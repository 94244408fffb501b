#pragma once
// Rectangles cleared, filled and inverted: the three operations in logical
// coordinates, which clip and map as the lines do, and their device routines.
//
// Out of contract (a host whose clip window, origin and scale map points off the
// 1024 × 768 screen) a mapped rectangle is cut to the screen before its device
// routine, and one whose mapped corners come out in the wrong order draws nothing.
// A clip window stored with a minimum above its maximum holds no point: the range
// tests reject the crossed corners their clamps would give, so nothing is drawn.
#include "planar16/base/array.hpp"
#include "planar16/base/types.hpp"

namespace planar16 {

struct Driver;
struct FrameBuffer;

// Rectangles, corners (x1, y1) ≤ (x2, y2), logical; the current position stays.
void clear_rect(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void fill_rect(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void invert_rect(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// Rectangles in device coordinates, X1 ≤ X2 and Y1 ≤ Y2, on the screen.
void clear_device_rect(FrameBuffer& fb, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void fill_device_rect(FrameBuffer& fb, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void invert_device_rect(FrameBuffer& fb, int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// The routine table of the three rectangle operations, in slot order.
using DeviceRectRoutine = void (*)(FrameBuffer&, int16_t, int16_t, int16_t, int16_t);
enum RectRoutine : uint8_t { kClearRect, kFillRect, kInvertRect };
inline constexpr Array<DeviceRectRoutine, 3> RectRoutines = {clear_device_rect, fill_device_rect,
                                                                  invert_device_rect};

// Clips the logical rectangle to the clip window, maps its corners and calls the
// routine `which` of RectRoutines with them.
void clip_and_map_rect(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2, RectRoutine which);

}  // namespace planar16
