#pragma once
// Far calls into a driver image of real x86 code, run on Unicorn against the emulated
// PC: the host harness's processor when it loads such an image. Each call is a checked
// call of the machine (see machine.hpp): the rules for memory, registers and
// interrupts that the image keeps are checked there, and a call that breaks one ends
// with a fault that says what and where.
//
// With a gate handler, the image's native gates run through it, so the native image
// runs here too.
#include <cstdint>
#include <vector>

#include "planar16/host/host.hpp"
#include "planar16/pc/cpu.hpp"
#include "planar16/pc/emulated_pc.hpp"
#include "planar16/unicorn/machine.hpp"

namespace planar16::unicorn {

class ImageCpu final : public pc::FarCallProcessor {
 public:
  using GateHandler = pc::FarCallCpu::GateHandler;

  // Instructions one call may run before it counts as not returning: more than any
  // call known makes, so a driver that loops is stopped within two minutes or so.
  static constexpr uint64_t kInstructionLimit = 3'000'000'000;

  explicit ImageCpu(pc::EmulatedPc& pc, GateHandler gates = {}, uint64_t instruction_limit = kInstructionLimit);

  pc::CallOutcome far_call(CpuState& regs, FarAddress target) override;

  // What the calls from here on enter with in the registers that carry no parameter.
  void enter_with(const EntryRegisters& entry) { machine_.enter_with(entry); }

  // x86 instructions the last call executed (native gates not counted).
  uint64_t instructions() const { return machine_.instructions(); }
  // The most any call has executed, and all calls together, since it was made.
  uint64_t most_instructions() const { return most_instructions_; }
  uint64_t total_instructions() const { return total_instructions_; }
  // All 32 bits of EAX and EDX as the last call left them.
  uint32_t eax() const { return machine_.eax(); }
  uint32_t edx() const { return machine_.edx(); }

  // From now on counts each instruction executed at offset IP of segment `code` into
  // (*counts)[IP], for a profile of where the instructions go (nullptr stops).
  void set_profile(uint16_t code, std::vector<uint64_t>* counts) { machine_.set_profile(code, counts); }

 private:
  Machine machine_;
  uint64_t most_instructions_ = 0;
  uint64_t total_instructions_ = 0;
};

// The host's processor for an image on Unicorn; when `made` is given, it is set to
// each processor made, for its counts.
host::ProcessorMaker image_processor(ImageCpu** made = nullptr,
                                     uint64_t instruction_limit = ImageCpu::kInstructionLimit);

}  // namespace planar16::unicorn
