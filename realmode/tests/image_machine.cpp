/*
 * Plays the host to a real-mode driver image on an emulated PC and checks that each call keeps its
 * contract. The constructor gives host and image a DOS block each and installs the hooks;
 * handshake and call then both go through far_call, which loads the registers, runs to the return
 * point and compares what comes back. During the run the memory hook tests accesses against the
 * segments and the blocks the driver may write, a list that the DOS interrupt handler keeps
 * current. What it notes becomes the call's error when the registers show none.
 */
#include "image_machine.hpp"

#include <array>
#include <cstdio>
#include <stdexcept>

namespace planar16::image_test {
namespace {

using unicorn::hex2;
using unicorn::hex4;

constexpr uint32_t kWindowsStart = unicorn::Machine::kWindowsStart;
constexpr uint32_t kWindowsBytes = unicorn::Machine::kWindowsBytes;
constexpr uint32_t kCarryFlag = 0x0001;
constexpr uint32_t kDirectionFlag = 0x0400;
constexpr uint64_t kMostInstructions = 2'000'000'000;
constexpr uint16_t kHostParagraphs = 0x1000;
// Filler for the half of ESP that 16-bit code does not need, so that a change to it shows on
// return.
constexpr uint16_t kEspHighHalf = 0xDEAD;
constexpr uint16_t kHostFs = 0x1234, kHostGs = 0x5678;

// What the host keeps in the registers the driver must give back as they were.
struct Kept {
  int id;
  uint32_t value;
};
// The values differ from one another in both halves, so a swapped pair or a lost upper half is
// noticed.
constexpr std::array<Kept, 5> kKept = {{{UC_X86_REG_EBX, 0x1111B0B0},
                                        {UC_X86_REG_ECX, 0x2222C0C0},
                                        {UC_X86_REG_ESI, 0x3333D0D0},
                                        {UC_X86_REG_EDI, 0x4444E0E0},
                                        {UC_X86_REG_EBP, 0x5555F0F0}}};

// A linear address, in five hex digits.
std::string hex5(uint64_t address) {
  char text[24];
  std::snprintf(text, sizeof text, "%05llX", static_cast<unsigned long long>(address));
  return text;
}

}  // namespace

// With the stack from 0x0400 to 0x0C00 and the first changed byte at 0x0A00, this gives 0x200
// bytes used of 0x800. The bottom's offset, 0x400, is also the size of the static data below it.
DataUse data_use(const pc::Memory& memory, uint16_t code_segment) {
  constexpr uint16_t kFactsOffset = 0x110;
  constexpr uint8_t kStackPaint = 0xA5;
  const uint16_t code_paragraphs = memory.read16({code_segment, kFactsOffset});
  const auto data_segment = static_cast<uint16_t>(code_segment + code_paragraphs);
  auto at = [&](uint16_t offset) { return memory.read16({data_segment, offset}); };
  const uint16_t stack_bottom = at(0), stack_top = at(2);
  uint16_t lowest = stack_bottom;
  while (lowest < stack_top && memory.read8({data_segment, lowest}) == kStackPaint) ++lowest;
  return {static_cast<uint16_t>(stack_top - lowest), static_cast<uint16_t>(stack_top - stack_bottom), stack_bottom,
          uint32_t{code_paragraphs} * 16, memory.read16({code_segment, kFactsOffset + 2})};
}

ImageMachine::ImageMachine(const std::vector<uint8_t>& image, uint16_t block_paragraphs) {
  pc::DosArena& dos = pc_.dos();
  const DosAllocation host = dos.allocate_memory(kHostParagraphs);
  if (!host.ok()) throw std::runtime_error("no room for the host");
  host_segment_ = host.segment;
  dos.set_current_owner(host_segment_);
  pc_.memory().write8({host_segment_, 0}, 0xF4);  // the return point: HLT, never reached
  // A paragraph is 16 bytes, so 0x200 paragraphs hold a file of up to 8192 bytes.
  if (image.size() > uint32_t{block_paragraphs} * 16) throw std::runtime_error("the block is smaller than the file");
  const DosAllocation block = dos.allocate_memory(block_paragraphs);
  if (!block.ok()) throw std::runtime_error("no room for the image");
  code_segment_ = block.segment;
  block_paragraphs_ = block_paragraphs;
  pc_.memory().copy_in({code_segment_, 0}, image);
  // The host fixes up the description pointer's segment.
  pc_.memory().write16({code_segment_, 5}, code_segment_);

  // The hooks get this object's address as their user data, so it must stay where it was
  // constructed while the engine can run. A range that begins at 1 and ends at 0 means every
  // address to Unicorn.
  uc_engine* uc = machine_.engine();
  uc_hook h;
  // The read-after hook: a plain read hook breaks RETF in 16-bit mode on Unicorn 2.0.
  unicorn::check(uc_hook_add(uc, &h, UC_HOOK_MEM_READ_AFTER | UC_HOOK_MEM_WRITE, reinterpret_cast<void*>(&on_access),
                             this, 1, 0),
                 "hook memory");
  unicorn::check(uc_hook_add(uc, &h, UC_HOOK_CODE, reinterpret_cast<void*>(&on_instruction), this, 1, 0), "hook code");
  unicorn::check(uc_hook_add(uc, &h, UC_HOOK_INTR, reinterpret_cast<void*>(&on_interrupt), this, 1, 0), "hook int");
}

FarAddress ImageMachine::place(std::span<const uint8_t> bytes) {
  const FarAddress at{host_segment_, record_top_};
  pc_.memory().copy_in(at, bytes);
  // Rounds the size up to a whole word, so 5 bytes advance the top by 6 and 4 bytes by 4, and an
  // even top stays even.
  record_top_ = static_cast<uint16_t>(record_top_ + ((bytes.size() + 1) & ~size_t{1}));
  return at;
}

ImageCall ImageMachine::handshake(uint16_t host_request, std::array<uint16_t, 5>& block) {
  const FarAddress at{host_segment_, 2};
  // Words the driver leaves alone read back as 0xFFFF; only the fourth carries a request in.
  const std::array<uint16_t, 5> before{0xFFFF, 0xFFFF, 0xFFFF, host_request, 0xFFFF};
  for (size_t i = 0; i < 5; ++i) pc_.memory().write16(at.plus(static_cast<uint16_t>(2 * i)), before[i]);
  // The segment is pushed first and so lies above the offset, which is how a far pointer is laid
  // out in memory.
  const std::array<uint16_t, 2> words{at.segment, at.offset};
  ImageCall r = far_call({code_segment_, 0}, words);
  for (size_t i = 0; i < 5; ++i) block[i] = pc_.memory().read16(at.plus(static_cast<uint16_t>(2 * i)));
  return r;
}

ImageCall ImageMachine::call(int slot, std::span<const uint16_t> words) {
  // The image holds a table of word-sized entry offsets within its code segment: slot 3 is read
  // from 0x79.
  const uint16_t entry = pc_.memory().read16({code_segment_, static_cast<uint16_t>(0x73 + 2 * slot)});
  return far_call({code_segment_, entry}, words);
}

ImageCall ImageMachine::far_call(FarAddress target, std::span<const uint16_t> words) {
  pc::Memory& m = pc_.memory();
  uint16_t sp = kStackTop;
  for (uint16_t w : words) {
    sp = static_cast<uint16_t>(sp - 2);
    m.write16({host_segment_, sp}, w);
  }
  // SP as it stands before the return address goes on. A driver that returns with RETF 4 ends 4
  // above this, which is the bytes_removed reported below; a plain RETF gives 0.
  const uint16_t pushed_sp = sp;
  sp = static_cast<uint16_t>(sp - 4);
  m.write16({host_segment_, sp}, 0);  // return IP
  m.write16({host_segment_, static_cast<uint16_t>(sp + 2)}, host_segment_);

  for (int id : {UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS}) set_reg(id, host_segment_);
  set_reg(UC_X86_REG_FS, kHostFs);
  set_reg(UC_X86_REG_GS, kHostGs);
  for (const Kept& k : kKept) set_reg(k.id, k.value);
  set_reg(UC_X86_REG_ESP, uint32_t{kEspHighHalf} << 16 | sp);
  set_reg(UC_X86_REG_EAX, entry_eax_);
  set_reg(UC_X86_REG_EDX, entry_edx_);
  // The direction flag goes in set, so the driver must clear it before any forward string
  // instruction and set it again before returning. Bit 1 always reads as one in EFLAGS.
  set_reg(UC_X86_REG_EFLAGS, 0x0002 | kDirectionFlag);
  set_reg(UC_X86_REG_CS, target.segment);
  set_reg(UC_X86_REG_IP, target.offset);

  ImageCall r;
  in_driver_ = true;
  instructions_ = 0;
  const size_t violations_before = violations_.size();
  std::string stopped;
  try {
    // The run ends on reaching the return address pushed above, or at the instruction limit.
    machine_.run(FarAddress{host_segment_, 0}.linear(), kMostInstructions);
  } catch (const unicorn::UnicornError& e) {
    stopped = e.what();
  }
  in_driver_ = false;
  // The registers are read even after a failed run, so the error can show AX, where the image's
  // stop() leaves its reason, such as DEA4.
  r.cpu = machine_.read_registers();
  r.eax = reg(UC_X86_REG_EAX);
  r.edx = reg(UC_X86_REG_EDX);
  r.bytes_removed = static_cast<uint16_t>(r.cpu.sp - pushed_sp);
  r.instructions = instructions_;
  if (!stopped.empty()) {
    r.error = stopped + " (AX " + hex4(r.cpu.ax) + ")";
  } else if (r.cpu.cs != host_segment_ || r.cpu.ip != 0) {
    r.error = "did not return to the host: " + hex4(r.cpu.cs) + ":" + hex4(r.cpu.ip);
  } else if (reg(UC_X86_REG_ESP) >> 16 != kEspHighHalf) {
    r.error = "the upper half of ESP changed";
  } else if ((r.eax ^ entry_eax_) >> 16 != 0 || (r.edx ^ entry_edx_) >> 16 != 0) {
    r.error = "the upper half of EAX or EDX changed";
  } else if ((reg(UC_X86_REG_EFLAGS) & kDirectionFlag) == 0) {
    r.error = "the direction flag changed";
  } else if (r.cpu.ds != host_segment_ || r.cpu.es != host_segment_ || r.cpu.ss != host_segment_ ||
             reg(UC_X86_REG_FS) != kHostFs || reg(UC_X86_REG_GS) != kHostGs) {
    r.error = "a segment register changed";
  } else {
    for (const Kept& k : kKept) {
      if (reg(k.id) != k.value) r.error = "register " + std::to_string(k.id) + " changed";
    }
  }
  // Comparing with the count at the start keeps an earlier call's violations from failing this
  // one.
  if (r.error.empty() && violations_.size() != violations_before) r.error = violations_[violations_before];
  r.returned = r.error.empty();
  return r;
}

void ImageMachine::on_instruction(uc_engine*, uint64_t, uint32_t, void* self) {
  ++static_cast<ImageMachine*>(self)->instructions_;
}

void ImageMachine::on_access(uc_engine*, uc_mem_type type, uint64_t address, int size, int64_t, void* self) {
  auto& m = *static_cast<ImageMachine*>(self);
  m.machine_.guarded([&] { m.check_access(type == UC_MEM_WRITE, address, size); });
}

// Reads and writes must both fit wholly within 64 KB of some segment register; writes must also
// land in memory the driver may change.
void ImageMachine::check_access(bool write, uint64_t address, int size) {
  if (!in_driver_) return;
  const uint64_t last = address + static_cast<uint64_t>(size) - 1;
  bool in_a_segment = false;
  // The hook gives only a linear address, so any of the six segments may account for it. With DS
  // at 0x2000 the last byte is 0x2FFFF, and a word starting there needs another segment to cover
  // it.
  for (int id : {UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS, UC_X86_REG_FS, UC_X86_REG_GS}) {
    const uint64_t base = uint64_t{reg(id)} << 4;
    in_a_segment |= address >= base && last <= base + 0xFFFF;
  }
  if (!in_a_segment) note((write ? "write at " : "read at ") + hex5(address) + " outside every segment's 64 KB");
  if (!write) return;
  const uint64_t at = unicorn::Machine::wrapped(address), end = at + static_cast<uint64_t>(size) - 1;
  auto inside = [&](uint16_t segment, uint32_t paragraphs) {
    const uint64_t base = uint64_t{segment} << 4;
    return at >= base && end < base + uint64_t{paragraphs} * 16;
  };
  // Uses the image block's present size, so once the image has shrunk it, a write past the new end
  // is noted.
  bool allowed = inside(code_segment_, block_paragraphs_) || inside(host_segment_, kHostParagraphs) ||
                 (at >= kWindowsStart && end < kWindowsStart + kWindowsBytes);
  for (auto [segment, paragraphs] : driver_blocks_) allowed |= inside(segment, paragraphs);
  if (!allowed) note("write at " + hex5(address) + " outside the image's block, its DOS blocks and the host's");
}

void ImageMachine::note(std::string what) {
  if (violations_.size() < 100) violations_.push_back(std::move(what));
}

void ImageMachine::on_interrupt(uc_engine*, uint32_t number, void* self) {
  auto& m = *static_cast<ImageMachine*>(self);
  m.machine_.guarded([&] {
    CpuState cpu = m.machine_.read_registers();
    if (number == unicorn::kIntDos) {
      m.serve_dos();
    } else if (number != unicorn::kIntVideo || !m.machine_.serve_video_bios(cpu)) {
      m.machine_.fail("interrupt " + hex2(static_cast<uint8_t>(number)) + "h, AX " + hex4(cpu.ax) + ", is not served");
    }
  });
}

// The PC's DOS, noting the blocks the image holds and the size of its own.
void ImageMachine::serve_dos() {
  CpuState cpu = machine_.read_registers();
  // Serving the call overwrites registers, so the function number, size and segment asked for are
  // taken from this copy, and only a new block's segment from the result.
  const CpuState before = cpu;
  if (!machine_.serve_dos(cpu)) {
    machine_.fail("DOS function " + hex2(static_cast<uint8_t>(before.ax >> 8)) + "h is not served");
    return;
  }
  // DOS reports failure in the carry flag; a failed call moves no memory, so the records stay as
  // they are.
  if ((reg(UC_X86_REG_EFLAGS) & kCarryFlag) != 0) return;
  switch (static_cast<DosFunction>(before.ax >> 8)) {
    case DosFunction::allocate_memory: driver_blocks_.emplace_back(cpu.ax, before.bx); break;
    case DosFunction::free_memory: std::erase_if(driver_blocks_, [&](auto b) { return b.first == before.es; }); break;
    case DosFunction::resize_memory:
      if (before.es == code_segment_) block_paragraphs_ = before.bx;
      break;
    default: break;
  }
}

}  // namespace planar16::image_test
