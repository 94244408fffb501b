/*
 * Builds the parts in declaration order, since the arena writes into memory.
 */
#include "planar16/pc/emulated_pc.hpp"

namespace planar16::pc {

EmulatedPc::EmulatedPc()
    : dos_(memory_, kFirstMcbSegment, kArenaEndSegment), bus_(memory_, adapter_), bios_(adapter_), cpu_(memory_) {}

}  // namespace planar16::pc
