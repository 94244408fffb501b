/*
 * Turns drawing requests into adapter accesses, keeping a list of pending masked writes that
 * reaches the adapter in one call. The list holds offsets without a segment and depends on the
 * registers in force, so it is flushed before a window change, a port access or a direct memory
 * access. Two fields track the window: current_window is the segment accesses go to, and
 * window_select lets the select functions skip repeated work. The setup functions prepare the
 * registers, then locate_pixel or a select picks the window, then the writes follow.
 */
#include "video/frame_buffer.hpp"

#include "entry/driver.hpp"

namespace planar16 {
namespace {

constexpr uint8_t kSequencerMapMask = 2;
constexpr uint8_t kGraphicsDataRotate = 3;
constexpr uint8_t kGraphicsMode = 5;
constexpr uint8_t kWriteMode0 = 0x00;
constexpr uint8_t kWriteMode1 = 0x01;
constexpr uint8_t kAllPlanes = 0x0F;

VideoAdapter& adapter(Driver& d) { return d.platform.adapter; }

// Offsets of rows off the screen follow the same rule as RowTable, so any row
// addresses some byte of its window.
uint16_t row_offset(int16_t y) {
  // With 128 bytes a row, row -1 gives FF80h and row 512 gives 0000h, the start of window B000h.
  return (y >= 0 && y < kScreenHeight) ? RowTable[y] : static_cast<uint16_t>(y * kBytesPerRow);
}

void make_current(Driver& d, uint16_t segment) {
  if (d.video.current_window == segment) return;
  // The flush must come before the assignment, or the pending writes would land in the new window
  // at the old window's offsets.
  flush_video_writes(d);
  d.video.current_window = segment;
}

}  // namespace

void flush_video_writes(Driver& d) {
  PendingWrites& p = d.video.pending;
  if (p.count == 0) return;
  adapter(d).masked_write_list(d.video.current_window, {p.entries.data(), p.count});
  p.count = 0;
}

void write_sequencer(Driver& d, uint8_t index, uint8_t value) {
  // Pending writes go out first, so that they are drawn with the register values they were made
  // under.
  flush_video_writes(d);
  adapter(d).write_port(kSequencerIndexPort, index);
  adapter(d).write_port(kSequencerDataPort, value);
}

void write_graphics(Driver& d, uint8_t index, uint8_t value) {
  flush_video_writes(d);
  adapter(d).write_port(kGraphicsIndexPort, index);
  adapter(d).write_port(kGraphicsDataPort, value);
}

uint8_t read_graphics(Driver& d, uint8_t index) {
  flush_video_writes(d);
  adapter(d).write_port(kGraphicsIndexPort, index);
  return adapter(d).read_port(kGraphicsDataPort);
}

void colour_setup(Driver& d) {
  write_sequencer(d, kSequencerMapMask, d.video.plane_mask);
  write_graphics(d, kGraphicsDataRotate, d.video.raster_function);
}

// Only the function changes; the plane mask stays as the last setup left it.
void xor_setup(Driver& d) { write_graphics(d, kGraphicsDataRotate, kFunctionXor); }

// AND clears the bits that are 0 in the written byte, so callers pass complemented masks: F0h
// clears the right four pixels in all planes.
void clear_setup(Driver& d) {
  write_graphics(d, kGraphicsMode, kWriteMode0);
  write_graphics(d, kGraphicsDataRotate, kFunctionAnd);
  write_sequencer(d, kSequencerMapMask, kAllPlanes);
}

// The map mask is not touched here; colour_setup or enable_all_planes sets it.
void normal_reset(Driver& d) {
  write_graphics(d, kGraphicsMode, kWriteMode0);
  write_graphics(d, kGraphicsDataRotate, kFunctionOr);
}

// In write mode 1 a write stores the latches and ignores the data byte, so one read and one write
// copy a byte of all four planes. The mode lasts until clear_setup or normal_reset puts mode 0
// back.
void latch_copy_setup(Driver& d) {
  write_graphics(d, kGraphicsMode, kWriteMode1);
  write_sequencer(d, kSequencerMapMask, kAllPlanes);
}

void enable_all_planes(Driver& d) { write_sequencer(d, kSequencerMapMask, kAllPlanes); }

PixelAddress locate_pixel(Driver& d, int16_t x, int16_t y) {
  if (y < kFirstWindowBRow) {
    make_current(d, kWindowA);
    d.video.window_select = kWindowSelectA;
  } else {
    make_current(d, kWindowB);
    d.video.window_select = kWindowSelectB;
  }
  // The cast before the shift keeps a negative x from being sign-extended. For x = 13 the byte is
  // 1 and the mask is entry 5.
  const auto column_byte = static_cast<uint16_t>(static_cast<uint16_t>(x) >> 3);
  return {static_cast<uint16_t>(row_offset(y) + column_byte), BitMask[x & 7]};
}

void select_window_a(Driver& d) {
  // This test looks at window_select alone. address_window changes current_window without it, so
  // forget_window has to come before a select that must take effect after that.
  if (d.video.window_select == kWindowSelectA) return;
  make_current(d, kWindowA);
  d.video.window_select = kWindowSelectA;
}

void select_window_b(Driver& d) {
  if (d.video.window_select == kWindowSelectB) return;
  make_current(d, kWindowB);
  d.video.window_select = kWindowSelectB;
}

void forget_window(Driver& d) { d.video.window_select = kWindowSelectStale; }

void address_window(Driver& d, uint16_t segment) { make_current(d, segment); }

bool on_screen(int16_t x, int16_t y) {
  return x >= 0 && x <= kMaxColumn && y >= 0 && y <= kMaxRow;
}

void write_pixel(Driver& d, int16_t x, int16_t y) {
  colour_setup(d);
  write_pixel_prepared(d, x, y);
}

// Pixels off the screen are not written: they have no byte of their own.
void write_pixel_prepared(Driver& d, int16_t x, int16_t y) {
  if (!on_screen(x, y)) return;
  const PixelAddress at = locate_pixel(d, x, y);
  masked_write(d, at.offset, at.mask);
}

void prepare_plotting(Driver& d) { colour_setup(d); }

void masked_write_run(Driver& d, uint16_t offset, uint32_t count, uint8_t data) {
  flush_video_writes(d);
  adapter(d).masked_write_run(d.video.current_window, offset, count, data);
}

void masked_write_column(Driver& d, uint16_t offset, uint32_t rows, uint8_t data) {
  flush_video_writes(d);
  adapter(d).masked_write_column(d.video.current_window, offset, rows, kBytesPerRow, data);
}

void write_video_run(Driver& d, uint16_t offset, uint32_t count, uint8_t value) {
  flush_video_writes(d);
  adapter(d).write_run(d.video.current_window, offset, count, value);
}

// The read also loads the adapter's latches, and the flush makes it see the bytes still pending.
uint8_t read_video(Driver& d, uint16_t offset) {
  flush_video_writes(d);
  return adapter(d).read_memory(d.video.current_window, offset);
}

void write_video(Driver& d, uint16_t offset, uint8_t value) {
  flush_video_writes(d);
  adapter(d).write_memory(d.video.current_window, offset, value);
}

}  // namespace planar16
