#pragma once
// The host's registers as the shared entry keeps them while an operation runs: entry.asm
// stores them at its H_ offsets, which planar16_image_layout writes from this structure,
// and the driver reads and answers them here.
#include "planar16/base/array.hpp"
#include "planar16/base/types.hpp"

namespace planar16::realmode {

struct HostRegisters {
  uint32_t eax, ebx, ecx, edx, esi, edi, ebp, esp, eflags;
  uint16_t ds, es, fs, gs, ss, cs, gate;
};

// Every field, with its name in the entry (H_EAX ...).
struct HostRegisterField {
  const char* name;
  size_t offset;
  size_t bytes;
};
inline constexpr Array<HostRegisterField, 16> HostRegisterFields = {{
    {"EAX", __builtin_offsetof(HostRegisters, eax), 4},     {"EBX", __builtin_offsetof(HostRegisters, ebx), 4},
    {"ECX", __builtin_offsetof(HostRegisters, ecx), 4},     {"EDX", __builtin_offsetof(HostRegisters, edx), 4},
    {"ESI", __builtin_offsetof(HostRegisters, esi), 4},     {"EDI", __builtin_offsetof(HostRegisters, edi), 4},
    {"EBP", __builtin_offsetof(HostRegisters, ebp), 4},     {"ESP", __builtin_offsetof(HostRegisters, esp), 4},
    {"EFLAGS", __builtin_offsetof(HostRegisters, eflags), 4}, {"DS", __builtin_offsetof(HostRegisters, ds), 2},
    {"ES", __builtin_offsetof(HostRegisters, es), 2},       {"FS", __builtin_offsetof(HostRegisters, fs), 2},
    {"GS", __builtin_offsetof(HostRegisters, gs), 2},       {"SS", __builtin_offsetof(HostRegisters, ss), 2},
    {"CS", __builtin_offsetof(HostRegisters, cs), 2},       {"GATE", __builtin_offsetof(HostRegisters, gate), 2},
}};

// The fields lie one after the other from offset 0 with nothing between them, and the
// table holds every one of them: so the layout is the same for the 16-bit image's
// compiler and the host's compiler that writes the offsets.
static_assert([] {
  size_t at = 0;
  for (const HostRegisterField& field : HostRegisterFields) {
    if (field.offset != at) return false;
    at += field.bytes;
  }
  return at == __builtin_offsetof(HostRegisters, gate) + sizeof(HostRegisters::gate) && sizeof(HostRegisters) == 52;
}());

}  // namespace planar16::realmode
