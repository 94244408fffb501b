#pragma once
// A 640 KB PC: memory, a DOS arena over it, the adapter with its video BIOS, and the
// processor that runs far calls. The arena starts as one free block; whoever loads
// programs allocates their blocks.
#include <cstdint>

#include "planar16/pc/cpu.hpp"
#include "planar16/pc/dos_arena.hpp"
#include "planar16/pc/memory.hpp"
#include "planar16/pc/memory_bus.hpp"
#include "planar16/pc/vga.hpp"
#include "planar16/pc/video_bios.hpp"
#include "planar16/platform/platform.hpp"

namespace planar16::pc {

class EmulatedPc {
 public:
  static constexpr uint16_t kFirstMcbSegment = 0x0700;
  static constexpr uint16_t kArenaEndSegment = 0xA000;  // 640 KB

  EmulatedPc();
  EmulatedPc(const EmulatedPc&) = delete;
  EmulatedPc& operator=(const EmulatedPc&) = delete;

  // The RAM itself, as the host and its tools see it, beneath the adapter's windows too.
  Memory& memory() { return memory_; }
  const Memory& memory() const { return memory_; }
  // What a program's accesses reach: the RAM, and the adapter in its windows.
  MemoryBus& bus() { return bus_; }
  DosArena& dos() { return dos_; }
  const DosArena& dos() const { return dos_; }
  EmulatedAdapter& adapter() { return adapter_; }
  const EmulatedAdapter& adapter() const { return adapter_; }
  EmulatedVideoBios& bios() { return bios_; }
  const EmulatedVideoBios& bios() const { return bios_; }
  FarCallCpu& cpu() { return cpu_; }

  planar16::Platform platform() { return {bus_, dos_, bios_, adapter_}; }

 private:
  Memory memory_;
  DosArena dos_;
  EmulatedAdapter adapter_;
  MemoryBus bus_;
  EmulatedVideoBios bios_;
  FarCallCpu cpu_;
};

}  // namespace planar16::pc
