#pragma once
// A plain model of the bitmap, cursor, region and band operations, written from their
// rules pixel by pixel and byte by byte, sharing no code with the driver: the four
// planes of video memory as the adapter holds them (one word per byte address, plane p
// in byte p, the A000h window's bytes then B000h's), the 16 KB ScratchBuffer, and the
// drawing, cursor and region state these operations read and keep.
//
// It holds the host's contract (mapped clip windows on the screen, table indices
// inside the build, transforms and saves that fit their areas); a case that would need
// more sets `outside_contract` instead of being modelled, so that a random test can
// leave it out.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "drawing_model.hpp"

namespace planar16::test {

class ScreenReference : public DrawingModel {
 public:
  static constexpr uint32_t kPlaneBytes = 0x20000;
  static constexpr uint32_t kScratchBytes = 0x4000;
  static constexpr uint32_t kWindowB = 0x10000;       // plane address of B000h:0000h
  static constexpr uint32_t kArrowSave = 0x180C8;     // B000h:80C8h
  static constexpr uint32_t kRegionSave = 0x180E8;    // B000h:80E8h
  static constexpr uint32_t kRegionSaveBytes = 0x7F18;

  std::vector<uint32_t> words = std::vector<uint32_t>(kPlaneBytes);
  std::vector<uint8_t> scratch = std::vector<uint8_t>(kScratchBytes);

  uint8_t plane_mask = 0x0F;
  bool xor_function = false;
  bool outside_contract = false;

  // Cursor.
  int16_t cursor_x = 0, cursor_y = 0, cursor_size = 10;
  bool cursor_visible = false;
  uint8_t cursor_style = 0;
  uint32_t arrow_address = 0;  // plane address of the arrow's top-left byte
  int arrow_rows = 0, arrow_bytes = 0;

  // Saved region.
  bool region_saved = false;
  uint32_t region_address = 0;
  int region_rows = 0, region_bytes = 0;

  uint8_t pixel(int x, int y) const {
    uint8_t v = 0;
    for (int p = 0; p < 4; ++p) v |= static_cast<uint8_t>((words[address_of(x, y)] >> (8 * p + 7 - x % 8) & 1) << p);
    return v;
  }

  // `bits` holds the stored bitmap (rows of `bytes_per_row` bytes for code 0, of
  // src_last_col / 8 + 1 bytes otherwise).
  void draw_bitmap(std::span<const uint8_t> bits, int16_t rows, int16_t bytes_per_row, int16_t dx, int16_t dy,
                   int16_t src_last_col, int16_t src_last_row, uint16_t orientation) {
    cp_x = w16(cp_x + dx), cp_y = w16(cp_y + dy);
    const int16_t x = cp_x, y = cp_y, z = static_cast<int16_t>(scale);
    const int16_t width = w16(8 * bytes_per_row);
    const int16_t x_end = w16(x + (z == 1 ? width : w16(width * z)));
    const int16_t y_end = w16(y + (z == 1 ? rows : w16(rows * z)));
    if (x > xmax || y > ymax || x_end < xmin || y_end < ymin) return;
    const int16_t bottom = cut(w16(y_end - 1 - ymax)), top = cut(w16(ymin - y));
    const int16_t right = cut(w16(x_end - 1 - xmax)), left = cut(w16(xmin - x));
    const int16_t x0 = w16(signed_map(w16(x - xmin)) + origin_x);
    const int16_t y0 = w16(signed_map(w16(y - ymin)) + origin_y);
    const uint8_t code = static_cast<uint8_t>(orientation);
    const int n = rows - top - bottom;
    if (left == 0 && right == 0) {
      if (n <= 0) return;
      const Source src = source(bits, code, src_last_col, src_last_row);
      write_rows(src, top * bytes_per_row, bytes_per_row, n, bytes_per_row, x0, y0 + top);
      return;
    }
    const int skip_left = (left + 7) / 8, skip_right = (right + 7) / 8;
    const int k = bytes_per_row - skip_left - skip_right;
    if (k <= 0 || n <= 0) return;
    const Source src = source(bits, code, src_last_col, src_last_row);
    write_rows(src, (top * bytes_per_row) + skip_left, bytes_per_row, n, k, x0 + 8 * skip_left, y0 + top);
  }

  void place_cursor(uint16_t show, int16_t x, int16_t y) {
    const bool shown = (show & 0xFF) != 0;
    if (cursor_style != 0) {
      if (cursor_visible) crosshair(cursor_x, cursor_y, cursor_size), cursor_visible = false;
      if (shown) cursor_x = x, cursor_y = y, crosshair(x, y, cursor_size), cursor_visible = true;
      return;
    }
    if (cursor_visible) erase_arrow(), cursor_visible = false;
    if (!shown) return;
    int16_t i = w16(x - xmin);
    if (i < 0) return;
    int16_t j = w16(y - ymin);
    if (j < 0) return;
    if (scale != 1) i = lookup(i), j = lookup(j);
    const int16_t X = w16(i + origin_x);
    if (w16(X + 7) > 1023) return;
    const int16_t Y = w16(j + origin_y);
    if (Y >= 767) return;
    draw_arrow(std::min(15, 767 - Y), X, Y);
    cursor_visible = true;
  }

  void set_cursor_style(uint16_t style, int16_t size) {
    place_cursor(0, 0, 0);
    cursor_style = static_cast<uint8_t>(style);
    cursor_size = size;
  }

  // The rectangle inverted as invert_rect does it (clip, clamp, map, c XOR 15).
  void invert_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (x1 > x2 || x1 > xmax || x2 < xmin) return;
    if (y1 > y2 || y1 > ymax || y2 < ymin) return;
    int16_t X1 = x1 > xmin ? w16(x1 - xmin) : 0, X2 = w16(std::min(x2, xmax) - xmin);
    int16_t Y1 = y1 > ymin ? w16(y1 - ymin) : 0, Y2 = w16(std::min(y2, ymax) - ymin);
    if (scale != 1) X1 = lookup(X1), X2 = lookup(X2), Y1 = lookup(Y1), Y2 = lookup(Y2);
    for (int Y = Y1 + origin_y; Y <= Y2 + origin_y; ++Y)
      for (int X = X1 + origin_x; X <= X2 + origin_x; ++X)
        if (on_screen(X, Y)) put(X, Y, pixel(X, Y) ^ 15);
  }

  void save_region(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    region_saved = true;
    const auto left = static_cast<uint16_t>(x1 & ~7);
    region_address = static_cast<uint32_t>(y1) * 128 + left / 8;
    region_bytes = static_cast<uint16_t>(x2 - left) / 8 + 1;
    region_rows = w16(y2 - y1 + 1);
    if (region_rows * region_bytes > static_cast<int>(kRegionSaveBytes) || !on_screen(left, y1) || !on_screen(x2, y2)) {
      outside_contract = true;
      return;
    }
    copy_rows(region_address, kRegionSave, region_rows, region_bytes, true);
  }

  void restore_region() {
    if (!region_saved) return;
    region_saved = false;
    copy_rows(region_address, kRegionSave, region_rows, region_bytes, false);
  }

  // Returns the BandDescriptor's three words.
  std::array<uint16_t, 3> read_band(uint16_t first_row, uint16_t row_count, uint16_t scratch_segment) {
    const auto cleared = static_cast<uint16_t>(128 * row_count);
    if (cleared > kScratchBytes || first_row > 767) {
      outside_contract = true;
      return {0, scratch_segment, 128};
    }
    std::fill_n(scratch.begin(), cleared, uint8_t{0});
    if (static_cast<uint16_t>(first_row + row_count - 1) > 767) row_count = static_cast<uint16_t>(768 - first_row);
    for (uint32_t r = 0; r < row_count; ++r)
      for (uint32_t j = 0; j < 128; ++j) {
        const uint32_t word = words[(first_row + r) * 128 + j];
        scratch[r * 128 + j] = static_cast<uint8_t>(word | word >> 8 | word >> 16 | word >> 24);
      }
    return {0, scratch_segment, 128};
  }

 private:
  // The bitmap drawn: the host's bytes, or the transform in the ScratchBuffer from `base`.
  struct Source {
    std::span<const uint8_t> host;
    bool in_scratch;
    int base;
  };

  static int16_t w16(int v) { return static_cast<int16_t>(v); }
  static bool on_screen(int x, int y) { return x >= 0 && x <= 1023 && y >= 0 && y <= 767; }
  static uint32_t address_of(int x, int y) { return static_cast<uint32_t>(y) * 128 + static_cast<uint32_t>(x) / 8; }

  // i div scale for an index inside the table's build (1024 device pixels).
  int16_t lookup(int16_t i) {
    if (i < 0 || i >= 1024 * scale) outside_contract = true;
    return w16(i / scale);
  }

  int16_t signed_map(int16_t v) {
    if (scale == 1) return v;
    return v >= 0 ? lookup(v) : w16(-lookup(w16(-v)));
  }

  // A cut in bitmap pixels: none when not positive, else rounded up to whole pixels.
  int16_t cut(int16_t c) {
    if (c <= 0) return 0;
    return scale == 1 ? c : lookup(w16(c + scale - 1));
  }

  void put(int x, int y, uint8_t v) {
    uint32_t& word = words[address_of(x, y)];
    for (int p = 0; p < 4; ++p) {
      const uint32_t bit = 1u << (8 * p + 7 - x % 8);
      word = (v >> p & 1) ? word | bit : word & ~bit;
    }
  }

  void draw_pixel(int x, int y) {
    if (!on_screen(x, y)) {
      outside_contract = true;
      return;
    }
    const uint8_t v = pixel(x, y), m = plane_mask & 15;
    put(x, y, static_cast<uint8_t>(xor_function ? v ^ m : v | m));
  }

  uint8_t scratch_at(int offset) {
    if (offset < 0 || offset >= static_cast<int>(kScratchBytes)) {
      outside_contract = true;
      return 0;
    }
    return scratch[static_cast<size_t>(offset)];
  }

  uint8_t source_byte(const Source& src, int offset) {
    if (src.in_scratch) return scratch_at(src.base + offset);
    if (offset < 0 || static_cast<size_t>(offset) >= src.host.size()) {
      outside_contract = true;
      return 0;
    }
    return src.host[static_cast<size_t>(offset)];
  }

  // n rows of k bytes from `first`, `stride` bytes apart, with the first byte's bit 7 at (X, Y).
  void write_rows(const Source& src, int first, int stride, int n, int k, int X, int Y) {
    for (int r = 0; r < n; ++r)
      for (int j = 0; j < k; ++j) {
        const uint8_t b = source_byte(src, first + r * stride + j);
        for (int t = 0; t < 8; ++t)
          if (b & (0x80 >> t)) draw_pixel(X + 8 * j + t, Y + r);
      }
  }

  Source source(std::span<const uint8_t> bits, uint8_t code, int16_t a, int16_t c) {
    if (code == 0) return {bits, false, 0};
    if (a < 0 || c < 0) {
      outside_contract = true;
      return {bits, false, 0};
    }
    const int sb = a / 8 + 1, db = c / 8 + 1;
    Source stored{bits, false, 0};
    int turn = code;
    if (code & 4) {
      for (int r = 0; r <= c; ++r)
        for (int b = 0; b < sb; ++b) {
          if (0x2000 + r * sb + b >= static_cast<int>(kScratchBytes)) {
            outside_contract = true;
            return stored;
          }
          scratch[0x2000 + r * sb + b] = source_byte(stored, (c - r) * sb + b);
        }
      stored = {bits, true, 0x2000};
      turn = (code ^ 2) & 3;
      if (turn == 0) return stored;
    }
    const auto clear_words = static_cast<uint16_t>(
        (static_cast<uint16_t>(static_cast<uint16_t>((a + 9) * (c + 9)) / 8 + 1)) / 2 + 1);
    if (2 * clear_words > ((code & 4) ? 0x2000 : static_cast<int>(kScratchBytes))) {
      outside_contract = true;
      return stored;
    }
    std::fill_n(scratch.begin(), 2 * clear_words, uint8_t{0});
    for (int r = 0; r <= c; ++r)
      for (int col = 0; col <= a; ++col) {
        if (!(source_byte(stored, r * sb + col / 8) & (0x80 >> (col % 8)))) continue;
        int R, K, row_length;
        if (turn == 1) {
          R = a - col, K = r, row_length = db;
        } else if (turn == 3) {
          R = col, K = c - r, row_length = db;
        } else {
          R = c - r, K = a - col, row_length = sb;
        }
        const int at = R * row_length + K / 8;
        scratch[static_cast<size_t>(at)] |= static_cast<uint8_t>(0x80 >> (K % 8));
      }
    return {bits, true, 0};
  }

  void crosshair(int16_t x, int16_t y, int16_t s) {
    if (s == 0) return;
    invert_rect(x, w16(y - s), x, w16(y + s));
    invert_rect(w16(x - s), y, w16(x + s), y);
  }

  static constexpr std::array<uint8_t, 15> ArrowAnd = {0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01, 0x00, 0x00,
                                                        0x03, 0x03, 0x61, 0xE1, 0xF0, 0xF0, 0xF0};
  static constexpr std::array<uint8_t, 15> ArrowOr = {0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xF0,
                                                       0xD8, 0x98, 0x0C, 0x0C, 0x06, 0x06, 0x00};

  void draw_arrow(int n, int16_t X, int16_t Y) {
    arrow_address = address_of(X, Y);
    arrow_rows = n;
    const int s = X % 8;
    arrow_bytes = s == 0 ? 1 : 2;
    copy_rows(arrow_address, kArrowSave, n, arrow_bytes, true);
    for (int r = 0; r < n; ++r) {
      std::array<uint8_t, 2> and_bytes{ArrowAnd[r], 0xFF}, or_bytes{ArrowOr[r], 0};
      if (s != 0) {
        and_bytes = {static_cast<uint8_t>(ArrowAnd[r] >> s | (0xFF << (8 - s))),
                     static_cast<uint8_t>(ArrowAnd[r] << (8 - s) | (0xFF >> s))};
        or_bytes = {static_cast<uint8_t>(ArrowOr[r] >> s), static_cast<uint8_t>(ArrowOr[r] << (8 - s))};
      }
      for (int b = 0; b < arrow_bytes; ++b) {
        uint32_t& word = words[arrow_address + 128 * r + b];
        word &= 0x01010101u * and_bytes[b];
        word |= 0x01010101u * or_bytes[b];
      }
    }
  }

  void erase_arrow() { copy_rows(arrow_address, kArrowSave, arrow_rows, arrow_bytes, false); }

  // All four planes of `rows` × `bytes` screen bytes from `screen` (128 bytes a row)
  // to the save area from `save` (no gaps), or back.
  void copy_rows(uint32_t screen, uint32_t save, int rows, int bytes, bool to_save) {
    for (int r = 0; r < rows; ++r)
      for (int b = 0; b < bytes; ++b) {
        uint32_t& on_screen_word = words[screen + 128 * static_cast<uint32_t>(r) + static_cast<uint32_t>(b)];
        uint32_t& saved_word = words[save + static_cast<uint32_t>(r * bytes + b)];
        (to_save ? saved_word : on_screen_word) = to_save ? on_screen_word : saved_word;
      }
  }
};

}  // namespace planar16::test
