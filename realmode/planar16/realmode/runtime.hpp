#pragma once
// What the freestanding real-mode image provides in place of a C++ runtime: a bounded
// heap for the operations' std::vector buffers, emptied before every operation, and the
// stop for what must not happen (an exhausted heap, a smashed stack).
#include <cstddef>
#include <cstdint>

namespace planar16::realmode {

// Why the image stopped: left in AX at the invalid instruction it stops on, which a
// 386 reports as exception 6 and an emulator as an invalid instruction.
enum class Stop : uint16_t {
  heap_exhausted = 0xDEA1,
  stack_overflow = 0xDEA2,
  length_error = 0xDEA3,
  bad_allocation = 0xDEA4,
};
[[noreturn]] void stop(Stop why);

// Empties the heap: every block is free again. Nothing allocated by one operation
// outlives it.
void reset_heap();

}  // namespace planar16::realmode
