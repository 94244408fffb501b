// The cursor: a crosshair of two inverted arms, or the arrow, whose background waits in
// off-screen memory until the arrow goes.
#include "planar16/base/algorithm.hpp"
#include "planar16/base/span.hpp"
#include "planar16/base/types.hpp"
#include "planar16/driver.hpp"
#include "planar16/lines/rectangles.hpp"
#include "planar16/platform/word16.hpp"
#include "planar16/screen/screen.hpp"
#include "planar16/state/drawing_state.hpp"
#include "planar16/video/frame_buffer.hpp"
#include "planar16/video/walks.hpp"

namespace planar16 {
namespace {

constexpr uint8_t kShown = 1;
// The arrow never covers the bottom row.
constexpr int16_t kArrowLastRow = kMaxRow - 1;

// Draws and, drawn again with the same state, erases.
void draw_crosshair(Driver& d, int16_t x, int16_t y, int16_t s) {
  if (s == 0) return;
  invert_rect(d, x, wrap(y - s), x, wrap(y + s));
  invert_rect(d, wrap(x - s), y, wrap(x + s), y);
}

// The masks of the rows drawn, widened to two bytes when the arrow starts inside a
// byte: the AND mask padded with 1s and the OR mask with 0s, so neighbours keep.
void record_masks(ArrowState& a, int s) {
  a.arrow_bytes = s == 0 ? 1 : 2;
  for (int r = 0; r < a.arrow_rows; ++r) {
    const uint8_t and_mask = ArrowAndMask[r], or_mask = ArrowOrMask[r];
    if (s == 0) {
      a.arrow_and[r] = and_mask;
      a.arrow_or[r] = or_mask;
      continue;
    }
    a.arrow_and[2 * r] = static_cast<uint8_t>((and_mask >> s) | (0xFF << (8 - s)));
    a.arrow_and[2 * r + 1] = static_cast<uint8_t>((and_mask << (8 - s)) | (0xFF >> s));
    a.arrow_or[2 * r] = static_cast<uint8_t>(or_mask >> s);
    a.arrow_or[2 * r + 1] = static_cast<uint8_t>(or_mask << (8 - s));
  }
}

// One masked pass over the arrow's rows with `masks`, arrow_bytes a row.
void mask_pass(FrameBuffer& fb, const ArrowState& a, const Array<uint8_t, 2 * kArrowRows>& masks) {
  const auto top = static_cast<int16_t>(a.arrow_row);
  forget_window(fb);
  select_window_for_row(fb, top);
  walk_rows(fb, a.arrow_offset, top, wrap(top + a.arrow_rows - 1), [&](uint16_t at, int16_t y) {
    const auto r = static_cast<size_t>(y - top);
    masked_write_bytes(fb, at, Span<const uint8_t>(masks).subspan(r * a.arrow_bytes, a.arrow_bytes));
  });
}

// The background under the arrow to or from its save area, with the latch copy.
void move_arrow_rows(FrameBuffer& fb, const ArrowState& a, OffscreenMove move) {
  const auto top = static_cast<int16_t>(a.arrow_row);
  move_offscreen_rows(fb, move, top, wrap(top + a.arrow_rows - 1), a.arrow_offset, a.arrow_bytes,
                      kArrowBackgroundStart);
}

// Background saved, then black where the AND mask is 0, then white where the OR mask
// is 1, on all planes whatever the colour and raster function.
void draw_arrow(Driver& d, uint8_t rows, int16_t x, int16_t y) {
  ArrowState& a = d.screen.arrow;
  a.arrow_row = static_cast<uint16_t>(y);
  a.arrow_offset = static_cast<uint16_t>(row_start(y) + (x >> 3));
  a.arrow_rows = rows;
  record_masks(a, x & 7);
  latch_copy_setup(d.video);
  move_arrow_rows(d.video, a, OffscreenMove::save);
  clear_setup(d.video);
  mask_pass(d.video, a, a.arrow_and);
  normal_reset(d.video);
  mask_pass(d.video, a, a.arrow_or);
}

void erase_arrow(Driver& d) {
  const ArrowState& a = d.screen.arrow;
  latch_copy_setup(d.video);
  move_arrow_rows(d.video, a, OffscreenMove::restore);
  normal_reset(d.video);
  forget_window(d.video);
}

// Mapped without a test against the clip window's maximum: the arrow may stand outside
// it. It gives up left of or above the window's minimum corner, where its columns would
// leave the screen, and on the bottom row. An origin off the screen (outside the
// contract) that puts it left of column 0 or above row 0 gives up too. Offsets past
// the ScaleTable's build are divided as the mapping of every other figure divides them.
void show_arrow(Driver& d, int16_t x, int16_t y) {
  const DrawingState& s = d.drawing;
  const int16_t i = wrap(x - s.clip_xmin);
  if (i < 0) return;
  const int16_t j = wrap(y - s.clip_ymin);
  if (j < 0) return;
  const int16_t device_x = wrap(static_cast<int16_t>(scale_offset(d, static_cast<uint16_t>(i))) + s.origin_x);
  if (device_x < 0 || device_x + 7 > kMaxColumn) return;
  const int16_t device_y = wrap(static_cast<int16_t>(scale_offset(d, static_cast<uint16_t>(j))) + s.origin_y);
  if (device_y < 0 || device_y >= kMaxRow) return;
  const auto rows = static_cast<uint8_t>(min<int>(kArrowRows, kArrowLastRow + 1 - device_y));
  draw_arrow(d, rows, device_x, device_y);
  d.screen.cursor.cursor_visible = kShown;
}

}  // namespace

// The old cursor goes before the new one comes. A crosshair counts as shown even when
// the clip window cuts all of it away.
void place_cursor(Driver& d, uint8_t show, int16_t x, int16_t y) {
  CursorState& c = d.screen.cursor;
  if (c.cursor_style != 0) {
    if (c.cursor_visible != 0) {
      draw_crosshair(d, c.cursor_x, c.cursor_y, c.cursor_size);
      c.cursor_visible = 0;
    }
    if (show == 0) return;
    c.cursor_x = x;
    c.cursor_y = y;
    draw_crosshair(d, x, y, c.cursor_size);
    c.cursor_visible = kShown;
    return;
  }
  if (c.cursor_visible != 0) {
    erase_arrow(d);
    c.cursor_visible = 0;
  }
  if (show != 0) show_arrow(d, x, y);
}

// The cursor goes in the style it was drawn in and stays hidden until shown again.
void set_cursor_style(Driver& d, uint8_t style, int16_t size) {
  place_cursor(d, 0, 0, 0);
  d.screen.cursor.cursor_style = style;
  d.screen.cursor.cursor_size = size;
}

}  // namespace planar16
