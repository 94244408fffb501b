/*
 * Builds the PC around one memory shared by arena and processor.
 */
#include "pc/emulated_pc.hpp"

namespace tvga::pc {

EmulatedPc::EmulatedPc()
    : dos_(memory_, kFirstMcbSegment, kArenaEndSegment), bios_(adapter_), cpu_(memory_) {}

}  // namespace tvga::pc
