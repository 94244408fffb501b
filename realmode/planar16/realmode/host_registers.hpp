#pragma once
// The host's registers as the shared entry keeps them while an operation runs: entry.asm
// stores them at its H_ offsets, which planar16_image_layout writes from this structure,
// and the driver reads and answers them here.
#include <cstddef>

#include "planar16/base/array.hpp"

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
    {"EAX", offsetof(HostRegisters, eax), 4},     {"EBX", offsetof(HostRegisters, ebx), 4},
    {"ECX", offsetof(HostRegisters, ecx), 4},     {"EDX", offsetof(HostRegisters, edx), 4},
    {"ESI", offsetof(HostRegisters, esi), 4},     {"EDI", offsetof(HostRegisters, edi), 4},
    {"EBP", offsetof(HostRegisters, ebp), 4},     {"ESP", offsetof(HostRegisters, esp), 4},
    {"EFLAGS", offsetof(HostRegisters, eflags), 4}, {"DS", offsetof(HostRegisters, ds), 2},
    {"ES", offsetof(HostRegisters, es), 2},       {"FS", offsetof(HostRegisters, fs), 2},
    {"GS", offsetof(HostRegisters, gs), 2},       {"SS", offsetof(HostRegisters, ss), 2},
    {"CS", offsetof(HostRegisters, cs), 2},       {"GATE", offsetof(HostRegisters, gate), 2},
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
  return at == offsetof(HostRegisters, gate) + sizeof(HostRegisters::gate) && sizeof(HostRegisters) == 52;
}());

}  // namespace planar16::realmode
