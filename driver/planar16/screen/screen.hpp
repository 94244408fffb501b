#pragma once
// Bitmaps, the cursor, the saved region and band readback.
//
// Limits the host keeps and the driver checks: a call beyond them is refused, draws
// nothing, writes nothing and keeps what was saved before.
// - draw_bitmap with an orientation other than 0: the ScratchBuffer is held; the stored
//   bitmap has at least one pixel (src_last_col and src_last_row ≥ 0) and
//   (A + 9) × (C + 9) < 65536; a top-to-bottom mirror's copy fits in the 8 KB from
//   scratch_middle, and a turn after it clears no byte from scratch_middle on; the
//   screen bitmap read back (rows × bytes_per_row) lies in the half it was built in
//   (from scratch_middle for a mirror alone, below it for a turn after a mirror, the
//   whole buffer for a turn alone). The current position moves all the same.
// - save_region: 0 ≤ x1 ≤ x2 ≤ 1023, 0 ≤ y1 ≤ y2 ≤ 767, and the byte-widened rectangle
//   fits the save area's kSavedRegionBytes. A refused save keeps the earlier one
//   restorable.
// - read_band: the ScratchBuffer is held, 0 ≤ first_row ≤ 767, 1 ≤ row_count ≤ 128.
//   A refused read writes neither the descriptor nor the ScratchBuffer.
//
// Other choices where the rules leave a limit open:
// - a stored bitmap that lies in the ScratchBuffer itself (a band read back) is read
//   whole before the transform writes there, so it turns as it was;
// - at a scale divisor other than 1, cuts, corner offsets and arrow positions past the
//   ScaleTable's build are divided, as every other figure's mapping divides them;
// Out of contract (a clip window, origin or scale that maps outside the screen) bitmap
// bytes and arrow positions off the screen are not written, so no call writes outside
// the visible rows or walks more than one screen's worth of bytes.
#include "planar16/base/array.hpp"
#include "planar16/base/types.hpp"
#include "planar16/platform/far_address.hpp"
#include "planar16/platform/word16.hpp"

namespace planar16 {

struct Driver;

inline constexpr int kArrowRows = 15;

struct CursorState {
  int16_t cursor_x = 0, cursor_y = 0;  // logical, of the crosshair shown last
  uint8_t cursor_visible = 0;
  uint8_t cursor_style = 0;  // 0 arrow, else crosshair
  int16_t cursor_size = 10;  // half-length of the crosshair's arms, logical
};

// What erasing the arrow needs, written each time it is drawn.
struct ArrowState {
  uint16_t arrow_row = 0;     // device row of the top row
  uint8_t arrow_rows = 0;     // rows drawn, 1 to 15
  uint16_t arrow_offset = 0;  // top-left byte within its window
  uint8_t arrow_bytes = 0;    // bytes per row, 1 or 2
  Array<uint8_t, 2 * kArrowRows> arrow_or{};   // masks as drawn, arrow_bytes a row
  Array<uint8_t, 2 * kArrowRows> arrow_and{};
};

struct SavedRegion {
  uint8_t region_saved = 0;  // FFh while a save waits to be restored
  uint16_t region_top = 0;
  uint16_t region_rows = 0;
  uint16_t region_offset = 0;
  uint16_t region_bytes = 0;
};

struct ScreenState {
  CursorState cursor;
  ArrowState arrow;
  SavedRegion region;
};

// The arrow: one row of eight pixels a line from the top, the hot spot top left.
// W white (colour 15), K black (colour 0), '.' the screen shows through.
inline constexpr Array<const char*, kArrowRows> ArrowPicture = {
    "WK......",
    "WWK.....",
    "WWWK....",
    "WWWWK...",
    "WWWWWK..",
    "WWWWWWK.",
    "WWWWWWWK",
    "WWWWKKKK",
    "WWKWWK..",
    "WKKWWK..",
    "K..KWWK.",
    "...KWWK.",
    "....KWWK",
    "....KWWK",
    "....KKKK",
};

// A 0 bit of the AND mask makes its pixel black; a 1 bit of the OR mask then makes it
// white.
constexpr uint8_t arrow_mask(const char* row, bool or_mask) {
  uint8_t mask = 0;
  for (int k = 0; k < 8; ++k) {
    const bool bit = or_mask ? row[k] == 'W' : row[k] == '.';
    if (bit) mask = static_cast<uint8_t>(mask | (0x80 >> k));
  }
  return mask;
}

inline constexpr Array<uint8_t, kArrowRows> ArrowAndMask = [] {
  Array<uint8_t, kArrowRows> m{};
  for (int r = 0; r < kArrowRows; ++r) m[r] = arrow_mask(ArrowPicture[r], false);
  return m;
}();
inline constexpr Array<uint8_t, kArrowRows> ArrowOrMask = [] {
  Array<uint8_t, kArrowRows> m{};
  for (int r = 0; r < kArrowRows; ++r) m[r] = arrow_mask(ArrowPicture[r], true);
  return m;
}();
static_assert(ArrowAndMask[0] == 0x3F && ArrowOrMask[0] == 0x80);
static_assert(ArrowAndMask[6] == 0x00 && ArrowOrMask[6] == 0xFE);
static_assert(ArrowAndMask[10] == 0x61 && ArrowOrMask[10] == 0x0C);
static_assert(ArrowAndMask[14] == 0xF0 && ArrowOrMask[14] == 0x00);

// Bitmaps.
// `offset` moves the current position to the bitmap's corner; `src_last` is the source's
// last column and row (x, y) in the orientations that turn or mirror it.
void draw_bitmap(Driver& d, FarAddress bits, int16_t rows, int16_t bytes_per_row, Point16 offset, Point16 src_last,
                 uint8_t orientation);
// n rows of k bytes from `source`, the first byte's bit 7 at device (x, y), one device
// row per bitmap row, in the current colour and raster function.
void write_bitmap_rows(Driver& d, FarAddress source, int16_t n, int16_t k, int16_t x, int16_t y);
// Builds the transformed bitmap in the ScratchBuffer and returns where it starts; false
// when the call is beyond the limits above.
bool orient_bitmap(Driver& d, FarAddress bits, int16_t src_last_col, int16_t src_last_row,
                   uint8_t orientation, int32_t screen_bytes, FarAddress& result);

// The cursor.
void place_cursor(Driver& d, uint8_t show, int16_t x, int16_t y);
void set_cursor_style(Driver& d, uint8_t style, int16_t size);

// The saved region, the band and the ScratchBuffer's address.
void save_region(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void restore_region(Driver& d);
void read_band(Driver& d, int16_t first_row, int16_t row_count, BandOut band);
FarAddress get_scratch_buffer(const Driver& d);

}  // namespace planar16
