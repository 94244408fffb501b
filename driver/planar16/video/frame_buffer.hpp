#pragma once
// The four-plane 1024 × 768 frame buffer seen through windows A000h (rows 0–511) and
// B000h (rows 512–767 and the off-screen memory), the fixed register set-ups of the
// drawing routines, and the single-pixel write.
//
// Every adapter access of the driver goes through this file. Latch-loading writes
// (`masked_write`) are gathered per window and handed to the adapter as one run; any
// other access (a port, a plain read or write, a window change) first hands over what
// is pending, so the adapter sees exactly the byte accesses in the order the drawing
// routines issue them.
#include "planar16/base/array.hpp"
#include "planar16/base/span.hpp"
#include "planar16/base/types.hpp"
#include "planar16/platform/video_adapter.hpp"

namespace planar16 {

inline constexpr int16_t kScreenWidth = 1024;
inline constexpr int16_t kScreenHeight = 768;
inline constexpr int16_t kMaxColumn = kScreenWidth - 1;
inline constexpr int16_t kMaxRow = kScreenHeight - 1;
inline constexpr uint16_t kBytesPerRow = 128;
// The current window between operations: a segment where no window answers.
inline constexpr uint16_t kNoWindow = 0x0000;
inline constexpr int16_t kFirstWindowBRow = 512;

// Off-screen memory of window B000h (every range in all four planes).
inline constexpr uint16_t kOffscreenStart = 0x8000;
inline constexpr uint16_t kOffscreenUnusedEnd = 0x80C7;
inline constexpr uint16_t kArrowBackgroundStart = 0x80C8;  // 32 bytes under the arrow cursor
inline constexpr uint16_t kArrowBackgroundEnd = 0x80E7;
inline constexpr uint16_t kSavedRegionStart = 0x80E8;      // the region of save_region
inline constexpr uint16_t kSavedRegionEnd = 0xFFFF;
inline constexpr uint16_t kSavedRegionBytes = kSavedRegionEnd - kSavedRegionStart + 1;

// The byte offset of screen row y (0 … 767) inside its window: rows 512 on start again
// at 0, as 128 bytes a row wrap past FFFFh. Computed, not a table: a shift costs what a
// lookup does and keeps 1.5 KB out of the image.
constexpr uint16_t row_start(int y) { return static_cast<uint16_t>(y * kBytesPerRow); }
static_assert(row_start(511) == 0xFF80 && row_start(512) == 0x0000 && row_start(767) == 0x7F80);

// BitMask[k]: the bit of pixel column k within its byte (the leftmost pixel is bit 7).
inline constexpr Array<uint8_t, 8> BitMask = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

// Values of window_select.
inline constexpr uint8_t kWindowSelectA = 0;
inline constexpr uint8_t kWindowSelectB = 1;
inline constexpr uint8_t kWindowSelectStale = 2;

// Latch-loading writes not yet handed to the adapter; all lie in the current window,
// because changing the window hands them over first.
struct PendingWrites {
  static constexpr uint16_t kCapacity = 512;
  Array<MaskedWrite, kCapacity> entries{};
  uint16_t count = 0;
};

// The frame buffer as the drawing routines reach it: the adapter, the colour set-up
// values, window_select and the window the routines address now, and the writes not yet
// handed over. The driver holds one; every routine below works on it.
struct FrameBuffer {
  explicit FrameBuffer(VideoAdapter& a) : adapter(a) {}
  FrameBuffer(const FrameBuffer&) = delete;
  FrameBuffer& operator=(const FrameBuffer&) = delete;

  VideoAdapter& adapter;
  uint8_t plane_mask = 0xFF;              // map mask of colour_setup (low four bits reach the adapter)
  uint8_t raster_function = kFunctionOr;  // RasterFunction: function select of colour_setup
  uint8_t window_select = kWindowSelectA;  // WindowSelect
  uint16_t current_window = kWindowA;      // segment the pixel routines address now
  PendingWrites pending;
};

struct PixelAddress {
  uint16_t offset;  // byte offset within the current window
  uint8_t mask;     // BitMask of the pixel's column
};

// Register helpers.
void write_sequencer(FrameBuffer& fb, uint8_t index, uint8_t value);
void write_graphics(FrameBuffer& fb, uint8_t index, uint8_t value);
uint8_t read_graphics(FrameBuffer& fb, uint8_t index);
// A register behind an index/data port pair (the data port follows the index port).
uint8_t read_register(FrameBuffer& fb, uint16_t index_port, uint8_t index);

// Maps video memory at A000h–BFFFh, so that both windows answer; the other bits of the
// miscellaneous register stay as the mode set left them.
void map_both_windows(FrameBuffer& fb);

// The set-ups.
void colour_setup(FrameBuffer& fb);      // map mask ← plane_mask; function ← raster_function
void xor_setup(FrameBuffer& fb);         // function ← XOR
void clear_setup(FrameBuffer& fb);       // write mode 0; function AND; map mask 0Fh
void normal_reset(FrameBuffer& fb);      // write mode 0; function OR
void latch_copy_setup(FrameBuffer& fb);  // write mode 1; map mask 0Fh
void enable_all_planes(FrameBuffer& fb); // map mask 0Fh

// Windows.
PixelAddress locate_pixel(FrameBuffer& fb, int16_t x, int16_t y);
void select_window_a(FrameBuffer& fb);
void select_window_b(FrameBuffer& fb);
void forget_window(FrameBuffer& fb);
// Inline: the stepping loops call it for every pixel.
inline void select_window_for_row(FrameBuffer& fb, int16_t y) {
  const uint8_t wanted = y >= kFirstWindowBRow ? kWindowSelectB : kWindowSelectA;
  if (fb.window_select == wanted) return;
  if (wanted == kWindowSelectB) {
    select_window_b(fb);
  } else {
    select_window_a(fb);
  }
}
// Makes `segment` current without touching window_select (the direct addressing of the
// region and cursor copies, which call forget_window afterwards).
void address_window(FrameBuffer& fb, uint16_t segment);

// Pixels.
// Inline: the walks with an end off the screen test every pixel.
inline bool on_screen(int16_t x, int16_t y) { return x >= 0 && x <= kMaxColumn && y >= 0 && y <= kMaxRow; }
void write_pixel(FrameBuffer& fb, int16_t x, int16_t y);
void write_pixel_prepared(FrameBuffer& fb, int16_t x, int16_t y);
void prepare_plotting(FrameBuffer& fb);

// Hands the pending latch-loading writes to the adapter: the routines of this layer
// call it before any other access; above it, run_operation does at an operation's end.
void flush_video_writes(FrameBuffer& fb);

// Runs one operation's use of the frame buffer, `operation()`, and ends it: the gate
// runs every operation through it, and its end hands the pending writes to the
// adapter, so none is left queued after the operation. It also forgets the window the
// operation addressed (window_select is kept): a routine that trusted it without
// locating or selecting first would write nowhere. A test or benchmark that calls the
// drawing routines outside a gate ends its work with it, or hands the writes over
// itself with flush_video_writes where it keeps the window. It takes what holds the
// frame buffer as `video` (the Driver), not the frame buffer itself, and finds the
// frame buffer at the end: so the gate keeps no second pointer in a register across
// the operation.
template <class Owner, class Operation>
inline void run_operation(Owner& owner, Operation&& operation) {
  operation();
  flush_video_writes(owner.video);
  owner.video.current_window = kNoWindow;
}

// Byte access in the current window.
// Read (latches), then write; inline, as it runs once per byte.
inline void masked_write(FrameBuffer& fb, uint16_t offset, uint8_t data) {
  PendingWrites& p = fb.pending;
  if (p.count == PendingWrites::kCapacity) flush_video_writes(fb);
  p.entries[p.count++] = {offset, data};
}

// The pending writes as a hot loop fills them. The loop keeps its Batch in locals, so
// that the next free entry stays in a register: the count in memory would be read
// again after every entry, as a byte store may alias it. Between open_batch and
// close_batch the loop writes through the batch alone; anything else that reaches the
// frame buffer (a window change) closes it first and opens it again after.
struct Batch {
  MaskedWrite* next;
  MaskedWrite* end;
};
inline Batch open_batch(FrameBuffer& fb) {
  MaskedWrite* const entries = fb.pending.entries.data();
  return {entries + fb.pending.count, entries + PendingWrites::kCapacity};
}
inline void close_batch(FrameBuffer& fb, Batch batch) {
  fb.pending.count = static_cast<uint16_t>(batch.next - fb.pending.entries.data());
}
// Hands a full batch over, so that it has room for at least one write.
inline void make_room(FrameBuffer& fb, Batch& batch) {
  if (batch.next != batch.end) return;
  close_batch(fb, batch);
  flush_video_writes(fb);
  batch = open_batch(fb);
}
// masked_write through the batch.
inline void batch_write(FrameBuffer& fb, Batch& batch, uint16_t offset, uint8_t data) {
  make_room(fb, batch);
  *batch.next++ = {offset, data};
}

void masked_write_run(FrameBuffer& fb, uint16_t offset, uint32_t count, uint8_t data);
void masked_write_column(FrameBuffer& fb, uint16_t offset, uint32_t rows, uint8_t data);  // 128 apart
void masked_write_rows(FrameBuffer& fb, uint16_t offset, uint32_t rows, const SpanBytes& span);  // 128 apart
void write_video_run(FrameBuffer& fb, uint16_t offset, uint32_t count, uint8_t value);  // no reads
// The adapter's walks in the current window (VideoAdapter): true when stopped after `rows`.
bool masked_write_steep_walk(FrameBuffer& fb, ScreenWalk& walk, uint16_t rows);
bool masked_write_flat_walk(FrameBuffer& fb, ScreenWalk& walk, uint16_t rows);
// Read, then write data[i], at offset + i.
void masked_write_bytes(FrameBuffer& fb, uint16_t offset, Span<const uint8_t> data);
// The latch copy's string moves between `rows` rows of `bytes` bytes of the current
// window, 128 bytes apart from `screen` on, and the off-screen memory of window B000h,
// which the copy addresses directly, its bytes end to end from `offscreen` on.
void move_rows_to_offscreen(FrameBuffer& fb, uint16_t screen, uint16_t offscreen, uint16_t bytes, uint32_t rows);
void move_rows_from_offscreen(FrameBuffer& fb, uint16_t offscreen, uint16_t screen, uint16_t bytes, uint32_t rows);
// out[i]: the OR of the four planes at offset + i (a 1 bit wherever a pixel is not
// colour 0), read plane 3 first; read map select is left at 0.
void read_planes_ored(FrameBuffer& fb, uint16_t offset, Span<uint8_t> out);
uint8_t read_video(FrameBuffer& fb, uint16_t offset);
void write_video(FrameBuffer& fb, uint16_t offset, uint8_t value);

}  // namespace planar16
