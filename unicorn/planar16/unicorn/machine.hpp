#pragma once
// Unicorn's x86 in 16-bit real mode over an emulated PC: the processor runs the code
// held in the PC's memory (Unicorn maps the very bytes of its 1 MB, and their first
// 64 KB again from 100000h, so that addresses wrap at 1 MB as on a PC with the A20
// line off), and what a PC gives a program comes from the emulated PC: its DOS arena
// serves int 21h, its video BIOS int 10h and, when asked for, its adapter the IN and
// OUT instructions and the 128 KB of windows at A0000h.
//
// The native image's gates (0F FF and a gate number at the gate's offset) run through
// a gate handler when one is given; any other invalid instruction stops the run.
//
// Checked calls (`check_calls`) are how a driver image of real code is run: far calls
// made as a 16-bit host makes them, under the rules the image keeps:
// - every memory access lies within the 64 KB of one of the segments loaded at that
//   moment (CS, DS, ES, SS, FS, GS): Unicorn, like QEMU, does not enforce real mode's
//   segment limit, so a 32-bit address past 64 KB would silently reach the next
//   segment's memory;
// - every write lies in the caller's block (the one that holds the return point), the
//   driver's block (the one that begins at the called code's segment) at the size DOS
//   gives it now, a block the driver has had from int 21h and not freed, or the video
//   windows;
// - the call comes back to the return point with every register the host keeps as it
//   was: all 32 bits of EBX, ECX, ESI, EDI and EBP, the upper halves of EAX, EDX and
//   ESP (AX and DX carry the result), DS, ES, SS, FS and GS, and the direction and
//   interrupt flags;
// - it runs no interrupt but the DOS and video BIOS functions served here, and at
//   most a given number of instructions.
// A call enters with the direction flag set and distinct values in every half of every
// register (EntryRegisters), so an image that relies on either is caught. Any breach
// ends the call with a fault that says what and where.
//
// Hooks run inside Unicorn's frames, where nothing may be thrown: a hook that fails
// keeps its reason with `fail`, which stops the run, and the caller of `run` throws it.
#include <unicorn/unicorn.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "planar16/pc/emulated_pc.hpp"
#include "planar16/platform/cpu.hpp"

namespace planar16::unicorn {

// The processor stopped where it must not: a Unicorn error, an invalid instruction, an
// interrupt or service not served, an access outside a segment, a run without end.
class UnicornError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string hex4(uint16_t value);
std::string hex2(uint8_t value);

// Throws UnicornError naming `what` when `status` is an error.
void check(uc_err status, const char* what);

// Interrupt numbers a program meets.
inline constexpr uint8_t kIntVideo = 0x10;
inline constexpr uint8_t kIntExit = 0x20;
inline constexpr uint8_t kIntDos = 0x21;

// What a host leaves in the registers a call takes nothing from: the general registers
// in all 32 bits (of ESP the upper half: the lower is the stack), FS and GS. AX and DX
// come back with the result in their low halves.
struct EntryRegisters {
  uint32_t eax = 0xABCD0000, ebx = 0x1111B0B0, ecx = 0x2222C0C0, edx = 0x12340000;
  uint32_t esi = 0x3333D0D0, edi = 0x4444E0E0, ebp = 0x5555F0F0;
  uint16_t esp_high = 0xDEAD;
  uint16_t fs = 0x1234, gs = 0x5678;
};

class Machine {
 public:
  using GateHandler = std::function<void(CpuState&, uint16_t gate)>;

  static constexpr uint32_t kWindowsStart = pc::kWindowsStart;
  static constexpr uint32_t kWindowsBytes = pc::kWindowsBytes;
  // Far addresses reach at most FFFF:FFFF, 10FFEFh; the 64 KB from 1 MB are mapped to
  // the first 64 KB.
  static constexpr uint32_t kWrapBytes = 0x10000;

  // The address in the PC's 1 MB that a linear address of the processor reaches.
  static constexpr uint32_t wrapped(uint64_t linear) { return static_cast<uint32_t>(linear) & (pc::Memory::kSize - 1); }

  // With `adapter` the windows and ports reach the PC's adapter; without, the windows'
  // memory is plain memory as the rest and the ports are not there.
  Machine(pc::EmulatedPc& pc, bool adapter);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  uc_engine* engine() const { return uc_; }
  pc::EmulatedPc& pc() { return pc_; }

  CpuState read_registers() const;
  // CS before IP: a real-mode CS write sets the segment base that IP counts from.
  void write_registers(const CpuState& cpu);
  uint16_t read_register(int id) const;
  void write_register(int id, uint16_t value);
  uint32_t read_register32(int id) const;
  void write_register32(int id, uint32_t value);
  void set_carry(bool carry);

  // Runs from CS:IP until linear address `until` is reached (none: until a hook stops
  // the run), or for at most `count` instructions (0: no limit); throws UnicornError
  // with the first fault a hook kept, and for a Unicorn error.
  void run(std::optional<uint32_t> until, uint64_t count = 0);
  // From a hook: stops the run; the first reason kept is what `run` throws.
  void fail(std::string why);
  // From a hook: runs `hook`, and what it throws becomes the fault that stops the run.
  template <typename Hook>
  void guarded(Hook&& hook) {
    try {
      hook();
    } catch (const std::exception& e) {
      fail(e.what());
    }
  }
  // From a hook: stops the run without a fault.
  void stop() { uc_emu_stop(uc_); }
  bool failed() const { return !fault_.empty(); }

  // Runs the native image's gates through `gates`, which gets the registers at the gate
  // and leaves those of its far return. Unicorn 2.0 ends the run once a gate has run
  // (later versions may carry on): whoever runs the machine starts it again.
  void set_gates(GateHandler gates) { gates_ = std::move(gates); }
  // Whether a gate ran in the last `run`.
  bool gate_ran() const { return gate_ran_; }

  // Makes `far_call` a checked call (see above), each stopped past `instruction_limit`
  // instructions.
  void check_calls(uint64_t instruction_limit);
  // What the next calls enter with.
  void enter_with(const EntryRegisters& entry) { entry_ = entry; }
  // Pushes regs.cs then regs.ip (the return point) on SS:SP, jumps to `target` and runs
  // until CS:IP is the return point again, starting again after each gate; `regs` holds
  // the registers it stopped with. Returns the fault that ended the call or the rule it
  // broke, empty when it kept them all.
  std::string far_call(CpuState& regs, FarAddress target);
  // Of the last call: x86 instructions it executed (gates not counted), and all 32 bits
  // of EAX and EDX as it left them.
  uint64_t instructions() const { return instructions_; }
  uint32_t eax() const { return eax_; }
  uint32_t edx() const { return edx_; }
  // From now on counts each instruction executed at offset IP of segment `code` into
  // (*counts)[IP], for a profile of where the instructions go (nullptr stops).
  void set_profile(uint16_t code, std::vector<uint64_t>* counts) {
    profile_segment_ = code;
    profile_ = counts;
  }

  // int 21h functions 09h, 48h, 49h and 4Ah from the PC's DOS arena, with DOS's
  // results in the registers and the carry flag; false (nothing changed) for another
  // function.
  bool serve_dos(CpuState& cpu);
  // int 10h functions 00h, 02h, 05h and 0Fh from the PC's video BIOS; false for
  // another. A real BIOS need not keep BP nor the high halves of the general registers,
  // so neither does this one: they come back changed.
  bool serve_video_bios(CpuState& cpu);

 private:
  static uint64_t read_window(uc_engine* uc, uint64_t offset, unsigned size, void* self);
  static void write_window(uc_engine* uc, uint64_t offset, unsigned size, uint64_t value, void* self);
  static uint32_t read_port(uc_engine* uc, uint32_t port, int size, void* self);
  static void write_port(uc_engine* uc, uint32_t port, int size, uint32_t value, void* self);
  void clobber_for_bios();
  static bool on_invalid_instruction(uc_engine* uc, void* self);
  bool run_gate();

  // Checked calls.
  static void on_instruction(uc_engine* uc, uint64_t address, uint32_t size, void* self);
  static void on_memory(uc_engine* uc, uc_mem_type type, uint64_t address, int size, int64_t value, void* self);
  static void on_interrupt(uc_engine* uc, uint32_t number, void* self);
  void check_segments(bool write, uint32_t address, int size);
  void check_written(uint32_t linear, int size);
  void note_writable_blocks();
  void serve_interrupt(uint8_t number);
  void enter(const CpuState& regs);
  std::string kept_registers_fault(const CpuState& entered) const;
  // Where the processor stands: for interrupts and invalid instructions, CS:IP; inside
  // an instruction (its memory accesses), the address the code hook last saw, as
  // Unicorn keeps IP up to date only between instructions.
  std::string where() const;
  std::string instruction_where() const;

  pc::EmulatedPc& pc_;
  uc_engine* uc_ = nullptr;
  std::string fault_;
  GateHandler gates_;
  bool gate_ran_ = false;

  bool checked_ = false;
  EntryRegisters entry_;
  uint64_t instruction_limit_ = 0;
  uint64_t instructions_ = 0;
  uint32_t instruction_at_ = 0;  // linear
  uint32_t eax_ = 0, edx_ = 0;
  uint16_t profile_segment_ = 0;
  std::vector<uint64_t>* profile_ = nullptr;
  // The call's return point (linear) and code segment, and the blocks the driver has
  // from int 21h.
  uint32_t return_point_ = 0;
  uint16_t driver_segment_ = 0;
  std::vector<uint16_t> driver_blocks_;
  // The memory a call may write, as the arena stood at its start or its last DOS call:
  // first and one past the last linear address.
  std::vector<std::pair<uint32_t, uint32_t>> writable_;
};

}  // namespace planar16::unicorn
