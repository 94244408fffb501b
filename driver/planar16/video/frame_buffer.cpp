/*
 * Puts pixels and bytes into the frame buffer through two 64 KB windows, and sets the adapter
 * registers that decide how a write lands. Single-pixel writes collect in a queue that stores
 * offsets without their window, while runs, block moves, plain accesses and port accesses go
 * straight to the adapter. Anything that bypasses the queue, or changes the window or a register,
 * therefore empties it first. Callers set the registers up, locate a pixel or select a window, and
 * then write at offsets within that window.
 */
#include "planar16/video/frame_buffer.hpp"

#include "planar16/platform/adapter_registers.hpp"
#include "planar16/platform/word16.hpp"

namespace planar16 {
namespace {

void make_current(FrameBuffer& fb, uint16_t segment) {
  if (fb.current_window == segment) return;
  // Queued entries hold an offset but no segment, so they must go out while current_window still
  // names the window they were meant for.
  flush_video_writes(fb);
  fb.current_window = segment;
}

}  // namespace

void flush_video_writes(FrameBuffer& fb) {
  PendingWrites& p = fb.pending;
  if (p.count == 0) return;
  // Nothing is sent for an empty queue, so calling this before every direct access costs little
  // when no writes are waiting.
  fb.adapter.masked_write_list(fb.current_window, {p.entries.data(), p.count});
  p.count = 0;
}

void write_sequencer(FrameBuffer& fb, uint8_t index, uint8_t value) {
  // Queued writes were issued under the old register values; changing the map mask or function
  // first would draw them with the wrong planes or logic.
  flush_video_writes(fb);
  fb.adapter.write_port(kSequencerIndexPort, index);
  fb.adapter.write_port(kSequencerDataPort, value);
}

void write_graphics(FrameBuffer& fb, uint8_t index, uint8_t value) {
  flush_video_writes(fb);
  fb.adapter.write_port(kGraphicsIndexPort, index);
  fb.adapter.write_port(kGraphicsDataPort, value);
}

uint8_t read_register(FrameBuffer& fb, uint16_t index_port, uint8_t index) {
  flush_video_writes(fb);
  fb.adapter.write_port(index_port, index);
  return fb.adapter.read_port(static_cast<uint16_t>(index_port + 1));
}

uint8_t read_graphics(FrameBuffer& fb, uint8_t index) { return read_register(fb, kGraphicsIndexPort, index); }

void map_both_windows(FrameBuffer& fb) {
  const uint8_t misc = read_graphics(fb, kGraphicsMiscellaneous);
  write_graphics(fb, kGraphicsMiscellaneous, static_cast<uint8_t>(misc & ~kMemoryMapSelect));
}

// The write mode is left as it was, so after latch_copy_setup a normal_reset must come first; it
// has to precede this call because it also sets the function to OR.
void colour_setup(FrameBuffer& fb) {
  write_sequencer(fb, kSequencerMapMask, fb.plane_mask);
  write_graphics(fb, kGraphicsDataRotate, fb.raster_function);
}

void xor_setup(FrameBuffer& fb) { write_graphics(fb, kGraphicsDataRotate, kFunctionXor); }

// With AND, 0 bits clear pixels and 1 bits keep them, so the data is the complement of the pixel
// mask: C3h clears the middle four pixels of a byte.
void clear_setup(FrameBuffer& fb) {
  write_graphics(fb, kGraphicsMode, kWriteMode0);
  write_graphics(fb, kGraphicsDataRotate, kFunctionAnd);
  write_sequencer(fb, kSequencerMapMask, kAllPlanes);
}

void normal_reset(FrameBuffer& fb) {
  write_graphics(fb, kGraphicsMode, kWriteMode0);
  write_graphics(fb, kGraphicsDataRotate, kFunctionOr);
}

// In write mode 1 the adapter stores its latches and ignores the data byte, so one byte move
// carries all four planes.
void latch_copy_setup(FrameBuffer& fb) {
  write_graphics(fb, kGraphicsMode, kWriteMode1);
  write_sequencer(fb, kSequencerMapMask, kAllPlanes);
}

void enable_all_planes(FrameBuffer& fb) { write_sequencer(fb, kSequencerMapMask, kAllPlanes); }

// Goes by current_window rather than window_select, so it is right even when the latter is stale.
// For x = 10, y = 513 the row starts at 65664 mod 65536 = 128, giving offset 129, mask 20h and
// window B.
PixelAddress locate_pixel(FrameBuffer& fb, int16_t x, int16_t y) {
  if (y < kFirstWindowBRow) {
    make_current(fb, kWindowA);
    fb.window_select = kWindowSelectA;
  } else {
    make_current(fb, kWindowB);
    fb.window_select = kWindowSelectB;
  }
  const auto column_byte = static_cast<uint16_t>(static_cast<uint16_t>(x) >> 3);
  // Rows off the screen follow the same rule, so any row addresses some byte of its window.
  return {wrap_unsigned(row_start(y) + column_byte), BitMask[x & 7]};
}

// Trusts window_select alone: if current_window was changed behind it, the early return leaves the
// wrong segment current unless forget_window ran first.
void select_window_a(FrameBuffer& fb) {
  if (fb.window_select == kWindowSelectA) return;
  make_current(fb, kWindowA);
  fb.window_select = kWindowSelectA;
}

void select_window_b(FrameBuffer& fb) {
  if (fb.window_select == kWindowSelectB) return;
  make_current(fb, kWindowB);
  fb.window_select = kWindowSelectB;
}

void forget_window(FrameBuffer& fb) { fb.window_select = kWindowSelectStale; }

void address_window(FrameBuffer& fb, uint16_t segment) { make_current(fb, segment); }

void write_pixel(FrameBuffer& fb, int16_t x, int16_t y) {
  colour_setup(fb);
  write_pixel_prepared(fb, x, y);
}

// Pixels off the screen are not written: they have no byte of their own.
void write_pixel_prepared(FrameBuffer& fb, int16_t x, int16_t y) {
  // Without the test, x = 1024 would hit the first byte of the next row, and y = 768 would wrap to
  // offset 8000h, the off-screen memory.
  if (!on_screen(x, y)) return;
  const PixelAddress at = locate_pixel(fb, x, y);
  masked_write(fb, at.offset, at.mask);
}

void prepare_plotting(FrameBuffer& fb) { colour_setup(fb); }

void masked_write_run(FrameBuffer& fb, uint16_t offset, uint32_t count, uint8_t data) {
  // The run overtakes the queue, so earlier writes go first; where both touch a byte, the result
  // can depend on their order.
  flush_video_writes(fb);
  fb.adapter.masked_write_run(fb.current_window, offset, count, data);
}

void masked_write_column(FrameBuffer& fb, uint16_t offset, uint32_t rows, uint8_t data) {
  flush_video_writes(fb);
  fb.adapter.masked_write_column(fb.current_window, offset, rows, kBytesPerRow, data);
}

void masked_write_rows(FrameBuffer& fb, uint16_t offset, uint32_t rows, const SpanBytes& span) {
  flush_video_writes(fb);
  fb.adapter.masked_write_rows(fb.current_window, offset, kBytesPerRow, rows, span);
}

bool masked_write_steep_walk(FrameBuffer& fb, ScreenWalk& walk, uint16_t rows) {
  flush_video_writes(fb);
  return fb.adapter.masked_write_steep_walk(fb.current_window, walk, rows);
}

bool masked_write_flat_walk(FrameBuffer& fb, ScreenWalk& walk, uint16_t rows) {
  flush_video_writes(fb);
  return fb.adapter.masked_write_flat_walk(fb.current_window, walk, rows);
}

void write_video_run(FrameBuffer& fb, uint16_t offset, uint32_t count, uint8_t value) {
  flush_video_writes(fb);
  fb.adapter.write_run(fb.current_window, offset, count, value);
}

void masked_write_bytes(FrameBuffer& fb, uint16_t offset, Span<const uint8_t> data) {
  flush_video_writes(fb);
  fb.adapter.masked_write_bytes(fb.current_window, offset, data);
}

// The screen side steps 128 bytes a row and the off-screen side `bytes`, which packs the rows: 3
// rows of 5 bytes fill 15 bytes. Restoring needs the same `bytes`.
void move_rows_to_offscreen(FrameBuffer& fb, uint16_t screen, uint16_t offscreen, uint16_t bytes, uint32_t rows) {
  flush_video_writes(fb);
  fb.adapter.move_rows(fb.current_window, screen, kBytesPerRow, kWindowB, offscreen, bytes, bytes, rows);
}

void move_rows_from_offscreen(FrameBuffer& fb, uint16_t offscreen, uint16_t screen, uint16_t bytes, uint32_t rows) {
  flush_video_writes(fb);
  fb.adapter.move_rows(kWindowB, offscreen, bytes, fb.current_window, screen, kBytesPerRow, bytes, rows);
}

void read_planes_ored(FrameBuffer& fb, uint16_t offset, Span<uint8_t> out) {
  flush_video_writes(fb);
  fb.adapter.read_planes_ored(fb.current_window, offset, out);
}

uint8_t read_video(FrameBuffer& fb, uint16_t offset) {
  // A queued write to this byte would otherwise be missing from the value read.
  flush_video_writes(fb);
  return fb.adapter.read_memory(fb.current_window, offset);
}

void write_video(FrameBuffer& fb, uint16_t offset, uint8_t value) {
  flush_video_writes(fb);
  fb.adapter.write_memory(fb.current_window, offset, value);
}

}  // namespace planar16
