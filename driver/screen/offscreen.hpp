#pragma once
// The latch copies between screen rows and the off-screen save areas of window B000h.
#include <cstdint>

namespace planar16 {

struct Driver;

enum class CopyDirection { to_offscreen, from_offscreen };

// `rows` rows of `bytes` bytes from the screen byte `offset` of device row `top_row`
// down, to or from the save area from B000h:`save_start`, whose bytes follow one
// another without gaps. The caller has made latch_copy_setup. The screen side starts
// in the window of `top_row` and goes on in window B000h after row 511.
void copy_offscreen_rows(Driver& d, CopyDirection direction, uint16_t top_row, uint16_t offset, uint16_t rows,
                         uint16_t bytes, uint16_t save_start);

}  // namespace planar16
