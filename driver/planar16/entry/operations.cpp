/*
 * Joins the graphics-mode and buffer functions to the calling frame: entering and acquiring put
 * the word they return in AX, while leaving and releasing use nothing from the frame.
 */
#include "planar16/driver.hpp"
#include "planar16/entry/frame.hpp"
#include "planar16/mode/graphics_mode.hpp"
#include "planar16/entry/operation_handlers.hpp"

// Graphics mode and buffers.
namespace planar16 {

void op_enter_graphics(Driver& d, Frame& f) {
  f.return_word(enter_graphics(d, f.far_address(0), f.word(1), f.far_address(2)));
}
void op_leave_graphics(Driver& d, Frame&) { leave_graphics(d); }
void op_acquire_buffers(Driver& d, Frame& f) {
  f.return_word(acquire_buffers(d, f.far_address(0), f.word(1), f.far_address(2)));
}
void op_release_buffers(Driver& d, Frame&) { release_buffers(d); }

}  // namespace planar16
