#pragma once
// Entering and leaving the 1024 × 768 16-colour mode, and the driver's two DOS blocks.
#include <cstdint>

#include "platform/far_address.hpp"

namespace tvga {

struct Driver;

inline constexpr uint16_t kScratchParagraphs = 0x400;  // 16 KB
inline constexpr uint16_t kScratchMiddleOffset = 0x2000;

struct GraphicsModeState {
  uint8_t graphics_active = 0;   // FFh while the driver's mode is on
  uint8_t saved_video_mode = 2;
  uint8_t saved_video_page = 0;
  uint16_t scale_table_segment = 0;  // 0 = no ScaleTable
  FarAddress scratch_start{0, 0};
  FarAddress scratch_middle{0, kScratchMiddleOffset};
};

// Each returns 0, as the operations do.
uint16_t enter_graphics(Driver& d, FarAddress scratch_segment_out, uint16_t max_scale, FarAddress status_out);
uint16_t acquire_buffers(Driver& d, FarAddress scratch_segment_out, uint16_t max_scale, FarAddress status_out);
void leave_graphics(Driver& d);
void release_buffers(Driver& d);

}  // namespace tvga
