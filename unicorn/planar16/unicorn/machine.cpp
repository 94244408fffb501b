#include "planar16/unicorn/machine.hpp"

#include <array>
#include <cstdio>

namespace planar16::unicorn {
namespace {

constexpr uint32_t kCarryFlag = 0x0001;

// Video BIOS function numbers (AH).
enum BiosFunction : uint8_t {
  kSetMode = 0x00,
  kSetCursor = 0x02,
  kSelectPage = 0x05,
  kGetMode = 0x0F,
};

// What a BIOS that keeps neither BP nor the high halves leaves in them.
constexpr uint16_t kBiosHighHalf = 0xB105;
constexpr uint16_t kBiosBp = 0xB1B1;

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

std::string hex4(uint16_t value) {
  char text[5];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

std::string hex2(uint8_t value) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

void check(uc_err status, const char* what) {
  if (status != UC_ERR_OK) throw UnicornError(std::string(what) + ": " + uc_strerror(status));
}

Machine::Machine(pc::EmulatedPc& pc, bool adapter) : pc_(pc) {
  check(uc_open(UC_ARCH_X86, UC_MODE_16, &uc_), "uc_open");
  uint8_t* memory = pc_.memory().data();
  // Past 1 MB the same bytes again from the bottom: with the A20 line off, FFFF:0010
  // is address 0, as the emulated PC wraps it.
  check(uc_mem_map_ptr(uc_, pc::Memory::kSize, kWrapBytes, UC_PROT_ALL, memory), "uc_mem_map_ptr");
  if (adapter) {
    constexpr uint32_t kAbove = kWindowsStart + kWindowsBytes;
    check(uc_mem_map_ptr(uc_, 0, kWindowsStart, UC_PROT_ALL, memory), "uc_mem_map_ptr");
    check(uc_mem_map_ptr(uc_, kAbove, pc::Memory::kSize - kAbove, UC_PROT_ALL, memory + kAbove), "uc_mem_map_ptr");
    check(uc_mmio_map(uc_, kWindowsStart, kWindowsBytes, &read_window, this, &write_window, this), "uc_mmio_map");
    uc_hook in = 0, out = 0;
    check(uc_hook_add(uc_, &in, UC_HOOK_INSN, reinterpret_cast<void*>(&read_port), this, 1, 0, UC_X86_INS_IN),
          "uc_hook_add in");
    check(uc_hook_add(uc_, &out, UC_HOOK_INSN, reinterpret_cast<void*>(&write_port), this, 1, 0, UC_X86_INS_OUT),
          "uc_hook_add out");
  } else {
    check(uc_mem_map_ptr(uc_, 0, pc::Memory::kSize, UC_PROT_ALL, memory), "uc_mem_map_ptr");
  }
}

Machine::~Machine() { uc_close(uc_); }

// Wider accesses reach the adapter a byte at a time, the lowest address first, as on
// the adapter's byte-wide bus.
uint64_t Machine::read_window(uc_engine*, uint64_t offset, unsigned size, void* self) {
  auto& m = *static_cast<Machine*>(self);
  uint64_t value = 0;
  for (unsigned i = 0; i < size; ++i) {
    const FarAddress at = pc::window_address(static_cast<uint32_t>(offset + i));
    value |= uint64_t{m.pc_.adapter().read_memory(at.segment, at.offset)} << (8 * i);
  }
  return value;
}

void Machine::write_window(uc_engine*, uint64_t offset, unsigned size, uint64_t value, void* self) {
  auto& m = *static_cast<Machine*>(self);
  for (unsigned i = 0; i < size; ++i) {
    const FarAddress at = pc::window_address(static_cast<uint32_t>(offset + i));
    m.pc_.adapter().write_memory(at.segment, at.offset, static_cast<uint8_t>(value >> (8 * i)));
  }
}

uint32_t Machine::read_port(uc_engine*, uint32_t port, int size, void* self) {
  auto& m = *static_cast<Machine*>(self);
  uint32_t value = 0;
  for (int i = 0; i < size; ++i) {
    value |= uint32_t{m.pc_.adapter().read_port(static_cast<uint16_t>(port + i))} << (8 * i);
  }
  return value;
}

// OUT DX, AX writes AL to DX and AH to DX + 1: an index and its data in one.
void Machine::write_port(uc_engine*, uint32_t port, int size, uint32_t value, void* self) {
  auto& m = *static_cast<Machine*>(self);
  for (int i = 0; i < size; ++i) {
    m.pc_.adapter().write_port(static_cast<uint16_t>(port + i), static_cast<uint8_t>(value >> (8 * i)));
  }
}

// Unicorn writes as many bytes as the register has: room for any, the low 16 bits kept.
uint16_t Machine::read_register(int id) const {
  uint64_t value = 0;
  check(uc_reg_read(uc_, id, &value), "uc_reg_read");
  return static_cast<uint16_t>(value);
}

void Machine::write_register(int id, uint16_t value) { check(uc_reg_write(uc_, id, &value), "uc_reg_write"); }

uint32_t Machine::read_register32(int id) const {
  uint32_t value = 0;
  check(uc_reg_read(uc_, id, &value), "uc_reg_read");
  return value;
}

void Machine::write_register32(int id, uint32_t value) { check(uc_reg_write(uc_, id, &value), "uc_reg_write"); }

CpuState Machine::read_registers() const {
  CpuState cpu;
  for (const RegisterField& r : kRegisters) cpu.*r.field = read_register(r.id);
  return cpu;
}

void Machine::write_registers(const CpuState& cpu) {
  for (const RegisterField& r : kRegisters) write_register(r.id, cpu.*r.field);
}

void Machine::set_carry(bool carry) {
  const uint32_t flags = read_register32(UC_X86_REG_EFLAGS);
  write_register32(UC_X86_REG_EFLAGS, carry ? (flags | kCarryFlag) : (flags & ~kCarryFlag));
}

void Machine::run(std::optional<uint32_t> until, uint64_t count) {
  fault_.clear();
  const uint32_t start = FarAddress{read_register(UC_X86_REG_CS), read_register(UC_X86_REG_IP)}.linear();
  const uc_err status = uc_emu_start(uc_, start, until ? *until : ~uint64_t{0}, 0, count);
  if (!fault_.empty()) throw UnicornError(fault_);
  if (status != UC_ERR_OK) {
    throw UnicornError("the processor stopped at " + hex4(read_register(UC_X86_REG_CS)) + ":" +
                       hex4(read_register(UC_X86_REG_IP)) + ": " + uc_strerror(status));
  }
}

void Machine::fail(std::string why) {
  if (fault_.empty()) fault_ = std::move(why);
  uc_emu_stop(uc_);
}

bool Machine::serve_dos(CpuState& cpu) {
  pc::DosArena& dos = pc_.dos();
  bool carry = false;
  switch (static_cast<DosFunction>(cpu.ax >> 8)) {
    case DosFunction::display_string: dos.display_string({cpu.ds, cpu.dx}); break;
    case DosFunction::allocate_memory: {
      const DosAllocation a = dos.allocate_memory(cpu.bx);
      carry = !a.ok();
      cpu.ax = carry ? static_cast<uint16_t>(a.error) : a.segment;
      if (carry) cpu.bx = a.largest;
      break;
    }
    case DosFunction::free_memory: {
      const DosError e = dos.free_memory(cpu.es);
      carry = e != DosError::none;
      if (carry) cpu.ax = static_cast<uint16_t>(e);
      break;
    }
    case DosFunction::resize_memory: {
      const DosResize r = dos.resize_memory(cpu.es, cpu.bx);
      carry = !r.ok();
      if (carry) {
        cpu.ax = static_cast<uint16_t>(r.error);
        cpu.bx = r.largest;
      }
      break;
    }
    default: return false;
  }
  write_registers(cpu);
  set_carry(carry);
  return true;
}

bool Machine::serve_video_bios(CpuState& cpu) {
  pc::EmulatedVideoBios& bios = pc_.bios();
  const auto low = [](uint16_t r) { return static_cast<uint8_t>(r); };
  const auto high = [](uint16_t r) { return static_cast<uint8_t>(r >> 8); };
  switch (high(cpu.ax)) {
    case kSetMode: bios.set_video_mode(low(cpu.ax)); break;
    case kSetCursor: bios.set_cursor_position(high(cpu.bx), high(cpu.dx), low(cpu.dx)); break;
    case kSelectPage: bios.select_display_page(low(cpu.ax)); break;
    case kGetMode: {
      const VideoModeInfo info = bios.get_video_mode();
      cpu.ax = static_cast<uint16_t>(info.columns << 8 | info.mode);
      cpu.bx = static_cast<uint16_t>(info.page << 8 | low(cpu.bx));
      break;
    }
    default: return false;
  }
  cpu.bp = kBiosBp;
  write_registers(cpu);
  clobber_for_bios();
  return true;
}

void Machine::clobber_for_bios() {
  for (int id : {UC_X86_REG_EAX, UC_X86_REG_EBX, UC_X86_REG_ECX, UC_X86_REG_EDX, UC_X86_REG_ESI, UC_X86_REG_EDI,
                 UC_X86_REG_EBP}) {
    write_register32(id, uint32_t{kBiosHighHalf} << 16 | (read_register32(id) & 0xFFFF));
  }
}

}  // namespace planar16::unicorn
