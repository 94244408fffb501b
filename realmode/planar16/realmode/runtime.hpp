#pragma once
// What the freestanding real-mode image provides in place of a C++ runtime: the stop for
// what must not happen (a smashed stack, an object deleted).
#include "planar16/base/types.hpp"

namespace planar16::realmode {

// Why the image stopped: left in AX at the invalid instruction it stops on, which a
// 386 reports as exception 6 and an emulator as an invalid instruction.
enum class Stop : uint16_t {
  stack_overflow = 0xDEA2,
  deallocation = 0xDEA4,
};
[[noreturn]] void stop(Stop why);

}  // namespace planar16::realmode
