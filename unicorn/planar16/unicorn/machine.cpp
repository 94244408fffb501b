/*
 * Runs far calls into 16-bit code on a Unicorn engine that works directly on the emulated PC's
 * memory, and gives back a fault text when a call breaks a rule. The constructor maps the memory,
 * the adapter's windows and its ports; check_calls adds the hooks that count instructions, check
 * memory accesses and serve interrupts. far_call sets up the stack and registers, then repeats run
 * until the code is back at the return point, since a gate can end a run early. Hooks report
 * through fail, which keeps the text in fault_ and stops the engine; run then throws it and
 * far_call returns it.
 */
#include "planar16/unicorn/machine.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

#include "planar16/host/gate_trap.hpp"

namespace planar16::unicorn {
namespace {

constexpr uint32_t kCarryFlag = 0x0001;
constexpr uint32_t kInterruptFlag = 0x0200;
constexpr uint32_t kDirectionFlag = 0x0400;
constexpr uint32_t kSegmentBytes = 0x10000;
// The bytes of the ud2 instruction, by which run_gate tells a deliberate stop from other invalid
// code.
constexpr std::array<uint8_t, 2> kUd2 = {0x0F, 0x0B};

// In the same order as SegmentNames: check_segments uses one index for both.
constexpr std::array<int, 6> SegmentIds = {UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES,
                                            UC_X86_REG_SS, UC_X86_REG_FS, UC_X86_REG_GS};
constexpr std::array<const char*, 6> SegmentNames = {"CS", "DS", "ES", "SS", "FS", "GS"};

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

// Pairs a Unicorn register with its CpuState member, so that reading and writing the state go
// through one table.
struct RegisterField {
  int id;
  uint16_t CpuState::*field;
};

// FS, GS, the flags and the upper halves of the 32-bit registers are not here, so they have to be
// read and written separately.
constexpr std::array<RegisterField, 13> RegisterFields = {{
    {UC_X86_REG_AX, &CpuState::ax}, {UC_X86_REG_BX, &CpuState::bx}, {UC_X86_REG_CX, &CpuState::cx},
    {UC_X86_REG_DX, &CpuState::dx}, {UC_X86_REG_SI, &CpuState::si}, {UC_X86_REG_DI, &CpuState::di},
    {UC_X86_REG_BP, &CpuState::bp}, {UC_X86_REG_SP, &CpuState::sp}, {UC_X86_REG_CS, &CpuState::cs},
    {UC_X86_REG_IP, &CpuState::ip}, {UC_X86_REG_DS, &CpuState::ds}, {UC_X86_REG_ES, &CpuState::es},
    {UC_X86_REG_SS, &CpuState::ss},
}};

// Five hex digits, six past 1 MB.
std::string hex_linear(uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "%05Xh", static_cast<unsigned>(address));
  return text;
}

std::string hex8(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08Xh", static_cast<unsigned>(value));
  return text;
}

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

// Turns a Unicorn status into an exception that names the call that failed.
void check(uc_err status, const char* what) {
  if (status != UC_ERR_OK) throw UnicornError(std::string(what) + ": " + uc_strerror(status));
}

Machine::Machine(pc::EmulatedPc& pc, bool adapter) : pc_(pc) {
  check(uc_open(UC_ARCH_X86, UC_MODE_16, &uc_), "uc_open");
  // Unicorn uses these bytes in place, so the host and the image see each other's writes without
  // copying. The memory must stay where it is while the engine is open.
  uint8_t* memory = pc_.memory().data();
  // Past 1 MB the same bytes again from the bottom: with the A20 line off, FFFF:0010
  // is address 0, as the emulated PC wraps it.
  check(uc_mem_map_ptr(uc_, pc::Memory::kSize, kWrapBytes, UC_PROT_ALL, memory), "uc_mem_map_ptr");
  // With an adapter the video windows are left out of the RAM mappings, so accesses there go to
  // the callbacks, and IN and OUT go to its ports. Otherwise the windows are plain memory.
  if (adapter) {
    constexpr uint32_t kAbove = kWindowsStart + kWindowsBytes;
    check(uc_mem_map_ptr(uc_, 0, kWindowsStart, UC_PROT_ALL, memory), "uc_mem_map_ptr");
    // The host pointer moves up by the same kAbove as the address, so the bytes above the windows
    // keep their places.
    check(uc_mem_map_ptr(uc_, kAbove, pc::Memory::kSize - kAbove, UC_PROT_ALL, memory + kAbove), "uc_mem_map_ptr");
    check(uc_mmio_map(uc_, kWindowsStart, kWindowsBytes, &read_window, this, &write_window, this), "uc_mmio_map");
    uc_hook in = 0, out = 0;
    // A range that begins at 1 and ends at 0 is Unicorn's way to hook every address.
    check(uc_hook_add(uc_, &in, UC_HOOK_INSN, reinterpret_cast<void*>(&read_port), this, 1, 0, UC_X86_INS_IN),
          "uc_hook_add in");
    check(uc_hook_add(uc_, &out, UC_HOOK_INSN, reinterpret_cast<void*>(&write_port), this, 1, 0, UC_X86_INS_OUT),
          "uc_hook_add out");
  } else {
    check(uc_mem_map_ptr(uc_, 0, pc::Memory::kSize, UC_PROT_ALL, memory), "uc_mem_map_ptr");
  }
  uc_hook invalid = 0;
  // Installed with or without an adapter, because native gates reach the machine as invalid
  // instructions.
  check(uc_hook_add(uc_, &invalid, UC_HOOK_INSN_INVALID, reinterpret_cast<void*>(&on_invalid_instruction), this, 1, 0),
        "uc_hook_add invalid instruction");
}

Machine::~Machine() { uc_close(uc_); }

// Wider accesses reach the adapter a byte at a time, the lowest address first, as on
// the adapter's byte-wide bus.
uint64_t Machine::read_window(uc_engine*, uint64_t offset, unsigned size, void* self) {
  auto& m = *static_cast<Machine*>(self);
  uint64_t value = 0;
  for (unsigned i = 0; i < size; ++i) {
    const FarAddress at = pc::window_address(static_cast<uint32_t>(offset + i));
    // Little-endian: 34h at the first address and 12h at the next give 1234h.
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

// IN AX, DX puts the byte of port DX in AL and that of DX + 1 in AH; the port number wraps at 16
// bits, so FFFFh is followed by 0.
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

// The id must name a 16-bit register: Unicorn takes as many bytes as the register has, and a
// 32-bit one would read past value.
void Machine::write_register(int id, uint16_t value) { check(uc_reg_write(uc_, id, &value), "uc_reg_write"); }

uint32_t Machine::read_register32(int id) const {
  uint32_t value = 0;
  check(uc_reg_read(uc_, id, &value), "uc_reg_read");
  return value;
}

void Machine::write_register32(int id, uint32_t value) { check(uc_reg_write(uc_, id, &value), "uc_reg_write"); }

CpuState Machine::read_registers() const {
  CpuState cpu;
  for (const RegisterField& r : RegisterFields) cpu.*r.field = read_register(r.id);
  return cpu;
}

// Sets CS:IP as well, so it also decides where execution goes on. Writing AX and its like leaves
// the upper halves of the 32-bit registers alone.
void Machine::write_registers(const CpuState& cpu) {
  for (const RegisterField& r : RegisterFields) write_register(r.id, cpu.*r.field);
}

// Changes only the carry bit: the direction and interrupt flags must survive for the check at the
// end of the call.
void Machine::set_carry(bool carry) {
  const uint32_t flags = read_register32(UC_X86_REG_EFLAGS);
  write_register32(UC_X86_REG_EFLAGS, carry ? (flags | kCarryFlag) : (flags & ~kCarryFlag));
}

// Starts at the current CS:IP. Without an end address it passes one that 16-bit code cannot reach;
// a count of 0 sets no limit.
void Machine::run(std::optional<uint32_t> until, uint64_t count) {
  fault_.clear();
  gate_ran_ = false;
  // Unicorn wants a linear address even in 16-bit mode: 1234:0010 starts at 12350h.
  const uint32_t start = FarAddress{read_register(UC_X86_REG_CS), read_register(UC_X86_REG_IP)}.linear();
  const uc_err status = uc_emu_start(uc_, start, until ? *until : ~uint64_t{0}, 0, count);
  // Looked at before the status, because a hook's text says more than Unicorn's error, and a stop
  // asked for by a hook can come back as UC_ERR_OK.
  if (!fault_.empty()) throw UnicornError(fault_);
  if (status != UC_ERR_OK) {
    throw UnicornError("the processor stopped at " + hex4(read_register(UC_X86_REG_CS)) + ":" +
                       hex4(read_register(UC_X86_REG_IP)) + ": " + uc_strerror(status));
  }
}

// The first reason is kept, since further hooks may fail before the engine has stopped. The caller
// goes on running after this, so it must return by itself.
void Machine::fail(std::string why) {
  if (fault_.empty()) fault_ = std::move(why);
  uc_emu_stop(uc_);
}

// Answers int 21h from the PC's DOS arena, with the function in AH. Returns false for a function
// it does not know, with the processor's registers untouched.
bool Machine::serve_dos(CpuState& cpu) {
  pc::DosArena& dos = pc_.dos();
  bool carry = false;
  switch (static_cast<DosFunction>(cpu.ax >> 8)) {
    case DosFunction::display_string: dos.display_string({cpu.ds, cpu.dx}); break;
    case DosFunction::allocate_memory: {
      const DosAllocation a = dos.allocate_memory(cpu.bx);
      carry = !a.ok();
      // As in DOS, AX holds the new segment or, with carry set, the error code; BX then tells the
      // largest size available.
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
  // The carry is the caller's sign of failure, and serve_interrupt reads it back to learn whether
  // the blocks changed.
  set_carry(carry);
  return true;
}

// Answers int 10h from the PC's video BIOS, with the function in AH, and then spoils the registers
// a BIOS may lose. An unknown function returns false and changes nothing.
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
      // AH takes the columns and AL the mode: 80 columns in mode 3 give 5003h. Below, BH takes the
      // page and BL stays as it was.
      cpu.ax = static_cast<uint16_t>(info.columns << 8 | info.mode);
      cpu.bx = static_cast<uint16_t>(info.page << 8 | low(cpu.bx));
      break;
    }
    default: return false;
  }
  // An image that counts on BP across int 10h goes wrong here rather than on some other BIOS.
  cpu.bp = kBiosBp;
  write_registers(cpu);
  // Has to follow write_registers, because it keeps the low halves as they then stand.
  clobber_for_bios();
  return true;
}

void Machine::clobber_for_bios() {
  for (int id : {UC_X86_REG_EAX, UC_X86_REG_EBX, UC_X86_REG_ECX, UC_X86_REG_EDX, UC_X86_REG_ESI, UC_X86_REG_EDI,
                 UC_X86_REG_EBP}) {
    // An EAX of 12345003h becomes B1055003h. A driver that does not save and restore the upper
    // halves around int 10h fails the check on return.
    write_register32(id, uint32_t{kBiosHighHalf} << 16 | (read_register32(id) & 0xFFFF));
  }
}

// Returning true lets Unicorn go on from the registers as they now are; false ends the run with an
// error.
bool Machine::on_invalid_instruction(uc_engine*, void* self) {
  auto& m = *static_cast<Machine*>(self);
  bool handled = false;
  m.guarded([&] { handled = m.run_gate(); });
  return handled;
}

// Handles an invalid instruction at CS:IP: a gate is passed to the handler, anything else fails
// the call. Without a handler a gate counts as invalid too.
bool Machine::run_gate() {
  CpuState cpu = read_registers();
  const FarAddress at{cpu.cs, cpu.ip};
  const std::optional<uint16_t> gate = gates_ ? host::gate_at(pc_.memory(), at) : std::nullopt;
  if (!gate) {
    // Tells the image's own stop from stray bytes; AX is shown with it as it stood at the stop.
    const bool ud2 = pc_.memory().read8(at) == kUd2[0] && pc_.memory().read8(at.plus(1)) == kUd2[1];
    fail((ud2 ? "the image stopped itself (ud2, AX=" + hex4(cpu.ax) + ")" : std::string("invalid instruction")) +
         " at " + where());
    return false;
  }
  // Nothing here steps over the gate: the code goes on at the CS:IP the handler leaves in cpu.
  gates_(cpu, *gate);
  write_registers(cpu);
  // Tells far_call that a run which ended short of the return point may be taken up again.
  gate_ran_ = true;
  return true;
}

// Only the first call has an effect: hooks added twice would count each instruction twice, and the
// first limit stays.
void Machine::check_calls(uint64_t instruction_limit) {
  if (checked_) return;
  checked_ = true;
  instruction_limit_ = instruction_limit;
  uc_hook hook = 0;
  // Runs before each instruction, so instruction_at_ is already right when that instruction's
  // memory hook fires.
  check(uc_hook_add(uc_, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(&on_instruction), this, 1, 0),
        "uc_hook_add code");
  // A read hook that runs before the read breaks RETF in 16-bit mode (Unicorn 2.0);
  // the one after it does not.
  check(uc_hook_add(uc_, &hook, UC_HOOK_MEM_READ_AFTER | UC_HOOK_MEM_WRITE, reinterpret_cast<void*>(&on_memory), this,
                    1, 0),
        "uc_hook_add memory");
  check(uc_hook_add(uc_, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(&on_interrupt), this, 1, 0),
        "uc_hook_add interrupt");
}

// The order matters: the 32-bit writes come second and replace AX to BP from regs with the entry_
// values. SP survives, as the low half of ESP: esp_high 1234h and SP FFF0h give 1234FFF0h.
void Machine::enter(const CpuState& regs) {
  write_registers(regs);
  for (auto [id, value] : {std::pair{UC_X86_REG_EAX, entry_.eax}, {UC_X86_REG_EBX, entry_.ebx},
                           {UC_X86_REG_ECX, entry_.ecx}, {UC_X86_REG_EDX, entry_.edx}, {UC_X86_REG_ESI, entry_.esi},
                           {UC_X86_REG_EDI, entry_.edi}, {UC_X86_REG_EBP, entry_.ebp},
                           {UC_X86_REG_ESP, uint32_t{entry_.esp_high} << 16 | regs.sp}}) {
    write_register32(id, value);
  }
  write_register(UC_X86_REG_FS, entry_.fs);
  write_register(UC_X86_REG_GS, entry_.gs);
  // Bit 1 of EFLAGS is always set. Interrupts on and the direction flag set are the state that
  // kept_registers_fault expects on return.
  write_register32(UC_X86_REG_EFLAGS, 0x0002 | kInterruptFlag | kDirectionFlag);
}

// Calls target as a far CALL from regs.cs:regs.ip would, and returns the fault text, empty when
// the call came back in order. regs ends as the processor left it, after a fault as well.
std::string Machine::far_call(CpuState& regs, FarAddress target) {
  const FarAddress return_point{regs.cs, regs.ip};
  // CS goes first so that IP lies below it, as RETF pops them: from SP 0100h, CS goes to 00FEh and
  // IP to 00FCh. SP wraps within its segment.
  for (uint16_t word : {regs.cs, regs.ip}) {
    regs.sp = static_cast<uint16_t>(regs.sp - 2);
    pc_.memory().write16({regs.ss, regs.sp}, word);
  }
  regs.cs = target.segment;
  regs.ip = target.offset;
  const CpuState entered = regs;
  enter(regs);
  return_point_ = return_point.linear();
  driver_segment_ = target.segment;
  // Needs return_point_ and driver_segment_, so both are set before it.
  note_writable_blocks();
  instructions_ = 0;
  std::string fault;
  try {
    for (;;) {
      run(return_point_);
      regs = read_registers();
      // The run ends on a linear address, which several pairs share: 1000:0010 and 1001:0000 are
      // both 10010h. Only the pair that was pushed counts as a return.
      if (regs.cs == return_point.segment && regs.ip == return_point.offset) break;
      // After a gate the loop goes on from the present CS:IP; a stop without one has no known
      // cause and is a fault.
      if (!gate_ran_) {
        fault = "the processor stopped at " + hex4(regs.cs) + ":" + hex4(regs.ip);
        break;
      }
    }
  } catch (const UnicornError& e) {
    regs = read_registers();
    fault = e.what();
  }
  eax_ = read_register32(UC_X86_REG_EAX);
  edx_ = read_register32(UC_X86_REG_EDX);
  // Registers are compared only after a true return: a call cut short has not had the chance to
  // restore them.
  return fault.empty() && checked_ ? kept_registers_fault(entered) : fault;
}

// The first register the host keeps that the call gave back otherwise.
std::string Machine::kept_registers_fault(const CpuState& entered) const {
  struct Kept {
    const char* what;
    int id;
    uint32_t value, mask;
  };
  // AX and DX may come back changed, so only the upper halves of EAX and EDX are compared.
  constexpr uint32_t kUpper = 0xFFFF0000, kAll = 0xFFFFFFFF, kWord = 0xFFFF;
  const std::array<Kept, 15> kept = {{
      {"the upper half of EAX", UC_X86_REG_EAX, entry_.eax, kUpper},
      {"EBX", UC_X86_REG_EBX, entry_.ebx, kAll},
      {"ECX", UC_X86_REG_ECX, entry_.ecx, kAll},
      {"the upper half of EDX", UC_X86_REG_EDX, entry_.edx, kUpper},
      {"ESI", UC_X86_REG_ESI, entry_.esi, kAll},
      {"EDI", UC_X86_REG_EDI, entry_.edi, kAll},
      {"EBP", UC_X86_REG_EBP, entry_.ebp, kAll},
      {"the upper half of ESP", UC_X86_REG_ESP, uint32_t{entry_.esp_high} << 16, kUpper},
      {"DS", UC_X86_REG_DS, entered.ds, kWord},
      {"ES", UC_X86_REG_ES, entered.es, kWord},
      {"SS", UC_X86_REG_SS, entered.ss, kWord},
      {"FS", UC_X86_REG_FS, entry_.fs, kWord},
      {"GS", UC_X86_REG_GS, entry_.gs, kWord},
      {"the direction flag", UC_X86_REG_EFLAGS, kDirectionFlag, kDirectionFlag},
      {"the interrupt flag", UC_X86_REG_EFLAGS, kInterruptFlag, kInterruptFlag},
  }};
  for (const Kept& k : kept) {
    const uint32_t now = read_register32(k.id);
    // The XOR leaves the bits that differ and the mask drops those that do not count: EAX going
    // from 12340000h to 12340005h passes, to 12350000h does not.
    if (((now ^ k.value) & k.mask) != 0) {
      const auto shown = [&](uint32_t v) { return k.mask == kWord ? hex4(static_cast<uint16_t>(v)) + "h" : hex8(v & k.mask); };
      return "the call did not keep " + std::string(k.what) + " (" + shown(k.value) + " on entry, " + shown(now) +
             " on return)";
    }
  }
  return "";
}

void Machine::on_instruction(uc_engine*, uint64_t address, uint32_t, void* self) {
  auto& m = *static_cast<Machine*>(self);
  m.instruction_at_ = static_cast<uint32_t>(address);
  if (m.profile_ != nullptr) {
    // Below the segment the unsigned subtraction wraps to a huge number, so the size test turns
    // down both sides: 0FFFFh against segment 1000h gives FFFFFFFFh.
    const uint32_t offset = m.instruction_at_ - (uint32_t{m.profile_segment_} << 4);
    if (offset < m.profile_->size()) ++(*m.profile_)[offset];
  }
  // The limit itself is allowed: with a limit of 3 the fourth instruction fails the call.
  if (++m.instructions_ > m.instruction_limit_) {
    m.fail("the call ran more than " + std::to_string(m.instruction_limit_) + " instructions, at " +
           m.instruction_where());
  }
}

void Machine::on_memory(uc_engine*, uc_mem_type type, uint64_t address, int size, int64_t, void* self) {
  auto& m = *static_cast<Machine*>(self);
  m.guarded([&] { m.check_segments(type == UC_MEM_WRITE, static_cast<uint32_t>(address), size); });
}

// An access must lie whole within the 64 KB of one loaded segment. Which segment the instruction
// used is not known here, so one that fits is enough.
void Machine::check_segments(bool write, uint32_t address, int size) {
  std::array<uint16_t, SegmentIds.size()> segments{};
  std::array<void*, SegmentIds.size()> values{};
  for (size_t i = 0; i < segments.size(); ++i) values[i] = &segments[i];
  check(uc_reg_read_batch(uc_, const_cast<int*>(SegmentIds.data()), values.data(), static_cast<int>(segments.size())),
        "uc_reg_read_batch");
  for (uint16_t segment : segments) {
    const uint32_t base = uint32_t{segment} << 4;
    // With DS = 1000h the segment ends at 20000h: a byte at 1FFFFh fits, a word there ends at
    // 20001h and does not.
    if (address >= base && address + static_cast<uint32_t>(size) <= base + kSegmentBytes) {
      // The first fit settles it, because check_written goes by the linear address alone.
      if (write) check_written(address, size);
      return;
    }
  }
  std::string loaded;
  for (size_t i = 0; i < segments.size(); ++i) {
    loaded += std::string(i ? " " : "") + SegmentNames[i] + "=" + hex4(segments[i]);
  }
  fail(std::string("the image ") + (write ? "wrote " : "read ") + std::to_string(size) + " bytes at " +
       hex_linear(address) + ", outside the 64 KB of every segment loaded (" + loaded + "), at " + instruction_where());
}

void Machine::check_written(uint32_t linear, int size) {
  // Past 1 MB the same memory shows again from the bottom, so the blocks are compared with the
  // wrapped address.
  const uint32_t address = wrapped(linear);
  const uint32_t end = address + static_cast<uint32_t>(size);
  if (address >= kWindowsStart && end <= kWindowsStart + kWindowsBytes) return;
  for (auto [first, past] : writable_) {
    // The write must fit in one block, and past is the first byte beyond it: for a block from
    // 20000h to 20100h, a word at 200FFh is refused.
    if (address >= first && end <= past) return;
  }
  fail("the image wrote " + std::to_string(size) + " bytes at " + hex_linear(address) +
       ", outside the host's block, the driver's blocks and the video windows, at " + instruction_where());
}

// Rebuilds the list of blocks open to writes from the DOS arena, at the start of a call and after
// a DOS function that succeeded, since blocks come, go and change size.
void Machine::note_writable_blocks() {
  writable_.clear();
  for (const pc::BlockInfo& b : pc_.dos().blocks()) {
    if (b.owner == 0) continue;  // free
    // A block's memory starts one paragraph after its control block: an mcb of 1FFFh with size 10h
    // covers 20000h up to 20100h.
    const auto segment = static_cast<uint16_t>(b.mcb + 1);
    const uint32_t first = uint32_t{segment} << 4, past = first + (uint32_t{b.size} << 4);
    // The host's block is the one that holds the return point. The driver's are the one that
    // starts at the called segment and those it got from DOS; far_call does not clear
    // driver_blocks_, so these stay writable in later calls.
    const bool callers = return_point_ >= first && return_point_ < past;
    const bool drivers = segment == driver_segment_ ||
                         std::find(driver_blocks_.begin(), driver_blocks_.end(), segment) != driver_blocks_.end();
    if (callers || drivers) writable_.emplace_back(first, past);
  }
}

void Machine::on_interrupt(uc_engine*, uint32_t number, void* self) {
  auto& m = *static_cast<Machine*>(self);
  m.guarded([&] { m.serve_interrupt(static_cast<uint8_t>(number)); });
}

// The PC's DOS and video BIOS, noting the blocks the driver has from DOS.
void Machine::serve_interrupt(uint8_t number) {
  CpuState cpu = read_registers();
  // serve_dos puts its results in cpu, so the function and the ES it was asked with are kept here.
  const CpuState before = cpu;
  const std::string function = "function " + hex2(static_cast<uint8_t>(cpu.ax >> 8)) + "h";
  if (number == kIntDos) {
    if (!serve_dos(cpu)) {
      fail("int 21h " + function + " is not served, at " + where());
      return;
    }
    // With carry set DOS refused the request, and the blocks are as they were.
    if ((read_register32(UC_X86_REG_EFLAGS) & kCarryFlag) != 0) return;
    // AX now holds the segment of the new block, no longer the function number.
    if (static_cast<DosFunction>(before.ax >> 8) == DosFunction::allocate_memory) driver_blocks_.push_back(cpu.ax);
    if (static_cast<DosFunction>(before.ax >> 8) == DosFunction::free_memory) std::erase(driver_blocks_, before.es);
    note_writable_blocks();
  } else if (number == kIntVideo) {
    if (!serve_video_bios(cpu)) fail("int 10h " + function + " is not served, at " + where());
  } else {
    // Processor exceptions arrive through the same hook, so a division by zero is reported as
    // interrupt 00h.
    fail("interrupt " + hex2(number) + "h (int " + hex2(number) + "h or an exception), at " + where());
  }
}

// Works from the address the code hook noted, not from IP: 12350h with CS 1234h gives 1234:0010.
std::string Machine::instruction_where() const {
  const uint16_t cs = read_register(UC_X86_REG_CS);
  return hex4(cs) + ":" + hex4(static_cast<uint16_t>(instruction_at_ - (uint32_t{cs} << 4)));
}

std::string Machine::where() const {
  return hex4(read_register(UC_X86_REG_CS)) + ":" + hex4(read_register(UC_X86_REG_IP));
}

}  // namespace planar16::unicorn
