/*
 * Gives the text operations their handlers. Each body is empty: a call returns at once and leaves
 * the Driver and the Frame as they came in.
 */
#include "entry/driver.hpp"
#include "entry/frame.hpp"
#include "entry/operation_handlers.hpp"

// Text.
namespace tvga {

void op_show_identification(Driver&, Frame&) {}
void op_text(Driver&, Frame&) {}
void op_text_rel(Driver&, Frame&) {}
void op_scaled_text(Driver&, Frame&) {}
void op_scaled_text_rel(Driver&, Frame&) {}
void op_text_p(Driver&, Frame&) {}
void op_text_p_rel(Driver&, Frame&) {}
void op_scaled_text_p(Driver&, Frame&) {}
void op_scaled_text_p_rel(Driver&, Frame&) {}

}  // namespace tvga
