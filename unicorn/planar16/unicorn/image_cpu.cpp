#include "planar16/unicorn/image_cpu.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

#include "planar16/host/gate_trap.hpp"

namespace planar16::unicorn {
namespace {

// What the host's processor holds where a 16-bit host does not look.
constexpr uint32_t kHostHighHalf = 0xDEAD0000;
constexpr uint32_t kDirectionFlag = 0x0400;
constexpr uint32_t kInterruptFlag = 0x0200;
constexpr uint32_t kSegmentBytes = 0x10000;
constexpr std::array<uint8_t, 2> kUd2 = {0x0F, 0x0B};

constexpr std::array<int, 6> kSegmentIds = {UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES,
                                            UC_X86_REG_SS, UC_X86_REG_FS, UC_X86_REG_GS};
constexpr std::array<const char*, 6> kSegmentNames = {"CS", "DS", "ES", "SS", "FS", "GS"};

// Five hex digits, six past 1 MB.
std::string hex_linear(uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "%05Xh", static_cast<unsigned>(address));
  return text;
}

}  // namespace

ImageCpu::ImageCpu(pc::EmulatedPc& pc, GateHandler gates, uint64_t instruction_limit)
    : pc_(pc), machine_(pc, true), gates_(std::move(gates)), instruction_limit_(instruction_limit) {
  uc_engine* uc = machine_.engine();
  uc_hook hook = 0;
  check(uc_hook_add(uc, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(&on_instruction), this, 1, 0),
        "uc_hook_add code");
  // A read hook that runs before the read breaks RETF in 16-bit mode (Unicorn 2.0);
  // the one after it does not.
  check(uc_hook_add(uc, &hook, UC_HOOK_MEM_READ_AFTER | UC_HOOK_MEM_WRITE, reinterpret_cast<void*>(&on_memory),
                    this, 1, 0),
        "uc_hook_add memory");
  check(uc_hook_add(uc, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(&on_interrupt), this, 1, 0),
        "uc_hook_add interrupt");
  check(uc_hook_add(uc, &hook, UC_HOOK_INSN_INVALID, reinterpret_cast<void*>(&on_invalid_instruction), this, 1, 0),
        "uc_hook_add invalid instruction");
}

void ImageCpu::enter(const CpuState& regs) {
  machine_.write_registers(regs);
  for (int id : {UC_X86_REG_EAX, UC_X86_REG_EBX, UC_X86_REG_ECX, UC_X86_REG_EDX, UC_X86_REG_ESI, UC_X86_REG_EDI,
                 UC_X86_REG_EBP, UC_X86_REG_ESP}) {
    machine_.write_register32(id, kHostHighHalf | (machine_.read_register32(id) & 0xFFFF));
  }
  machine_.write_register(UC_X86_REG_FS, regs.ds);
  machine_.write_register(UC_X86_REG_GS, regs.ds);
  machine_.write_register32(UC_X86_REG_EFLAGS, 0x0002 | kInterruptFlag | kDirectionFlag);
}

pc::CallOutcome ImageCpu::far_call(CpuState& regs, FarAddress target) {
  const FarAddress return_point{regs.cs, regs.ip};
  for (uint16_t word : {regs.cs, regs.ip}) {
    regs.sp = static_cast<uint16_t>(regs.sp - 2);
    pc_.memory().write16({regs.ss, regs.sp}, word);
  }
  regs.cs = target.segment;
  regs.ip = target.offset;
  enter(regs);
  note_blocks_in_use();
  instructions_ = 0;
  pc::CallOutcome outcome;
  try {
    // A native gate ends Unicorn's run (2.0 does; later versions may carry on): the
    // call goes on from where the gate's far return left the processor.
    for (;;) {
      gate_ran_ = false;
      machine_.run(return_point.linear());
      regs = machine_.read_registers();
      if (regs.cs == return_point.segment && regs.ip == return_point.offset) break;
      if (!gate_ran_) {
        outcome.error = "the processor stopped at " + hex4(regs.cs) + ":" + hex4(regs.ip);
        break;
      }
    }
  } catch (const UnicornError& e) {
    regs = machine_.read_registers();
    outcome.error = e.what();
  }
  most_instructions_ = std::max(most_instructions_, instructions_);
  total_instructions_ += instructions_;
  return outcome;
}

void ImageCpu::on_instruction(uc_engine*, uint64_t address, uint32_t, void* self) {
  auto& cpu = *static_cast<ImageCpu*>(self);
  cpu.instruction_at_ = static_cast<uint32_t>(address);
  if (cpu.profile_ != nullptr) {
    const uint32_t offset = cpu.instruction_at_ - (uint32_t{cpu.profile_segment_} << 4);
    if (offset < cpu.profile_->size()) ++(*cpu.profile_)[offset];
  }
  if (++cpu.instructions_ > cpu.instruction_limit_) {
    cpu.machine_.fail("the call ran more than " + std::to_string(cpu.instruction_limit_) + " instructions, at " +
                      cpu.instruction_where());
  }
}

void ImageCpu::on_memory(uc_engine*, uc_mem_type type, uint64_t address, int size, int64_t, void* self) {
  auto& cpu = *static_cast<ImageCpu*>(self);
  cpu.machine_.guarded([&] { cpu.check_segments(type == UC_MEM_WRITE, static_cast<uint32_t>(address), size); });
}

void ImageCpu::check_segments(bool write, uint32_t address, int size) {
  std::array<uint16_t, kSegmentIds.size()> segments{};
  std::array<void*, kSegmentIds.size()> values{};
  for (size_t i = 0; i < segments.size(); ++i) values[i] = &segments[i];
  check(uc_reg_read_batch(machine_.engine(), const_cast<int*>(kSegmentIds.data()), values.data(),
                          static_cast<int>(segments.size())),
        "uc_reg_read_batch");
  for (uint16_t segment : segments) {
    const uint32_t base = uint32_t{segment} << 4;
    if (address >= base && address + static_cast<uint32_t>(size) <= base + kSegmentBytes) {
      if (write) check_written(address, size);
      return;
    }
  }
  std::string loaded;
  for (size_t i = 0; i < segments.size(); ++i) {
    loaded += std::string(i ? " " : "") + kSegmentNames[i] + "=" + hex4(segments[i]);
  }
  machine_.fail(std::string("the image ") + (write ? "wrote " : "read ") + std::to_string(size) + " bytes at " +
                hex_linear(address) + ", outside the 64 KB of every segment loaded (" + loaded + "), at " + instruction_where());
}

void ImageCpu::check_written(uint32_t linear, int size) {
  const uint32_t address = Machine::wrapped(linear);
  const uint32_t end = address + static_cast<uint32_t>(size);
  if (address >= Machine::kWindowsStart && end <= Machine::kWindowsStart + Machine::kWindowsBytes) return;
  for (auto [first, past] : blocks_in_use_) {
    if (address >= first && end <= past) return;
  }
  machine_.fail("the image wrote " + std::to_string(size) + " bytes at " + hex_linear(address) +
                ", outside the memory DOS has given out and the video windows, at " + instruction_where());
}

void ImageCpu::note_blocks_in_use() {
  blocks_in_use_.clear();
  for (const pc::BlockInfo& b : pc_.dos().blocks()) {
    if (b.owner == 0) continue;  // free
    const uint32_t first = (uint32_t{b.mcb} + 1) << 4;
    blocks_in_use_.emplace_back(first, first + (uint32_t{b.size} << 4));
  }
}

void ImageCpu::on_interrupt(uc_engine*, uint32_t number, void* self) {
  auto& cpu = *static_cast<ImageCpu*>(self);
  cpu.machine_.guarded([&] { cpu.serve_interrupt(static_cast<uint8_t>(number)); });
}

void ImageCpu::serve_interrupt(uint8_t number) {
  CpuState cpu = machine_.read_registers();
  const std::string function = "function " + hex2(static_cast<uint8_t>(cpu.ax >> 8)) + "h";
  if (number == kIntDos) {
    if (!machine_.serve_dos(cpu)) machine_.fail("int 21h " + function + " is not served, at " + where());
    note_blocks_in_use();
  } else if (number == kIntVideo) {
    if (!machine_.serve_video_bios(cpu)) machine_.fail("int 10h " + function + " is not served, at " + where());
  } else {
    machine_.fail("interrupt " + hex2(number) + "h (int " + hex2(number) + "h or an exception), at " + where());
  }
}

bool ImageCpu::on_invalid_instruction(uc_engine*, void* self) {
  auto& cpu = *static_cast<ImageCpu*>(self);
  bool handled = false;
  cpu.machine_.guarded([&] { handled = cpu.run_gate(); });
  return handled;
}

bool ImageCpu::run_gate() {
  CpuState cpu = machine_.read_registers();
  const FarAddress at{cpu.cs, cpu.ip};
  const std::optional<uint16_t> gate = gates_ ? host::gate_at(pc_.memory(), at) : std::nullopt;
  if (!gate) {
    const bool ud2 = pc_.memory().read8(at) == kUd2[0] && pc_.memory().read8(at.plus(1)) == kUd2[1];
    machine_.fail((ud2 ? "the image stopped itself (ud2, AX=" + hex4(cpu.ax) + ")" : std::string("invalid instruction")) +
                  " at " + where());
    return false;
  }
  gates_(cpu, *gate);
  machine_.write_registers(cpu);
  gate_ran_ = true;
  return true;
}

std::string ImageCpu::instruction_where() const {
  const uint16_t cs = machine_.read_register(UC_X86_REG_CS);
  return hex4(cs) + ":" + hex4(static_cast<uint16_t>(instruction_at_ - (uint32_t{cs} << 4)));
}

std::string ImageCpu::where() const {
  return hex4(machine_.read_register(UC_X86_REG_CS)) + ":" + hex4(machine_.read_register(UC_X86_REG_IP));
}

}  // namespace planar16::unicorn
