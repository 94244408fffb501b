#pragma once
// Far calls into a driver image of real x86 code, run on Unicorn against the emulated
// PC (see machine.hpp): the host harness's processor when it loads such an image.
//
// Each call enters as a 16-bit host would leave the processor: garbage in the high
// halves of the 32-bit registers (ESP's among them) and the direction flag set, so an
// image that relies on either is caught. Every memory access the image makes must lie
// within the 64 KB of one of the segments loaded at that moment (CS, DS, ES, SS, FS,
// GS): Unicorn, like QEMU, does not enforce real mode's segment limit, so a 32-bit
// address past 64 KB would silently reach the next segment's memory. Every write must
// also lie in memory DOS has given out (a block in use: the image's own, its DOS
// blocks, the host's) or in the video windows. An access outside them ends the call
// with a fault that names it.
//
// With a gate handler, the image's native gates (0F FF and a gate number at the
// gate's offset) run through it, so the native image runs here too.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

  // x86 instructions the last call executed (native gates not counted).
  uint64_t instructions() const { return instructions_; }
  // The most any call has executed, and all calls together, since it was made.
  uint64_t most_instructions() const { return most_instructions_; }
  uint64_t total_instructions() const { return total_instructions_; }

  // From now on counts each instruction executed at offset IP of segment `code` into
  // (*counts)[IP], for a profile of where the instructions go (nullptr stops).
  void set_profile(uint16_t code, std::vector<uint64_t>* counts) {
    profile_segment_ = code;
    profile_ = counts;
  }

 private:
  static void on_instruction(uc_engine* uc, uint64_t address, uint32_t size, void* self);
  static void on_memory(uc_engine* uc, uc_mem_type type, uint64_t address, int size, int64_t value, void* self);
  static void on_interrupt(uc_engine* uc, uint32_t number, void* self);
  static bool on_invalid_instruction(uc_engine* uc, void* self);

  void check_segments(bool write, uint32_t address, int size);
  void check_written(uint32_t linear, int size);
  void note_blocks_in_use();
  void serve_interrupt(uint8_t number);
  bool run_gate();
  void enter(const CpuState& regs);
  // Where the processor stands: for interrupts and invalid instructions, CS:IP; inside
  // an instruction (its memory accesses), the address the code hook last saw, as
  // Unicorn keeps IP up to date only between instructions.
  std::string where() const;
  std::string instruction_where() const;

  pc::EmulatedPc& pc_;
  Machine machine_;
  GateHandler gates_;
  uint64_t instruction_limit_;
  uint64_t instructions_ = 0;
  uint64_t most_instructions_ = 0;
  uint64_t total_instructions_ = 0;
  uint32_t instruction_at_ = 0;  // linear
  uint16_t profile_segment_ = 0;
  std::vector<uint64_t>* profile_ = nullptr;
  bool gate_ran_ = false;
  // The blocks in use as the arena stood at the call's start or its last DOS call:
  // first and one past the last linear address.
  std::vector<std::pair<uint32_t, uint32_t>> blocks_in_use_;
};

}  // namespace planar16::unicorn
