#pragma once
// Unicorn's x86 in 16-bit real mode over an emulated PC: the processor runs the code
// held in the PC's memory (Unicorn maps the very bytes of its 1 MB, and their first
// 64 KB again from 100000h, so that addresses wrap at 1 MB as on a PC with the A20
// line off), and what a PC gives a program comes from the emulated PC: its DOS arena
// serves int 21h, its video BIOS int 10h and, when asked for, its adapter the IN and
// OUT instructions and the 128 KB of windows at A0000h.
//
// Hooks run inside Unicorn's frames, where nothing may be thrown: a hook that fails
// keeps its reason with `fail`, which stops the run, and the caller of `run` throws it.
#include <unicorn/unicorn.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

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

class Machine {
 public:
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

  pc::EmulatedPc& pc_;
  uc_engine* uc_ = nullptr;
  std::string fault_;
};

}  // namespace planar16::unicorn
