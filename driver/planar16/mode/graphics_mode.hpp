#pragma once
// Entering and leaving the 1024 × 768 16-colour mode, and the driver's two DOS blocks.
#include "planar16/base/types.hpp"
#include "planar16/platform/dos.hpp"
#include "planar16/platform/far_address.hpp"

namespace planar16 {

struct Driver;

inline constexpr uint16_t kScratchParagraphs = 0x400;  // 16 KB
inline constexpr uint16_t kScratchMiddleOffset = 0x2000;

// The status enter_graphics writes when the BIOS's mode 5Fh is not the 1024 × 768
// 16-colour planar mode (the adapter's registers say another layout): not a DOS error
// code, which are all below it. Nothing is drawn; the mode stays as the BIOS set it,
// graphics_active FFh, so that leave_graphics restores the display.
inline constexpr uint8_t kStatusWrongMode = 0x80;

struct GraphicsModeState {
  uint8_t graphics_active = 0;   // FFh while the driver's mode is on
  uint8_t saved_video_mode = 2;
  uint8_t saved_video_page = 0;
  uint16_t scale_table_segment = 0;  // 0 = no ScaleTable
  uint16_t scale_table_entries = 0;  // entries of the block that can be reached; 0 = no table
  uint16_t scale_table_built = 0;    // entries the build in force wrote; 0 = none
  FarAddress scratch_start{0, 0};
  FarAddress scratch_middle{0, kScratchMiddleOffset};
};

// A block of `paragraphs` placed at the top of the largest free block: on success the
// block's segment, else the DOS error of the request that failed.
DosAllocation allocate_high(Driver& d, uint16_t paragraphs);
// Finds or allocates the ScratchBuffer and reports its segment and status 0; on failure
// reports the DOS error only. Returns whether the buffer is there.
bool acquire_scratch(Driver& d, WordOut scratch_segment_out, ByteOut status_out);

// Each returns 0, as the operations do.
uint16_t enter_graphics(Driver& d, WordOut scratch_segment_out, uint16_t max_scale, ByteOut status_out);
uint16_t acquire_buffers(Driver& d, WordOut scratch_segment_out, uint16_t max_scale, ByteOut status_out);
void leave_graphics(Driver& d);
void release_buffers(Driver& d);

}  // namespace planar16
