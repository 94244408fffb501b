#pragma once
// The walks over the frame buffer that the drawing routines share. Rows 0–511 lie in
// window A000h and rows 512–767 in window B000h; row offsets are taken mod 65536, so a
// walk steps a row by adding or taking 128 and only has to change the window where the
// offset carries or borrows, between rows 511 and 512.
//
// How a routine walks (every walk writes with the masked byte write, read then write,
// in the order a person reads the screen: rows top down, bytes left to right):
// - one span of a row: write_span_at(y, x1, x2) locates it; write_span writes it from
//   an offset already at hand (its edge bytes masked, whole bytes between);
// - a box, many rows of one span (rectangles): write_box, which gives the adapter its
//   rows as one call per window (rows as wide as the screen as one run);
// - one column of one mask (vertical runs, one-pixel-wide rectangles): write_column,
//   one adapter run per window;
// - rows with content of their own (a filled shape's span per row, a bitmap's masked
//   byte rows, the passes of the arrow cursor): walk_rows calls the caller's row writer
//   with the offset of each row and steps down after each;
// - latch copies of rows in write mode 1 between the screen and the off-screen save
//   areas (the saved region, the arrow's background): move_offscreen_rows, a string
//   move a row, handed to the adapter as one run of rows per window;
// - a routine with a walk of its own (the diagonal, text going up) moves its offset
//   with step_down and step_up; a hot loop that writes through a Batch
//   (frame_buffer.hpp) uses their Batch forms, which close and reopen it around a
//   window change.
// None of them tests its input: the caller hands rows and columns on the screen.
#include "planar16/base/array.hpp"
#include "planar16/base/types.hpp"
#include "planar16/platform/word16.hpp"
#include "planar16/video/frame_buffer.hpp"

namespace planar16 {

// One row down: past row 511 the walk goes on in window B000h, where the wrapped
// offset is already the same column of row 512.
inline void step_down(FrameBuffer& fb, uint16_t& offset) {
  const uint16_t below = wrap_unsigned(offset + kBytesPerRow);
  if (below < offset) {
    forget_window(fb);
    select_window_b(fb);
  }
  offset = below;
}

// One row up: past row 512 the walk goes on in window A000h, at the same column of
// row 511.
inline void step_up(FrameBuffer& fb, uint16_t& offset) {
  const uint16_t above = wrap_unsigned(offset - kBytesPerRow);
  if (above > offset) {
    forget_window(fb);
    select_window_a(fb);
  }
  offset = above;
}

// The same steps for a loop that writes through a Batch.
inline void step_down(FrameBuffer& fb, uint16_t& offset, Batch& batch) {
  if (wrap_unsigned(offset + kBytesPerRow) > offset) {
    offset = wrap_unsigned(offset + kBytesPerRow);
    return;
  }
  close_batch(fb, batch);
  step_down(fb, offset);
  batch = open_batch(fb);
}
inline void step_up(FrameBuffer& fb, uint16_t& offset, Batch& batch) {
  if (wrap_unsigned(offset - kBytesPerRow) < offset) {
    offset = wrap_unsigned(offset - kBytesPerRow);
    return;
  }
  close_batch(fb, batch);
  step_up(fb, offset);
  batch = open_batch(fb);
}

// Rows y1..y2 (y1 ≤ y2) top down from `offset`, a byte of row y1 in the current window:
// write_row(offset, y) for each row, with the same byte of row y. The walk steps down
// after every row, the last one too.
template <class WriteRow>
void walk_rows(FrameBuffer& fb, uint16_t offset, int16_t y1, int16_t y2, WriteRow&& write_row) {
  for (int y = y1; y <= y2; ++y) {
    write_row(offset, wrap(y));
    step_down(fb, offset);
  }
}

// Masks within a byte, k = x mod 8: pixels k..7 and pixels 0..k.
inline constexpr Array<uint8_t, 8> SpanStartMask = {0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
inline constexpr Array<uint8_t, 8> SpanEndMask = {0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};
constexpr uint8_t span_start_mask(int k) { return SpanStartMask[k & 7]; }
constexpr uint8_t span_end_mask(int k) { return SpanEndMask[k & 7]; }
static_assert([] {
  for (int k = 0; k < 8; ++k) {
    if (span_start_mask(k) != (0xFF >> k)) return false;
    if (span_end_mask(k) != static_cast<uint8_t>(0xFF00 >> (k + 1))) return false;
  }
  return true;
}());

// What a span writes: each byte is its span mask XOR `flip` (00h draws the span's
// pixels, FFh writes the complement, which the AND function turns into clearing).
inline constexpr uint8_t kSpanMasks = 0x00;
inline constexpr uint8_t kSpanMasksComplemented = 0xFF;

// Whole bytes of a span fewer than this go with the single writes, which reach the
// adapter in batches; longer runs are worth one adapter call of their own.
inline constexpr int kShortestRun = 8;

// The bytes of pixels x1..x2 (x1 ≤ x2) of a row, from the byte of x1: its edge bytes
// masked, whole bytes between. A last byte that takes all eight pixels is one more
// whole byte: the same access.
constexpr SpanBytes span_bytes(int16_t x1, int16_t x2, uint8_t flip) {
  SpanBytes span;
  int n = x2 - x1;
  const int k = x1 & 7;
  if (k != 0) {
    span.has_first = true;
    if (n + k <= 7) {
      span.first = static_cast<uint8_t>((span_start_mask(k) & span_end_mask(n + k)) ^ flip);
      return span;
    }
    span.first = static_cast<uint8_t>(span_start_mask(k) ^ flip);
    n = x2 - (x1 - k + 8);
  }
  span.whole_byte = static_cast<uint8_t>(0xFF ^ flip);
  const bool last_is_whole = (n & 7) == 7;
  span.whole = static_cast<uint16_t>(n / 8 + (last_is_whole ? 1 : 0));
  span.has_last = !last_is_whole;
  span.last = static_cast<uint8_t>(span_end_mask(n & 7) ^ flip);
  return span;
}

// Pixels x1..x2 (x1 ≤ x2, both on the screen) of the row whose byte of x1 is `offset`
// in the current window. Inline: the stepping walks write their short runs with it.
inline void write_span(FrameBuffer& fb, uint16_t offset, int16_t x1, int16_t x2, uint8_t flip = kSpanMasks) {
  const SpanBytes span = span_bytes(x1, x2, flip);
  if (span.has_first) {
    masked_write(fb, offset, span.first);
    offset = wrap_unsigned(offset + 1);
  }
  if (span.whole >= kShortestRun) {
    masked_write_run(fb, offset, span.whole, span.whole_byte);
  } else {
    for (int i = 0; i < span.whole; ++i) masked_write(fb, wrap_unsigned(offset + i), span.whole_byte);
  }
  if (span.has_last) masked_write(fb, wrap_unsigned(offset + span.whole), span.last);
}

// Pixels x1..x2 (x1 ≤ x2) of row y, all on the screen: locate_pixel, then write_span.
void write_span_at(FrameBuffer& fb, int16_t y, int16_t x1, int16_t x2, uint8_t flip = kSpanMasks);

// The box of pixels x1..x2 of rows y1..y2 (x1 ≤ x2, y1 ≤ y2, on the screen), row after
// row.
void write_box(FrameBuffer& fb, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t flip);

enum class OffscreenMove { save, restore };

// Rows y1..y2 (y1 ≤ y2, on the screen) of `bytes` bytes from `offset`, a byte of row
// y1, saved to or restored from the off-screen memory of window B000h from `offscreen`
// on, the saved rows end to end. The screen side starts in the window of row y1,
// selected afresh, and goes on in window B000h after row 511 as the step down changes it.
void move_offscreen_rows(FrameBuffer& fb, OffscreenMove move, int16_t y1, int16_t y2, uint16_t offset, uint16_t bytes,
                         uint16_t offscreen);

// Rows y1..y2 (y1 ≤ y2, on the screen) of column x with `mask`. Returns the offset of
// row y2's byte in its window.
uint16_t write_column(FrameBuffer& fb, int16_t x, int16_t y1, int16_t y2, uint8_t mask);

}  // namespace planar16
