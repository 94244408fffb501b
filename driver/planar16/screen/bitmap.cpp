// Monochrome bitmaps at the current position: clipped once per call, vertically to the
// row and horizontally in whole bytes, then written a row at a time, shifted on the fly.
#include "planar16/base/algorithm.hpp"
#include "planar16/base/array.hpp"
#include "planar16/base/span.hpp"
#include "planar16/base/types.hpp"
#include "planar16/driver.hpp"
#include "planar16/platform/word16.hpp"
#include "planar16/screen/screen.hpp"
#include "planar16/state/drawing_state.hpp"
#include "planar16/video/frame_buffer.hpp"
#include "planar16/video/walks.hpp"

namespace planar16 {
namespace {

// Video bytes of one row that can be on the screen, and the source bytes they take.
constexpr int kVisibleBytes = kBytesPerRow;
constexpr int kRowSourceBytes = kVisibleBytes + 1;

// a × b modulo 65536, as the 16-bit multiply leaves its low word.
int16_t product(int16_t a, uint16_t b) { return wrap(int32_t{wrap_unsigned(uint32_t{static_cast<uint16_t>(a)} * b)}); }

// A cut that is not positive is no cut; at a scale divisor other than 1 a cut in
// logical units becomes bitmap pixels, rounded up.
uint16_t cut(const Driver& d, int16_t overhang) {
  if (overhang <= 0) return 0;
  const uint16_t z = d.drawing.scale;
  if (z == 1) return static_cast<uint16_t>(overhang);
  return scale_offset(d, static_cast<uint16_t>(overhang + z - 1));
}

// The device offset of a logical offset, divided towards zero on both sides of 0.
int16_t mapped_offset(const Driver& d, int16_t v) {
  if (v >= 0) return static_cast<int16_t>(scale_offset(d, static_cast<uint16_t>(v)));
  return wrap(-static_cast<int>(scale_offset(d, static_cast<uint16_t>(-v))));
}

uint16_t whole_bytes(uint16_t pixels) { return static_cast<uint16_t>(static_cast<uint16_t>(pixels + 7) >> 3); }

// The rows of a bitmap as write_bitmap_rows walks them: n rows of k source bytes,
// `stride` bytes apart in the source, from device (x, y).
struct BitmapRows {
  FarAddress source;
  int16_t stride, n, k, x, y;
};

// Video bytes first..last of one row (shift s): byte j takes source byte j shifted
// right by s and the low s bits of byte j − 1 at its top; bytes −1 and k count as 0.
void shifted_row(const Driver& d, FarAddress row, int k, int s, int first, int last, Span<uint8_t> out) {
  Array<uint8_t, kRowSourceBytes + 1> src;  // src[i] is source byte first − 1 + i
  const int from = max(first - 1, 0);
  const int to = min(last, k - 1);
  const int read = to - from + 1;
  const int at = from - (first - 1);
  src[0] = 0;  // byte −1, when first is 0
  if (read > 0) d.platform.memory.read_block(row.plus(static_cast<uint16_t>(from)), Span<uint8_t>(src).subspan(at, read));
  src[static_cast<size_t>(max(at + read, 1))] = 0;  // byte k, when last is the extra byte
  // Each pair of neighbouring source bytes as one 16-bit word, shifted right by s.
  const size_t n = out.size();
  const uint8_t* const left = src.data();
  const uint8_t* const right = src.data() + 1;
  uint8_t* const dst = out.data();
  for (size_t j = 0; j < n; ++j) {
    const auto pair = static_cast<uint16_t>(left[j] << 8 | right[j]);
    dst[j] = static_cast<uint8_t>(pair >> s);
  }
}

// Rows and bytes off the screen (only a clip window mapped off it gets there) have no
// address of their own and are skipped; so a call writes at most one screen of bytes.
void write_rows(Driver& d, const BitmapRows& b) {
  colour_setup(d.video);
  const int s = b.x & 7;
  const int column = b.x >> 3;  // floor: the byte holding column x
  const int count = s == 0 ? b.k : b.k + 1;
  const int first = max(0, -column);
  const int last = min(count - 1, kVisibleBytes - 1 - column);
  const int top = max(0, -static_cast<int>(b.y));
  const int bottom = min(b.n - 1, kMaxRow - b.y);
  if (first > last || top > bottom) return;

  const auto visible = static_cast<size_t>(last - first + 1);
  Array<uint8_t, kVisibleBytes> bytes{};
  const Span<uint8_t> out(bytes.data(), visible);
  const int16_t first_row = wrap(b.y + top);
  const uint16_t offset = locate_pixel(d.video, static_cast<int16_t>(max<int>(b.x, 0)), first_row).offset;
  walk_rows(d.video, offset, first_row, wrap(b.y + bottom), [&](uint16_t at, int16_t y) {
    const FarAddress row = b.source.plus(wrap_unsigned((y - b.y) * b.stride));
    if (s == 0) {
      d.platform.memory.read_block(row.plus(static_cast<uint16_t>(first)), out);
    } else {
      shifted_row(d, row, b.k, s, first, last, out);
    }
    masked_write_bytes(d.video, at, out);
  });
}

}  // namespace

void write_bitmap_rows(Driver& d, FarAddress source, int16_t n, int16_t k, int16_t x, int16_t y) {
  write_rows(d, {source, k, n, k, x, y});
}

// The whole-bitmap rejects, the cuts and the corner, then the rows drawn: all of them
// from their first byte when nothing is cut horizontally, else the bytes between the
// dropped ones, row by row (walked here as one pass: the same writes in the same order).
void draw_bitmap(Driver& d, FarAddress bits, int16_t rows, int16_t bytes_per_row, Point16 offset, Point16 src_last,
                 uint8_t orientation) {
  move_rel(d, offset.x, offset.y);
  const DrawingState& st = d.drawing;
  const int16_t x = st.cp_x, y = st.cp_y;
  const int16_t wide = product(product(bytes_per_row, 8), st.scale);
  const int16_t high = product(rows, st.scale);
  if (x > st.clip_xmax) return;
  if (y > st.clip_ymax) return;
  if (wrap(x + wide) < st.clip_xmin) return;
  if (wrap(y + high) < st.clip_ymin) return;

  const uint16_t bottom = cut(d, wrap(y + high - 1 - st.clip_ymax));
  const uint16_t top = cut(d, wrap(st.clip_ymin - y));
  const uint16_t right = cut(d, wrap(x + wide - 1 - st.clip_xmax));
  const uint16_t left = cut(d, wrap(st.clip_xmin - x));
  const int16_t x0 = wrap(mapped_offset(d, wrap(x - st.clip_xmin)) + st.origin_x);
  const int16_t y0 = wrap(mapped_offset(d, wrap(y - st.clip_ymin)) + st.origin_y);

  const uint16_t dropped_left = whole_bytes(left);  // none without a cut
  const uint16_t dropped_right = whole_bytes(right);
  const int16_t kept = wrap(bytes_per_row - dropped_left - dropped_right);
  if (kept <= 0) return;
  const int16_t n = wrap(rows - top - bottom);
  if (n <= 0) return;

  FarAddress source = bits;
  if (orientation != 0) {
    const int32_t screen_bytes = rows > 0 && bytes_per_row > 0 ? int32_t{rows} * bytes_per_row : -1;
    if (!orient_bitmap(d, bits, src_last.x, src_last.y, orientation, screen_bytes, source)) return;
  }
  const uint16_t first = wrap_unsigned(uint32_t{top} * static_cast<uint16_t>(bytes_per_row) + dropped_left);
  write_rows(d, {source.plus(first), bytes_per_row, n, kept, wrap(x0 + 8 * dropped_left), wrap(y0 + top)});
}

}  // namespace planar16
