#include "planar16/video/walks.hpp"

#include "planar16/base/algorithm.hpp"

namespace planar16 {
namespace {

constexpr int16_t kLastWindowARow = kFirstWindowBRow - 1;

// Rows y1..y2 from `offset`, the byte of row y1, as write_rows(offset, rows) for the
// rows of each window. The window changes as the step down after row 511 would change
// it.
template <class WriteRows>
void write_rows_by_window(FrameBuffer& fb, uint16_t offset, int16_t y1, int16_t y2, WriteRows write_rows) {
  if (y1 <= kLastWindowARow) {
    const int16_t last = min(y2, kLastWindowARow);
    const auto rows = static_cast<uint32_t>(last - y1 + 1);
    write_rows(offset, rows);
    if (last == kLastWindowARow) {
      forget_window(fb);
      select_window_b(fb);
    }
    offset = wrap_unsigned(offset + rows * kBytesPerRow);
    y1 = wrap(last + 1);
  }
  if (y1 <= y2) write_rows(offset, static_cast<uint32_t>(y2 - y1 + 1));
}

}  // namespace

void write_span_at(FrameBuffer& fb, int16_t y, int16_t x1, int16_t x2, uint8_t flip) {
  write_span(fb, locate_pixel(fb, x1, y).offset, x1, x2, flip);
}

// Rows as wide as the screen lie end to end in their window: the rows of each window
// are one run of equal bytes, the same accesses in the same order as row after row.
void write_box(FrameBuffer& fb, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t flip) {
  const uint16_t offset = locate_pixel(fb, x1, y1).offset;
  const SpanBytes span = span_bytes(x1, x2, flip);
  if (x1 == 0 && x2 == kMaxColumn) {
    write_rows_by_window(fb, offset, y1, y2, [&](uint16_t at, uint32_t rows) {
      masked_write_run(fb, at, rows * kBytesPerRow, span.whole_byte);
    });
  } else {
    write_rows_by_window(fb, offset, y1, y2,
                         [&](uint16_t at, uint32_t rows) { masked_write_rows(fb, at, rows, span); });
  }
}

void move_offscreen_rows(FrameBuffer& fb, OffscreenMove move, int16_t y1, int16_t y2, uint16_t offset, uint16_t bytes,
                         uint16_t offscreen) {
  const auto move_rows = [&](uint16_t screen, uint16_t saved, uint32_t rows) {
    if (move == OffscreenMove::save) {
      move_rows_to_offscreen(fb, screen, saved, bytes, rows);
    } else {
      move_rows_from_offscreen(fb, saved, screen, bytes, rows);
    }
  };
  forget_window(fb);
  select_window_for_row(fb, y1);
  const auto rows = static_cast<uint32_t>(y2 - y1 + 1);
  const uint32_t rows_in_a = y1 < kFirstWindowBRow ? min<uint32_t>(rows, static_cast<uint32_t>(kFirstWindowBRow - y1)) : 0;
  if (rows_in_a == 0 || rows_in_a == rows) {
    move_rows(offset, offscreen, rows);
    return;
  }
  move_rows(offset, offscreen, rows_in_a);
  forget_window(fb);
  select_window_b(fb);
  move_rows(wrap_unsigned(offset + rows_in_a * kBytesPerRow), wrap_unsigned(offscreen + rows_in_a * bytes), rows - rows_in_a);
}

// The offset of row 512 is the one of row y1 plus its rows in window A, wrapped past
// FFFFh: the same column in window B000h.
uint16_t write_column(FrameBuffer& fb, int16_t x, int16_t y1, int16_t y2, uint8_t mask) {
  const uint16_t offset = locate_pixel(fb, x, y1).offset;
  const auto rows = static_cast<uint32_t>(y2 - y1 + 1);
  if (y2 < kFirstWindowBRow || y1 >= kFirstWindowBRow) {
    masked_write_column(fb, offset, rows, mask);
  } else {
    const auto rows_in_a = static_cast<uint32_t>(kFirstWindowBRow - y1);
    masked_write_column(fb, offset, rows_in_a, mask);
    select_window_b(fb);
    masked_write_column(fb, wrap_unsigned(offset + rows_in_a * kBytesPerRow), rows - rows_in_a, mask);
  }
  return wrap_unsigned(offset + (rows - 1) * kBytesPerRow);
}

}  // namespace planar16
