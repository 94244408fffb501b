/*
 * Runs a 16-bit .COM program on the emulated processor and answers what it asks for. run_program
 * lays out the program's block and registers, then restarts the processor until exit_program
 * clears running_. Meanwhile the machine calls back in two places: an image gate goes to run_gate
 * and on to the driver, and an interrupt goes to on_interrupt, which serves DOS or ends the
 * program. DOS results travel back in the registers, with carry marking a failed call.
 */
#include "unicorn_pc.hpp"

#include <algorithm>

#include "planar16/entry/image.hpp"

namespace planar16::unicorn {
namespace {

constexpr uint64_t kInstructionsPerRun = 10'000'000;  // between two gates or DOS calls
constexpr uint32_t kMostRuns = 1'000'000;
constexpr uint16_t kStackTop = 0xFFFE;
constexpr uint16_t kFileHandle = 5;

// The DOS functions served here rather than by the machine (AH), and their errors.
enum DosFunction : uint8_t {
  kOpenFile = 0x3D,
  kCloseFile = 0x3E,
  kReadFile = 0x3F,
  kExit = 0x4C,
};
constexpr uint16_t kInvalidFunction = 1;
constexpr uint16_t kFileNotFound = 2;
constexpr uint16_t kInvalidHandle = 6;

}  // namespace

// The host program and the native driver's image are plain memory: the driver reaches
// the adapter through its platform, not through the processor's windows.
UnicornPc::UnicornPc() : driver_(pc_.platform()), machine_(pc_, false) {
  machine_.set_gates([this](CpuState& cpu, uint16_t gate) { run_gate(cpu, gate); });
  uc_hook hook = 0;
  // The gate callback and this hook both hold the object's address, so it must stay where it was
  // built. The range 1 to 0, its start past its end, is how Unicorn is told to hook all addresses.
  check(uc_hook_add(machine_.engine(), &hook, UC_HOOK_INTR, reinterpret_cast<void*>(&on_interrupt), this, 1, 0),
        "uc_hook_add interrupt");
}

UnicornPc::~UnicornPc() = default;

uint8_t UnicornPc::run_program(std::span<const uint8_t> program) {
  pc::DosArena& dos = pc_.dos();
  // 65536 − 256 − 2 leaves 65278 bytes, so the program cannot cover the word at FFFEh where the
  // stack starts.
  if (program.size() > 0x10000u - kProgramOffset - 2) throw UnicornError("the program does not fit in 64 KB");
  const DosAllocation block = dos.allocate_memory(kProgramParagraphs);
  if (!block.ok()) throw UnicornError("no DOS block for the program");
  program_segment_ = block.segment;
  dos.set_current_owner(program_segment_);
  pc::Memory& m = pc_.memory();
  m.write8({program_segment_, 0}, 0xCD);  // int 20h at PSP:0, where a .COM's final ret goes
  m.write8({program_segment_, 1}, kIntExit);
  m.copy_in({program_segment_, kProgramOffset}, program);
  // SP starts on this zero, so a near ret with nothing else pushed pops IP = 0 and reaches the int
  // 20h.
  m.write16({program_segment_, kStackTop}, 0);

  CpuState cpu;
  cpu.cs = cpu.ds = cpu.es = cpu.ss = program_segment_;
  cpu.ip = kProgramOffset;
  cpu.sp = kStackTop;
  machine_.write_registers(cpu);
  running_ = true;
  for (uint32_t runs = 0; running_; ++runs) {
    if (runs == kMostRuns) throw UnicornError("the program makes no end");
    machine_.run(std::nullopt, kInstructionsPerRun);
    if (!running_) break;
    // A run that ends after a gate is simply started again; one that ends without a gate or an
    // exit counts as a hang.
    if (!machine_.gate_ran()) {
      const CpuState stop = machine_.read_registers();
      throw UnicornError("the processor stopped at " + hex4(stop.cs) + ":" + hex4(stop.ip) + ": it ran too long");
    }
  }
  return exit_code_;
}

void UnicornPc::on_interrupt(uc_engine*, uint32_t number, void* self) {
  auto& pc = *static_cast<UnicornPc*>(self);
  pc.machine_.guarded([&] {
    if (number == kIntDos) {
      pc.serve_dos();
    } else if (number == kIntExit) {
      pc.exit_program(0);
    } else {
      pc.machine_.fail("interrupt " + hex2(static_cast<uint8_t>(number)) + "h is not served");
    }
  });
}

void UnicornPc::run_gate(CpuState& cpu, uint16_t gate) {
  if (capture_) {
    capture_->execute_gate(driver_, cpu, gate);
  } else {
    driver_.execute_gate(cpu, gate);
  }
  // The observer gets the same registers after the driver is done, so a change it makes, to SP for
  // example, is what the program resumes with.
  if (observer_) observer_(gate, cpu);
  ++gates_run_;
}

void UnicornPc::serve_dos() {
  CpuState cpu = machine_.read_registers();
  if (machine_.serve_dos(cpu)) return;
  switch (cpu.ax >> 8) {
    case kOpenFile: open_file(cpu); return;
    case kReadFile: read_file(cpu); return;
    case kCloseFile: {
      const bool bad = !file_open_ || cpu.bx != kFileHandle;
      if (bad) cpu.ax = kInvalidHandle;
      file_open_ = false;
      machine_.write_registers(cpu);
      machine_.set_carry(bad);
      return;
    }
    case kExit: exit_program(static_cast<uint8_t>(cpu.ax)); return;
    default:
      cpu.ax = kInvalidFunction;
      machine_.write_registers(cpu);
      machine_.set_carry(true);
      return;
  }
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
  machine_.write_registers(cpu);
  machine_.set_carry(!found);
}

void UnicornPc::read_file(CpuState& cpu) {
  if (!file_open_ || cpu.bx != kFileHandle) {
    cpu.ax = kInvalidHandle;
    machine_.write_registers(cpu);
    machine_.set_carry(true);
    return;
  }
  const std::vector<uint8_t>& image = driver_image().bytes;
  // file_position_ stays within the image, so the difference cannot wrap. With 100 bytes left and
  // CX = 512, AX returns 100; the next read returns 0 with carry clear, which is how DOS reports
  // the end of a file.
  const size_t count = std::min<size_t>(cpu.cx, image.size() - file_position_);
  for (size_t i = 0; i < count; ++i) {
    pc_.memory().write8({cpu.ds, static_cast<uint16_t>(cpu.dx + i)}, image[file_position_ + i]);
  }
  file_position_ += count;
  cpu.ax = static_cast<uint16_t>(count);
  machine_.write_registers(cpu);
  machine_.set_carry(false);
}

void UnicornPc::exit_program(uint8_t code) {
  exit_code_ = code;
  running_ = false;
  machine_.stop();
}

}  // namespace planar16::unicorn
