#include "unicorn_pc.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

#include "planar16/entry/image.hpp"
#include "planar16/host/gate_trap.hpp"

namespace planar16::unicorn {
namespace {

constexpr uint64_t kInstructionsPerRun = 10'000'000;  // between two gates or DOS calls
constexpr uint32_t kMostRuns = 1'000'000;
constexpr uint64_t kNoEndAddress = ~uint64_t{0};
constexpr uint32_t kCarryFlag = 0x0001;
constexpr uint16_t kStackTop = 0xFFFE;
constexpr uint16_t kFileHandle = 5;
constexpr uint8_t kIntExit = 0x20;
constexpr uint8_t kIntDos = 0x21;

// DOS function numbers (AH) and the error codes of the file functions.
enum DosFunction : uint8_t {
  kDisplayString = 0x09,
  kOpenFile = 0x3D,
  kCloseFile = 0x3E,
  kReadFile = 0x3F,
  kAllocate = 0x48,
  kFree = 0x49,
  kResize = 0x4A,
  kExit = 0x4C,
};
constexpr uint16_t kInvalidFunction = 1;
constexpr uint16_t kFileNotFound = 2;
constexpr uint16_t kInvalidHandle = 6;

std::string hex4(uint16_t value) {
  char text[5];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

void check(uc_err status, const char* what) {
  if (status != UC_ERR_OK) throw UnicornError(std::string(what) + ": " + uc_strerror(status));
}

}  // namespace

UnicornPc::UnicornPc() : driver_(pc_.platform()) {
  check(uc_open(UC_ARCH_X86, UC_MODE_16, &uc_), "uc_open");
  check(uc_mem_map_ptr(uc_, 0, pc::Memory::kSize, UC_PROT_ALL, pc_.memory().data()), "uc_mem_map_ptr");
  check(uc_hook_add(uc_, &invalid_hook_, UC_HOOK_INSN_INVALID, reinterpret_cast<void*>(&on_invalid_instruction),
                    this, 1, 0),
        "uc_hook_add invalid instruction");
  check(uc_hook_add(uc_, &interrupt_hook_, UC_HOOK_INTR, reinterpret_cast<void*>(&on_interrupt), this, 1, 0),
        "uc_hook_add interrupt");
}

UnicornPc::~UnicornPc() { uc_close(uc_); }

uint8_t UnicornPc::run_program(std::span<const uint8_t> program) {
  pc::DosArena& dos = pc_.dos();
  if (program.size() > 0x10000u - kProgramOffset - 2) throw UnicornError("the program does not fit in 64 KB");
  const DosAllocation block = dos.allocate_memory(kProgramParagraphs);
  if (!block.ok()) throw UnicornError("no DOS block for the program");
  program_segment_ = block.segment;
  dos.set_current_owner(program_segment_);
  pc::Memory& m = pc_.memory();
  m.write8({program_segment_, 0}, 0xCD);  // int 20h at PSP:0, where a .COM's final ret goes
  m.write8({program_segment_, 1}, kIntExit);
  m.copy_in({program_segment_, kProgramOffset}, program);
  m.write16({program_segment_, kStackTop}, 0);

  CpuState cpu;
  cpu.cs = cpu.ds = cpu.es = cpu.ss = program_segment_;
  cpu.ip = kProgramOffset;
  cpu.sp = kStackTop;
  write_registers(cpu);
  running_ = true;
  for (uint32_t runs = 0; running_; ++runs) {
    if (runs == kMostRuns) throw UnicornError("the program makes no end");
    gate_ran_ = false;
    const CpuState at = read_registers();
    const uc_err status = uc_emu_start(uc_, FarAddress{at.cs, at.ip}.linear(), kNoEndAddress, 0, kInstructionsPerRun);
    if (!fault_.empty()) throw UnicornError(fault_);
    if (!running_) break;
    if (!gate_ran_) {
      const CpuState stop = read_registers();
      throw UnicornError("the processor stopped at " + hex4(stop.cs) + ":" + hex4(stop.ip) + ": " +
                         (status == UC_ERR_OK ? "it ran too long" : uc_strerror(status)));
    }
  }
  return exit_code_;
}

// Nothing may be thrown through Unicorn's frames: a hook that fails stops the run.
bool UnicornPc::on_invalid_instruction(uc_engine*, void* self) {
  auto& pc = *static_cast<UnicornPc*>(self);
  try {
    return pc.run_gate();
  } catch (const std::exception& e) {
    pc.fail(e.what());
    return false;
  }
}

void UnicornPc::on_interrupt(uc_engine*, uint32_t number, void* self) {
  auto& pc = *static_cast<UnicornPc*>(self);
  try {
    if (number == kIntDos) {
      pc.serve_dos();
    } else if (number == kIntExit) {
      pc.exit_program(0);
    } else {
      pc.fail("interrupt " + hex4(static_cast<uint16_t>(number)) + "h is not served");
    }
  } catch (const std::exception& e) {
    pc.fail(e.what());
  }
}

bool UnicornPc::run_gate() {
  CpuState cpu = read_registers();
  const std::optional<uint16_t> gate = host::gate_at(pc_.memory(), {cpu.cs, cpu.ip});
  if (!gate) {
    fail("invalid instruction at " + hex4(cpu.cs) + ":" + hex4(cpu.ip));
    return false;
  }
  if (capture_) {
    capture_->execute_gate(driver_, cpu, *gate);
  } else {
    driver_.execute_gate(cpu, *gate);
  }
  if (observer_) observer_(*gate, cpu);
  write_registers(cpu);
  ++gates_run_;
  gate_ran_ = true;
  return true;
}

void UnicornPc::serve_dos() {
  CpuState cpu = read_registers();
  pc::DosArena& dos = pc_.dos();
  bool carry = false;
  switch (cpu.ax >> 8) {
    case kDisplayString: dos.display_string({cpu.ds, cpu.dx}); break;
    case kAllocate: {
      const DosAllocation a = dos.allocate_memory(cpu.bx);
      carry = !a.ok();
      cpu.ax = carry ? static_cast<uint16_t>(a.error) : a.segment;
      if (carry) cpu.bx = a.largest;
      break;
    }
    case kFree: {
      const DosError e = dos.free_memory(cpu.es);
      carry = e != DosError::none;
      if (carry) cpu.ax = static_cast<uint16_t>(e);
      break;
    }
    case kResize: {
      const DosResize r = dos.resize_memory(cpu.es, cpu.bx);
      carry = !r.ok();
      if (carry) {
        cpu.ax = static_cast<uint16_t>(r.error);
        cpu.bx = r.largest;
      }
      break;
    }
    case kOpenFile: open_file(cpu); return;
    case kReadFile: read_file(cpu); return;
    case kCloseFile:
      carry = !file_open_ || cpu.bx != kFileHandle;
      if (carry) cpu.ax = kInvalidHandle;
      file_open_ = false;
      break;
    case kExit: exit_program(static_cast<uint8_t>(cpu.ax)); return;
    default:
      carry = true;
      cpu.ax = kInvalidFunction;
      break;
  }
  write_registers(cpu);
  set_carry(carry);
}

// The one file there is: the image's bytes, opened read-only.
void UnicornPc::open_file(CpuState& cpu) {
  std::string name;
  for (uint16_t i = 0; i < 128; ++i) {
    const auto c = static_cast<char>(pc_.memory().read8({cpu.ds, static_cast<uint16_t>(cpu.dx + i)}));
    if (c == 0) break;
    name += c;
  }
  const bool found = name == kImageFileName;
  if (found) {
    file_open_ = true;
    file_position_ = 0;
  }
  cpu.ax = found ? kFileHandle : kFileNotFound;
  write_registers(cpu);
  set_carry(!found);
}

void UnicornPc::read_file(CpuState& cpu) {
  if (!file_open_ || cpu.bx != kFileHandle) {
    cpu.ax = kInvalidHandle;
    write_registers(cpu);
    set_carry(true);
    return;
  }
  const std::vector<uint8_t>& image = driver_image().bytes;
  const size_t count = std::min<size_t>(cpu.cx, image.size() - file_position_);
  for (size_t i = 0; i < count; ++i) {
    pc_.memory().write8({cpu.ds, static_cast<uint16_t>(cpu.dx + i)}, image[file_position_ + i]);
  }
  file_position_ += count;
  cpu.ax = static_cast<uint16_t>(count);
  write_registers(cpu);
  set_carry(false);
}

void UnicornPc::exit_program(uint8_t code) {
  exit_code_ = code;
  running_ = false;
  uc_emu_stop(uc_);
}

void UnicornPc::fail(std::string why) {
  if (fault_.empty()) fault_ = std::move(why);
  uc_emu_stop(uc_);
}

namespace {

struct RegisterField {
  int id;
  uint16_t CpuState::*field;
};

constexpr std::array<RegisterField, 13> kRegisters = {{
    {UC_X86_REG_AX, &CpuState::ax}, {UC_X86_REG_BX, &CpuState::bx}, {UC_X86_REG_CX, &CpuState::cx},
    {UC_X86_REG_DX, &CpuState::dx}, {UC_X86_REG_SI, &CpuState::si}, {UC_X86_REG_DI, &CpuState::di},
    {UC_X86_REG_BP, &CpuState::bp}, {UC_X86_REG_SP, &CpuState::sp}, {UC_X86_REG_CS, &CpuState::cs},
    {UC_X86_REG_IP, &CpuState::ip}, {UC_X86_REG_DS, &CpuState::ds}, {UC_X86_REG_ES, &CpuState::es},
    {UC_X86_REG_SS, &CpuState::ss},
}};

}  // namespace

uint16_t UnicornPc::read_register(int id) const {
  uint16_t value = 0;
  check(uc_reg_read(uc_, id, &value), "uc_reg_read");
  return value;
}

void UnicornPc::write_register(int id, uint16_t value) { check(uc_reg_write(uc_, id, &value), "uc_reg_write"); }

CpuState UnicornPc::read_registers() const {
  CpuState cpu;
  for (const RegisterField& r : kRegisters) cpu.*r.field = read_register(r.id);
  return cpu;
}

// CS before IP: a real-mode CS write sets the segment base that IP counts from.
void UnicornPc::write_registers(const CpuState& cpu) {
  for (const RegisterField& r : kRegisters) write_register(r.id, cpu.*r.field);
}

void UnicornPc::set_carry(bool carry) {
  uint32_t flags = 0;
  check(uc_reg_read(uc_, UC_X86_REG_EFLAGS, &flags), "uc_reg_read");
  flags = carry ? (flags | kCarryFlag) : (flags & ~kCarryFlag);
  check(uc_reg_write(uc_, UC_X86_REG_EFLAGS, &flags), "uc_reg_write");
}

}  // namespace planar16::unicorn
