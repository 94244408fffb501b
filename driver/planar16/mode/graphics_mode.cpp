#include "planar16/mode/graphics_mode.hpp"

#include "planar16/driver.hpp"
#include "planar16/state/colours.hpp"
#include "planar16/state/scale_table.hpp"
#include "planar16/video/frame_buffer.hpp"

namespace planar16 {
namespace {

constexpr uint8_t kGraphicsVideoMode = 0x5F;  // 1024 × 768, 16 colours; top bit clear: clear memory
constexpr uint8_t kActive = 0xFF;
constexpr uint8_t kStatusOk = 0;

// One field of an adapter register as the mode set must leave it for the driver's
// addressing to hold.
struct RegisterField {
  uint16_t index_port;
  uint8_t index;
  uint8_t mask;
  uint8_t value;
};

// The vertical display end's bits 8 and 9 are bits 1 and 6 of the overflow register.
constexpr uint8_t overflow_bits_of(uint16_t line) {
  return static_cast<uint8_t>(((line >> 8) & 1) << 1 | ((line >> 9) & 1) << 6);
}
constexpr uint16_t kLastLine = kScreenHeight - 1;
constexpr uint8_t kDisplayEndOverflowBits = overflow_bits_of(0x3FF);  // 42h

// The 1024 × 768 16-colour planar layout: planes, not chain-4; the 16-colour shift (no
// odd/even reads, no interleave, no 256-colour shift); graphics without odd/even
// chaining, with the 128 KB map the driver has just opened; 128 bytes a row (offset
// 40h words); 768 lines. The rest is the BIOS's (some adapters, DOSBox's among them,
// read the memory mode's odd/even bit as 0 in their planar modes).
constexpr RegisterField PlanarModeFields[] = {
    {kSequencerIndexPort, kSequencerMemoryMode, 0x08, 0x00},
    {kGraphicsIndexPort, kGraphicsMode, 0x70, 0x00},
    {kGraphicsIndexPort, kGraphicsMiscellaneous, 0x0F, 0x01},
    {kCrtcIndexPort, kCrtcOffset, 0xFF, kBytesPerRow / 2},
    {kCrtcIndexPort, kCrtcVerticalDisplayEnd, 0xFF, kLastLine & 0xFF},
    {kCrtcIndexPort, kCrtcOverflow, kDisplayEndOverflowBits, overflow_bits_of(kLastLine)},
};
static_assert(PlanarModeFields[3].value == 0x40 && overflow_bits_of(0x2FF) == 0x40);
static_assert([] {
  for (const RegisterField& f : PlanarModeFields) {
    if ((f.value & ~f.mask) != 0) return false;
  }
  return true;
}());

// Larger than any real-mode memory: DOS refuses it and reports the largest free block.
constexpr uint16_t kProbeParagraphs = 0xFF00;

// max_scale 1 needs no table.
constexpr uint16_t kNoTableScale = 1;
constexpr uint16_t kFullTableEntries = 0x8000;
constexpr uint16_t kEntriesPerParagraph = 8;

// The screen clear: window B000h up to the arrow background's end, then all of A000h.
constexpr uint32_t kClearedWindowBBytes = uint32_t{kArrowBackgroundEnd} + 1;
constexpr uint32_t kWindowBytes = 0x10000;
static_assert(kClearedWindowBBytes == 33000);

void write_status(Driver& d, ByteOut status_out, uint8_t status) {
  d.platform.memory.write8(status_out.at, status);
}

// The product max_scale × 1024 when it fits a word and is not 0, else the whole table.
constexpr uint16_t table_entries_for(uint16_t max_scale) {
  const uint32_t product = uint32_t{max_scale} * kScaleTableSpanPixels;
  return (product >> 16) == 0 && product != 0 ? static_cast<uint16_t>(product) : kFullTableEntries;
}

constexpr uint16_t table_paragraphs_for(uint16_t entries) {
  return static_cast<uint16_t>(entries / kEntriesPerParagraph + 1);
}

static_assert(table_entries_for(2) == 2048 && table_entries_for(63) == 63 * 1024);
static_assert(table_entries_for(0) == kFullTableEntries && table_entries_for(64) == kFullTableEntries);
static_assert(table_paragraphs_for(2048) == 257 && table_paragraphs_for(kFullTableEntries) == 0x1001);

// Returns false when the table was wanted and DOS could not give it.
bool set_up_scale_table(Driver& d, uint16_t max_scale) {
  if (d.graphics.scale_table_segment != 0) return true;
  drop_scale_table(d);
  if (max_scale == kNoTableScale) return true;
  const uint16_t entries = table_entries_for(max_scale);
  const DosAllocation block = allocate_high(d, table_paragraphs_for(entries));
  if (!block.ok()) return false;
  install_scale_table(d, block.segment, entries);
  return true;
}

void free_scratch(Driver& d) {
  if (d.graphics.scratch_start.segment == 0) return;
  d.platform.dos.free_memory(d.graphics.scratch_start.segment);
  d.graphics.scratch_start.segment = 0;
  d.graphics.scratch_middle.segment = 0;
}

void save_video_mode(Driver& d) {
  const VideoModeInfo info = d.platform.bios.get_video_mode();
  d.graphics.saved_video_mode = info.mode;
  d.graphics.saved_video_page = info.page;
}

// Colour 0 in every plane of rows 0 to 767 and of the arrow background; the saved
// region from B000h:80E8h on is kept. A write of 0 under AND gives 0 whatever the
// latches hold, so the bytes are written without reading them.
void clear_screen(Driver& d) {
  clear_setup(d.video);
  forget_window(d.video);
  select_window_b(d.video);
  write_video_run(d.video, 0x0000, kClearedWindowBBytes, 0);
  select_window_a(d.video);
  write_video_run(d.video, 0x0000, kWindowBytes, 0);
  normal_reset(d.video);
}

// Whether the adapter is in the layout the driver draws on: a BIOS may give mode 5Fh
// another meaning.
bool in_planar_mode(FrameBuffer& fb) {
  for (const RegisterField& f : PlanarModeFields) {
    if ((read_register(fb, f.index_port, f.index) & f.mask) != f.value) return false;
  }
  return true;
}

// Returns false when the mode set gave another mode (status kStatusWrongMode) or the
// ScratchBuffer could not be had; the screen then stays as the mode set left it.
bool switch_to_graphics(Driver& d, WordOut scratch_segment_out, ByteOut status_out) {
  d.graphics.graphics_active = kActive;
  save_video_mode(d);
  d.platform.bios.set_video_mode(kGraphicsVideoMode);
  map_both_windows(d.video);
  if (!in_planar_mode(d.video)) {
    write_status(d, status_out, kStatusWrongMode);
    return false;
  }
  if (!acquire_scratch(d, scratch_segment_out, status_out)) return false;
  clear_screen(d);
  return true;
}

}  // namespace

// DOS below 1 MB cannot grant the probe. Should it, the block is given back and, as a
// grant reports no largest block (L = 0), the filler asked for is FFFEh − n paragraphs.
DosAllocation allocate_high(Driver& d, uint16_t paragraphs) {
  DosServices& dos = d.platform.dos;
  const DosAllocation probe = dos.allocate_memory(kProbeParagraphs);
  if (probe.ok()) dos.free_memory(probe.segment);
  const auto filler_size = static_cast<uint16_t>(probe.largest - 2 - paragraphs);
  const DosAllocation filler = dos.allocate_memory(filler_size);
  if (!filler.ok()) return filler;
  const DosAllocation block = dos.allocate_memory(paragraphs);
  dos.free_memory(filler.segment);
  return block;
}

bool acquire_scratch(Driver& d, WordOut scratch_segment_out, ByteOut status_out) {
  GraphicsModeState& g = d.graphics;
  if (g.scratch_start.segment == 0) {
    const DosAllocation block = allocate_high(d, kScratchParagraphs);
    if (!block.ok()) {
      write_status(d, status_out, static_cast<uint8_t>(block.error));
      return false;
    }
    g.scratch_start.segment = block.segment;
    g.scratch_middle.segment = block.segment;
  }
  d.platform.memory.write16(scratch_segment_out.at, g.scratch_start.segment);
  write_status(d, status_out, kStatusOk);
  return true;
}

// A missing ScaleTable ends the call with status 8, before the ScratchBuffer and
// normal_mode.
uint16_t acquire_buffers(Driver& d, WordOut scratch_segment_out, uint16_t max_scale, ByteOut status_out) {
  if (!set_up_scale_table(d, max_scale)) {
    write_status(d, status_out, static_cast<uint8_t>(DosError::insufficient_memory));
    return 0;
  }
  acquire_scratch(d, scratch_segment_out, status_out);
  normal_mode(d);
  return 0;
}

// The mode switch sets the status again, so a missing ScaleTable is reported as 0 when
// the ScratchBuffer is there; without the ScratchBuffer, or in a mode that is not the
// driver's, the mode is on but the screen is not cleared and the status says why.
uint16_t enter_graphics(Driver& d, WordOut scratch_segment_out, uint16_t max_scale, ByteOut status_out) {
  acquire_buffers(d, scratch_segment_out, max_scale, status_out);
  if (d.graphics.graphics_active == kActive) {
    write_status(d, status_out, kStatusOk);
  } else if (switch_to_graphics(d, scratch_segment_out, status_out)) {
    write_status(d, status_out, kStatusOk);
  }
  d.drawing.scale = 1;
  normal_mode(d);
  return 0;
}

void leave_graphics(Driver& d) {
  GraphicsModeState& g = d.graphics;
  if (g.graphics_active != 0) {
    g.graphics_active = 0;
    VideoBios& bios = d.platform.bios;
    bios.set_video_mode(g.saved_video_mode);
    bios.select_display_page(g.saved_video_page);
    bios.set_cursor_position(g.saved_video_page, 0, 0);
    free_scratch(d);
  }
  release_buffers(d);
}

void release_buffers(Driver& d) {
  if (d.graphics.scale_table_segment != 0) d.platform.dos.free_memory(d.graphics.scale_table_segment);
  drop_scale_table(d);
  free_scratch(d);
}

}  // namespace planar16
