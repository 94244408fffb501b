#include "planar16/base/array.hpp"
#include "planar16/base/span.hpp"
#include "planar16/base/string_view.hpp"
#include "planar16/driver.hpp"
#include "planar16/platform/word16.hpp"
#include "planar16/text/bitmap_font.hpp"
#include "planar16/text/text.hpp"
#include "planar16/video/frame_buffer.hpp"
#include "planar16/video/walks.hpp"

namespace planar16 {
namespace {

constexpr int16_t kCellWidth = 8;
constexpr int16_t kCellTopRow = 7;     // rows above the baseline row
constexpr int16_t kAlignedBarRow = 10;  // the overbar's rows above the baseline row
constexpr int16_t kShiftedBarRow = 9;
constexpr uint8_t kBarByte = 0xFF;
constexpr int16_t kBytesAcross = kScreenWidth / 8;

constexpr StringView kVersion = "   V1.00   21-DEC-26\r\n";
constexpr int16_t kBannerBaselineRow = 28;

// rows[k] on device row y − k, from device column x: one byte per row when x is
// byte-aligned, else the byte shifted right by x mod 8 and the bits shifted out, both
// written whatever they hold. The walk goes up a row after each, from row 512 to row
// 511 into window A000h. Rows and bytes off the screen have no address of their own
// and are skipped.
void write_cell_rows(FrameBuffer& fb, int16_t x, int16_t y, Span<const uint8_t> rows) {
  const auto column = static_cast<int16_t>(x >> 3);
  const int shift = x & 7;
  const bool left_on_screen = column >= 0 && column < kBytesAcross;
  const bool right_on_screen = shift != 0 && column >= -1 && column < kBytesAcross - 1;
  bool located = false;
  uint16_t offset = 0;  // of the row's byte 0 in the current window
  for (size_t k = 0; k < rows.size(); ++k) {
    const int16_t row = wrap(y - static_cast<int16_t>(k));
    if (row < 0 || row > kMaxRow) {
      located = false;
      continue;
    }
    if (!located) {
      forget_window(fb);
      select_window_for_row(fb, row);
      offset = row_start(row);
      located = true;
    }
    const auto left = static_cast<uint8_t>(rows[k] >> shift);
    if (left_on_screen) masked_write(fb, wrap_unsigned(offset + column), left);
    if (right_on_screen) {
      const auto right = static_cast<uint8_t>(rows[k] << (8 - shift));
      masked_write(fb, wrap_unsigned(offset + column + 1), right);
    }
    step_up(fb, offset);
  }
}

// put_glyph once colour_setup has been made.
void put_glyph_prepared(Driver& d, uint8_t code, int16_t x, int16_t y) {
  const auto g = static_cast<uint8_t>(code & 0x7F);
  if (g < kFirstBitmapCode) return;  // no glyph, and no bar either
  write_cell_rows(d.video, x, y, BitmapFont[g - kFirstBitmapCode]);
  if ((code & kOverbar) != 0) {
    const int16_t above = (x & 7) == 0 ? kAlignedBarRow : kShiftedBarRow;
    const uint8_t bar[] = {kBarByte};
    write_cell_rows(d.video, x, wrap(y - above), bar);
  }
}

}  // namespace

CountedString read_counted_string(const Driver& d, FarAddress str) {
  CountedString s{};
  s[0] = d.platform.memory.read8(str);
  const int bytes = s[0] == 0 ? 1 : s[0];
  for (int i = 1; i <= bytes; ++i) s[i] = d.platform.memory.read8(str.plus(static_cast<uint16_t>(i)));
  return s;
}

void make_counted_string(Driver& d, int16_t limit, FarAddress str) {
  CountedString& buffer = d.text.conversion_buffer;
  int scan = limit + 1;  // not wrapped: a limit of 32767 scans as many bytes as 254 does
  scan = scan < 0 ? 0 : (scan > 255 ? 255 : scan);
  // The bytes after the new string keep what earlier conversions left there.
  int count = 0;
  while (count < scan) {
    const uint8_t c = d.platform.memory.read8(str.plus(static_cast<uint16_t>(count)));
    if (c == 0) break;
    buffer[1 + count] = c;
    ++count;
  }
  buffer[0] = static_cast<uint8_t>(count);
}

void draw_counted_text(Driver& d, const CountedString& s) {
  const DrawingState& st = d.drawing;
  const uint8_t n = s[0];
  if (st.scale != 1 || n == 0) return;
  const int16_t x = st.cp_x;
  const int16_t y = st.cp_y;
  if (wrap(x + kCellWidth * n) < st.clip_xmin) return;
  if (x > st.clip_xmax) return;
  if (y > st.clip_ymax) return;
  if (wrap(y - kCellTopRow) < st.clip_ymin) return;

  const int16_t device_x = wrap(x - st.clip_xmin + st.origin_x);
  const int16_t device_y = wrap(y - st.clip_ymin + st.origin_y);
  // The registers are the same for every cell, so they are set once, before the first.
  bool prepared = false;
  for (int i = 0; i < n; ++i) {
    const int16_t xi = wrap(x + kCellWidth * i);
    if (xi < st.clip_xmin) continue;
    if (wrap(xi + kCellWidth) > st.clip_xmax) break;
    if (!prepared) {
      colour_setup(d.video);
      prepared = true;
    }
    put_glyph_prepared(d, s[1 + i], wrap(device_x + kCellWidth * i), device_y);
  }
}

void put_glyph(Driver& d, uint8_t code, int16_t x, int16_t y) {
  colour_setup(d.video);
  put_glyph_prepared(d, code, x, y);
}

void text(Driver& d, int16_t limit, FarAddress str, int16_t x, int16_t y) {
  move_to(d, x, y);
  if (d.drawing.scale != 1) return;
  make_counted_string(d, limit, str);
  draw_counted_text(d, d.text.conversion_buffer);
}

void text_rel(Driver& d, int16_t limit, FarAddress str, int16_t dx, int16_t dy) {
  move_rel(d, dx, dy);
  if (d.drawing.scale != 1) return;
  make_counted_string(d, limit, str);
  draw_counted_text(d, d.text.conversion_buffer);
}

void text_p(Driver& d, FarAddress str, int16_t x, int16_t y) {
  move_to(d, x, y);
  draw_counted_text(d, read_counted_string(d, str));
}

void text_p_rel(Driver& d, FarAddress str, int16_t dx, int16_t dy) {
  move_rel(d, dx, dy);
  draw_counted_text(d, read_counted_string(d, str));
}

// The description, then the version on the same row, in device coordinates: no clip
// window, origin, scale divisor or current position applies.
void show_identification(Driver& d) {
  int16_t column = 0;
  for (StringView part : Array{kDescription, kVersion}) {
    for (const char ch : part) {
      const auto code = static_cast<uint8_t>(ch & 0x7F);
      if (code == 0) return;
      if (code >= kFirstBitmapCode) put_glyph(d, code, column, kBannerBaselineRow);
      column = wrap(column + kCellWidth);
    }
  }
}

}  // namespace planar16
