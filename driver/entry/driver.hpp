#pragma once
// The driver: its platform and every driver-wide variable. The routines of each
// subsystem are free functions over this one instance, as the driver's own procedures
// over its data segment.
#include <cstdint>

#include "entry/graphics_mode.hpp"
#include "platform/cpu.hpp"
#include "platform/platform.hpp"
#include "state/colours.hpp"
#include "state/drawing_state.hpp"
#include "text/text_state.hpp"
#include "video/frame_buffer.hpp"

namespace planar16 {

struct Driver {
  explicit Driver(Platform p) : platform(p) {}
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  // Runs the entry point whose gate the caller's processor reached: takes the
  // parameters from SS:SP, performs the operation, sets the result registers and makes
  // the far return. Returns false (and changes nothing) for an unknown gate.
  bool execute_gate(CpuState& cpu, uint16_t gate);

  Platform platform;
  uint16_t code_segment = 0;  // where the host loaded the image; known from driver_entry on

  DrawingState drawing;
  SavedDrawingState saved_drawing;
  ColourState colours;
  VideoState video;
  GraphicsModeState graphics;
  TextState text;
};

inline void select_window_for_row(Driver& d, int16_t y) {
  const uint8_t wanted = y >= kFirstWindowBRow ? kWindowSelectB : kWindowSelectA;
  if (d.video.window_select == wanted) return;
  if (wanted == kWindowSelectB) {
    select_window_b(d);
  } else {
    select_window_a(d);
  }
}

inline void masked_write(Driver& d, uint16_t offset, uint8_t data) {
  PendingWrites& p = d.video.pending;
  if (p.count == PendingWrites::kCapacity) flush_video_writes(d);
  p.entries[p.count++] = {offset, data};
}

}  // namespace planar16
