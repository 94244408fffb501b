#pragma once
// The driver embedded in an emulator whose processor is Unicorn's x86 in 16-bit real
// mode. Unicorn maps the very bytes of the emulated PC's 1 MB, so the host program, DOS
// and the driver all see one memory; the PC's DOS arena, video BIOS and adapter stand
// in for an emulator's own devices.
//
// The host program runs as a .COM program in a 64 KB DOS block. The shared machine
// serves its int 21h memory calls (48h 49h 4Ah) and 09h from the same arena; the rest
// are served here (3Dh 3Fh 3Eh for the one file PLANAR16.DRV, which holds the driver's
// image, 4Ch, and int 20h). The machine runs the image's gates through the driver (it
// writes back what the driver leaves: result, CS:IP and SP of the far return), and the
// program resumes at the new CS:IP. Unicorn 2.0 ends the emulation run once a gate has
// run, so the run loop starts it again there; newer versions carry on by themselves,
// which the loop allows for too.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "planar16/driver.hpp"
#include "planar16/host/call_capture.hpp"
#include "planar16/pc/emulated_pc.hpp"
#include "planar16/unicorn/machine.hpp"

namespace planar16::unicorn {

class UnicornPc {
 public:
  static constexpr uint16_t kProgramParagraphs = 0x1000;
  static constexpr uint16_t kProgramOffset = 0x0100;
  static constexpr std::string_view kImageFileName = "PLANAR16.DRV";

  UnicornPc();
  ~UnicornPc();
  UnicornPc(const UnicornPc&) = delete;
  UnicornPc& operator=(const UnicornPc&) = delete;

  pc::EmulatedPc& pc() { return pc_; }
  Driver& driver() { return driver_; }

  // Writes every call that reaches the driver to `capture` (not owned; nullptr stops).
  void set_capture(host::CallCapture* capture) { capture_ = capture; }
  // Called after each gate with the registers it left, before the program resumes.
  void set_gate_observer(std::function<void(uint16_t gate, CpuState&)> observer) {
    observer_ = std::move(observer);
  }

  // Loads `program` at 100h of a block of its own and runs it until it exits; returns
  // its exit code. Throws UnicornError.
  uint8_t run_program(std::span<const uint8_t> program);

  uint16_t program_segment() const { return program_segment_; }
  uint32_t gates_run() const { return gates_run_; }

 private:
  static void on_interrupt(uc_engine* uc, uint32_t number, void* self);

  void run_gate(CpuState& cpu, uint16_t gate);
  void serve_dos();
  void open_file(CpuState& cpu);
  void read_file(CpuState& cpu);
  void exit_program(uint8_t code);

  pc::EmulatedPc pc_;
  Driver driver_;
  Machine machine_;
  host::CallCapture* capture_ = nullptr;
  std::function<void(uint16_t, CpuState&)> observer_;

  uint16_t program_segment_ = 0;
  uint32_t gates_run_ = 0;
  bool running_ = false;
  uint8_t exit_code_ = 0;
  bool file_open_ = false;
  size_t file_position_ = 0;
};

}  // namespace planar16::unicorn
