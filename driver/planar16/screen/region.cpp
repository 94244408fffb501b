// One screen rectangle saved off-screen and restored once; screen rows read back as a
// one-bit band into the ScratchBuffer.
#include "planar16/base/algorithm.hpp"
#include "planar16/base/array.hpp"
#include "planar16/base/span.hpp"
#include "planar16/base/types.hpp"
#include "planar16/driver.hpp"
#include "planar16/mode/graphics_mode.hpp"
#include "planar16/platform/word16.hpp"
#include "planar16/screen/screen.hpp"
#include "planar16/video/frame_buffer.hpp"
#include "planar16/video/walks.hpp"

namespace planar16 {
namespace {

constexpr uint8_t kSaved = 0xFF;
constexpr int16_t kLargestBand = 128;
constexpr uint32_t kBandBytes = uint32_t{kLargestBand} * kBytesPerRow;
static_assert(kBandBytes == uint32_t{kScratchParagraphs} * 16, "the largest band fills the ScratchBuffer");

bool within(int16_t lo, int16_t hi, int16_t last) { return 0 <= lo && lo <= hi && hi <= last; }

// The saved rectangle to or from the save area, with the latch copy.
void move_region_rows(FrameBuffer& fb, const SavedRegion& r, OffscreenMove move) {
  const auto top = static_cast<int16_t>(r.region_top);
  move_offscreen_rows(fb, move, top, wrap(top + r.region_rows - 1), r.region_offset, r.region_bytes,
                      kSavedRegionStart);
}

}  // namespace

// The rectangle is widened to whole bytes on both sides. A rectangle off the screen, in
// the wrong order or too large for the save area is refused, and an earlier save stays
// restorable.
void save_region(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!within(x1, x2, kMaxColumn) || !within(y1, y2, kMaxRow)) return;
  const auto left = static_cast<int16_t>(x1 & ~7);
  const auto bytes = static_cast<uint16_t>(((x2 - left) >> 3) + 1);
  const auto rows = static_cast<uint16_t>(y2 - y1 + 1);
  if (uint32_t{bytes} * rows > kSavedRegionBytes) return;

  SavedRegion& r = d.screen.region;
  r.region_saved = kSaved;
  latch_copy_setup(d.video);
  r.region_top = static_cast<uint16_t>(y1);
  r.region_offset = locate_pixel(d.video, left, y1).offset;
  r.region_bytes = bytes;
  r.region_rows = rows;
  move_region_rows(d.video, r, OffscreenMove::save);
  normal_reset(d.video);
  forget_window(d.video);
}

void restore_region(Driver& d) {
  SavedRegion& r = d.screen.region;
  if (r.region_saved == 0) {
    forget_window(d.video);
    return;
  }
  r.region_saved = 0;
  latch_copy_setup(d.video);
  move_region_rows(d.video, r, OffscreenMove::restore);
  normal_reset(d.video);
  forget_window(d.video);
}

// The band's rows lie end to end in each window, so the rows read are one run in window
// A000h and one in B000h; rows past row 767 stay 0. Without a ScratchBuffer, or with a
// first row off the screen or a row count outside 1 to 128, nothing is written.
void read_band(Driver& d, int16_t first_row, int16_t row_count, BandOut band) {
  const FarAddress scratch = d.graphics.scratch_start;
  if (scratch.segment == 0 || first_row < 0 || first_row > kMaxRow || row_count < 1 || row_count > kLargestBand) {
    return;
  }
  normal_reset(d.video);
  enable_all_planes(d.video);
  RealModeMemory& memory = d.platform.memory;
  memory.write16(band.at, scratch.offset);
  memory.write16(band.at.plus(2), scratch.segment);
  memory.write16(band.at.plus(4), kBytesPerRow);

  Array<uint8_t, kBandBytes> bytes;  // every byte of the band is read or cleared below
  const Span<uint8_t> cleared(bytes.data(), size_t{kBytesPerRow} * static_cast<size_t>(row_count));
  const int rows_read = min<int>(row_count, kScreenHeight - first_row);
  for (uint8_t& b : cleared.subspan(size_t{kBytesPerRow} * static_cast<size_t>(rows_read))) b = 0;
  const uint16_t offset = locate_pixel(d.video, 0, first_row).offset;
  const int rows_in_a = clamp(kFirstWindowBRow - first_row, 0, rows_read);
  const Span<uint8_t> in_a = cleared.first(size_t{kBytesPerRow} * static_cast<size_t>(rows_in_a));
  if (!in_a.empty()) read_planes_ored(d.video, offset, in_a);
  if (rows_read > rows_in_a) {
    if (rows_in_a > 0) {  // the run wraps past FFFFh from row 511 into row 512
      forget_window(d.video);
      select_window_b(d.video);
    }
    read_planes_ored(d.video, wrap_unsigned(offset + in_a.size()),
                     cleared.subspan(in_a.size(), size_t{kBytesPerRow} * static_cast<size_t>(rows_read - rows_in_a)));
  }
  memory.write_block(scratch, cleared);
}

FarAddress get_scratch_buffer(const Driver& d) { return d.graphics.scratch_start; }

}  // namespace planar16
