#include "entry/driver.hpp"
#include "entry/frame.hpp"
#include "entry/operation_handlers.hpp"

// Graphics mode and buffers.
namespace tvga {

void op_enter_graphics(Driver&, Frame&) {}
void op_leave_graphics(Driver&, Frame&) {}
void op_acquire_buffers(Driver&, Frame&) {}
void op_release_buffers(Driver&, Frame&) {}

}  // namespace tvga
