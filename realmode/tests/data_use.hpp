#pragma once
// How much of its data segment's stack and heap the real-mode image has used so far,
// from the record at the segment's start and the paint the first handshake leaves on
// the stack.
#include <cstdint>

#include "planar16/pc/memory.hpp"

namespace planar16::image_test {

struct DataUse {
  uint16_t stack_used = 0, stack_bytes = 0;
  uint16_t heap_used = 0, heap_bytes = 0;
};
DataUse data_use(const pc::Memory& memory, uint16_t code_segment);

}  // namespace planar16::image_test
