/*
 * Wraps a Machine as the host's far call processor, with the checks on from construction, and
 * gives the host a maker for such processors.
 */
#include "planar16/unicorn/image_cpu.hpp"

#include <algorithm>
#include <memory>
#include <utility>

namespace planar16::unicorn {

ImageCpu::ImageCpu(pc::EmulatedPc& pc, GateHandler gates, uint64_t instruction_limit) : machine_(pc, true) {
  machine_.set_gates(std::move(gates));
  machine_.check_calls(instruction_limit);
}

pc::CallOutcome ImageCpu::far_call(CpuState& regs, FarAddress target) {
  pc::CallOutcome outcome{machine_.far_call(regs, target)};
  // The machine counts afresh for each call, and a call that ended in a fault is counted too.
  most_instructions_ = std::max(most_instructions_, machine_.instructions());
  total_instructions_ += machine_.instructions();
  return outcome;
}

host::ProcessorMaker image_processor(ImageCpu** made, uint64_t instruction_limit) {
  return [made, instruction_limit](pc::EmulatedPc& pc, pc::FarCallCpu::GateHandler gates) {
    auto cpu = std::make_unique<ImageCpu>(pc, std::move(gates), instruction_limit);
    // Borrowed: the caller of the maker owns the processor.
    if (made != nullptr) *made = cpu.get();
    return cpu;
  };
}

}  // namespace planar16::unicorn
