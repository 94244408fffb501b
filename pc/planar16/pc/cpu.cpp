/*
 * Interprets a far call into emulated memory until control is back at the caller's CS:IP. far_call
 * pushes that return point and repeats step, which decodes one instruction at CS:IP and changes
 * the registers it is handed. A gate passes those registers to the gate handler, which has to be
 * set before the call or the call ends with an error.
 */
#include "planar16/pc/cpu.hpp"

#include <cstdio>

#include "planar16/platform/native_gate.hpp"

namespace planar16::pc {

namespace {

constexpr uint8_t kJumpNear = 0xE9;
constexpr uint8_t kJumpShort = 0xEB;
constexpr uint8_t kReturnFar = 0xCB;
constexpr uint8_t kReturnFarRemoving = 0xCA;

std::string at_text(const char* what, const planar16::CpuState& regs) {
  char text[96];
  std::snprintf(text, sizeof text, "%s at %04X:%04X", what, regs.cs, regs.ip);
  return text;
}

}  // namespace

CallOutcome FarCallCpu::far_call(planar16::CpuState& regs, planar16::FarAddress target) {
  const planar16::FarAddress return_point{regs.cs, regs.ip};
  push(regs, regs.cs);
  push(regs, regs.ip);
  regs.cs = target.segment;
  regs.ip = target.offset;
  // The return point is compared after each step, by segment and offset, so the same linear
  // address under another segment does not end the call.
  for (uint32_t steps = 0; steps < kStepLimit; ++steps) {
    switch (step(regs)) {
      case Step::not_code:
        return {at_text("far call reached a byte that is not driver code", regs)};
      case Step::no_handler: return {at_text("far call reached a gate with no handler", regs)};
      case Step::next: break;
    }
    if (regs.cs == return_point.segment && regs.ip == return_point.offset) return {};
  }
  return {"far call did not return"};
}

FarCallCpu::Step FarCallCpu::step(planar16::CpuState& regs) {
  switch (code_byte(regs, 0)) {
    case kJumpNear:
      // Displacements count from the next instruction and wrap at 16 bits: E9 FD FF at 0100h gives
      // 0100h + 3 + FFFDh = 0100h again.
      regs.ip = static_cast<uint16_t>(regs.ip + 3 + code_word(regs, 1));
      return Step::next;
    case kJumpShort:
      regs.ip = static_cast<uint16_t>(regs.ip + 2 + static_cast<int8_t>(code_byte(regs, 1)));
      return Step::next;
    case kReturnFar:
      regs.ip = pop(regs);
      regs.cs = pop(regs);
      return Step::next;
    case kReturnFarRemoving: {
      const uint16_t parameter_bytes = code_word(regs, 1);
      regs.ip = pop(regs);
      regs.cs = pop(regs);
      // CA 04 00 thus raises SP by 8: four bytes of return address, then four of parameters.
      regs.sp = static_cast<uint16_t>(regs.sp + parameter_bytes);
      return Step::next;
    }
    case planar16::kNativeGateOpcode0:
      if (code_byte(regs, 1) != planar16::kNativeGateOpcode1) return Step::not_code;
      if (!gate_handler_) return Step::no_handler;
      // IP still points at the gate here; a handler that leaves CS:IP alone is run again until the
      // step limit.
      gate_handler_(regs, code_word(regs, 2));
      return Step::next;
    default: return Step::not_code;
  }
}

void FarCallCpu::push(planar16::CpuState& regs, uint16_t value) {
  regs.sp = static_cast<uint16_t>(regs.sp - 2);
  memory_.write16({regs.ss, regs.sp}, value);
}

uint16_t FarCallCpu::pop(planar16::CpuState& regs) {
  const uint16_t value = memory_.read16({regs.ss, regs.sp});
  regs.sp = static_cast<uint16_t>(regs.sp + 2);
  return value;
}

uint8_t FarCallCpu::code_byte(const planar16::CpuState& regs, uint16_t past_ip) const {
  return memory_.read8(planar16::FarAddress{regs.cs, regs.ip}.plus(past_ip));
}

uint16_t FarCallCpu::code_word(const planar16::CpuState& regs, uint16_t past_ip) const {
  return memory_.read16(planar16::FarAddress{regs.cs, regs.ip}.plus(past_ip));
}

}  // namespace planar16::pc
