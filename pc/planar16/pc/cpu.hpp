#pragma once
// Runs a host's far call into driver code held in the emulated memory. The driver's
// image holds only jumps, far returns and native gates, so that is all this processor
// knows:
//
//   E9 lo hi      near jump, 16-bit displacement
//   EB d          near jump, 8-bit displacement
//   CB            far return
//   CA lo hi      far return, then remove lo hi bytes of parameters
//   0F FF lo hi   native gate lo hi: the gate handler runs the operation and makes the
//                 far return itself
//
// The call ends when CS:IP comes back to the caller's return point; anything else the
// processor meets ends it with an error.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "planar16/pc/memory.hpp"
#include "planar16/platform/cpu.hpp"
#include "planar16/platform/far_address.hpp"

namespace planar16::pc {

struct CallOutcome {
  std::string error;  // empty when the call returned
  bool ok() const { return error.empty(); }
};

// Whatever runs a host's far call: the processor below for the native image, a real
// x86 processor for an image of real code.
class FarCallProcessor {
 public:
  virtual ~FarCallProcessor() = default;
  // Pushes regs.cs then regs.ip (the return point) on SS:SP, jumps to `target` and runs
  // until CS:IP is the return point again; `regs` holds the registers it stopped with.
  virtual CallOutcome far_call(planar16::CpuState& regs, planar16::FarAddress target) = 0;
};

class FarCallCpu final : public FarCallProcessor {
 public:
  using GateHandler = std::function<void(planar16::CpuState&, uint16_t gate)>;

  // Instructions one call may run before it counts as not returning.
  static constexpr uint32_t kStepLimit = 1000;

  explicit FarCallCpu(Memory& memory) : memory_(memory) {}

  void set_gate_handler(GateHandler handler) { gate_handler_ = std::move(handler); }

  CallOutcome far_call(planar16::CpuState& regs, planar16::FarAddress target) override;

 private:
  enum class Step { next, not_code, no_handler };

  Step step(planar16::CpuState& regs);
  void push(planar16::CpuState& regs, uint16_t value);
  uint16_t pop(planar16::CpuState& regs);
  uint8_t code_byte(const planar16::CpuState& regs, uint16_t past_ip) const;
  uint16_t code_word(const planar16::CpuState& regs, uint16_t past_ip) const;

  Memory& memory_;
  GateHandler gate_handler_;
};

}  // namespace planar16::pc
