#pragma once
// The driver: its platform and every driver-wide variable. The routines of each
// subsystem are free functions over this one instance, as the driver's own procedures
// over its data segment. This header is the top of the driver: it gathers the state of
// every subsystem, and the frame-buffer layer (video/) below them all knows nothing of it.
#include "planar16/base/string_view.hpp"
#include "planar16/base/types.hpp"
#include "planar16/mode/graphics_mode.hpp"
#include "planar16/platform/cpu.hpp"
#include "planar16/platform/platform.hpp"
#include "planar16/screen/screen.hpp"
#include "planar16/state/colours.hpp"
#include "planar16/state/drawing_state.hpp"
#include "planar16/text/text_state.hpp"
#include "planar16/video/frame_buffer.hpp"

namespace planar16 {

// What the driver calls itself: the image header points to it and the identification
// banner draws it.
inline constexpr StringView kDescription = "Planar16 VGA (Experimental) 1024x768 16 color";

struct Driver {
  // The native image's driver, which keeps that image's resident size (defined in
  // entry/, which owns the image's layout).
  explicit Driver(Platform p);
  Driver(Platform p, uint16_t resident) : platform(p), resident_paragraphs(resident), video(p.adapter) {}
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  // Runs the entry point whose gate the caller's processor reached: takes the
  // parameters from SS:SP, performs the operation, sets the result registers and makes
  // the far return. Returns false (and changes nothing) for an unknown gate.
  bool execute_gate(CpuState& cpu, uint16_t gate);

  Platform platform;
  uint16_t code_segment = 0;  // where the host loaded the image; known from driver_entry on
  // What driver_entry keeps of the block and reports: the native image's 4C1h, or what
  // the real-mode image's code, data, heap and stack take.
  uint16_t resident_paragraphs;

  DrawingState drawing;
  SavedDrawingState saved_drawing;
  ColourState colours;
  FrameBuffer video;  // the adapter as the drawing routines reach it
  GraphicsModeState graphics;
  TextState text;
  ScreenState screen;
};

}  // namespace planar16
