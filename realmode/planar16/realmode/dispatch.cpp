// The C++ side of the shared entry: the registers the host came with are in rm_host;
// the operation runs through the driver's own gate, with the calling frame read from
// the host's stack, and the result goes back into rm_host's AX and DX.
#include "planar16/base/types.hpp"
#include "planar16/driver.hpp"
#include "planar16/entry/state_map.hpp"
#include "planar16/realmode/host_registers.hpp"
#include "planar16/realmode/platform.hpp"
#include "planar16/realmode/runtime.hpp"
#if PLANAR16_CAPTURE
#include "planar16/realmode/capture/capture.hpp"
#endif

extern "C" {
extern planar16::realmode::HostRegisters rm_host;
extern char __resident_paragraphs[], __stack_bottom[];
void rm_dispatch();
}

namespace planar16::realmode {
namespace {

constexpr uint8_t kStackPaint = 0xA5;  // as the first handshake leaves the stack
constexpr uint16_t kStackGuardBytes = 16;  // its lowest bytes: never reached while it fits

constinit SegmentMemory memory;
constinit Int21Dos dos;
constinit Int10Bios bios;
constinit PortAdapter adapter;

Driver* driver;  // made at the first handshake (.bss is clear by then)
// Tells a harness where the drawing state is; kept though nothing here reads it.
[[gnu::used]] constinit StateMap state_map;

uint16_t data_offset(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

void fill_state_map(const Driver& d) {
  state_map.drawing = data_offset(&d.drawing);
  state_map.graphics = data_offset(&d.graphics);
  state_map.drawing_bytes = sizeof d.drawing;
  state_map.graphics_bytes = sizeof d.graphics;
  state_map.self = data_offset(&state_map);
}

uint16_t low_word(uint32_t v) { return static_cast<uint16_t>(v); }
uint32_t with_low_word(uint32_t v, uint16_t low) { return (v & 0xFFFF0000u) | low; }

void check_stack_guard() {
  for (uint16_t i = 0; i < kStackGuardBytes; ++i) {
    if (static_cast<uint8_t>(__stack_bottom[i]) != kStackPaint) stop(Stop::stack_overflow);
  }
}

}  // namespace
}  // namespace planar16::realmode

void rm_dispatch() {
  using namespace planar16;
  using namespace planar16::realmode;
  if (driver == nullptr) {
    const auto resident = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(__resident_paragraphs));
    static Driver made(Platform{memory, dos, bios, adapter}, resident);
    driver = &made;
    fill_state_map(*driver);
  }
  HostRegisters& h = rm_host;
  CpuState cpu;
  cpu.ax = low_word(h.eax);
  cpu.bx = low_word(h.ebx);
  cpu.cx = low_word(h.ecx);
  cpu.dx = low_word(h.edx);
  cpu.si = low_word(h.esi);
  cpu.di = low_word(h.edi);
  cpu.bp = low_word(h.ebp);
  cpu.sp = static_cast<uint16_t>(h.esp + 4);  // past the slot entry's return and the gate
  cpu.cs = h.cs;
  cpu.ds = h.ds;
  cpu.es = h.es;
  cpu.ss = h.ss;
#if PLANAR16_CAPTURE
  capture_gate(*driver, cpu, h.gate);
#else
  driver->execute_gate(cpu, h.gate);
#endif
  h.eax = with_low_word(h.eax, cpu.ax);
  h.edx = with_low_word(h.edx, cpu.dx);
  check_stack_guard();
}
