/*
 * Copies a block of rows between the screen and the save area. walk_rows advances the screen
 * offset and changes the window, while the lambda keeps its own save offset, which moves by one
 * row's bytes each time.
 */
#include "screen/offscreen.hpp"

#include "driver.hpp"
#include "platform/word16.hpp"
#include "video/frame_buffer.hpp"
#include "video/walks.hpp"

namespace planar16 {

void copy_offscreen_rows(Driver& d, CopyDirection direction, uint16_t top_row, uint16_t offset, uint16_t rows,
                         uint16_t bytes, uint16_t save_start) {
  FrameBuffer& fb = d.video;
  forget_window(fb);
  select_window_for_row(fb, static_cast<int16_t>(top_row));
  uint16_t save = save_start;
  // The end row is inclusive: 4 rows from row 510 walk 510..513, and zero rows walk nothing.
  walk_rows(fb, offset, static_cast<int16_t>(top_row), wrap(top_row + rows - 1), [&](uint16_t at, int16_t) {
    if (direction == CopyDirection::to_offscreen) {
      move_to_offscreen(fb, at, save, bytes);
    } else {
      move_from_offscreen(fb, save, at, bytes);
    }
    save = wrap_unsigned(save + bytes);
  });
}

}  // namespace planar16
