#include "image_machine.hpp"

#include <array>
#include <cstdio>
#include <stdexcept>

namespace planar16::image_test {
namespace {

constexpr uint32_t kWindowsStart = 0xA0000;
constexpr uint32_t kWindowsBytes = 0x20000;
constexpr uint32_t kCarryFlag = 0x0001;
constexpr uint32_t kDirectionFlag = 0x0400;
constexpr uint64_t kMostInstructions = 2'000'000'000;
constexpr uint16_t kHostParagraphs = 0x1000;
constexpr uint16_t kEspHighHalf = 0xDEAD;
constexpr uint16_t kHostFs = 0x1234, kHostGs = 0x5678;

// What the host keeps in the registers the driver must give back as they were.
struct Kept {
  int id;
  uint32_t value;
};
constexpr std::array<Kept, 5> kKept = {{{UC_X86_REG_EBX, 0x1111B0B0},
                                        {UC_X86_REG_ECX, 0x2222C0C0},
                                        {UC_X86_REG_ESI, 0x3333D0D0},
                                        {UC_X86_REG_EDI, 0x4444E0E0},
                                        {UC_X86_REG_EBP, 0x5555F0F0}}};

std::string hex(uint64_t v, int digits) {
  char text[24];
  std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(v));
  return text;
}

void check(uc_err status, const char* what) {
  if (status != UC_ERR_OK) throw std::runtime_error(std::string(what) + ": " + uc_strerror(status));
}

}  // namespace

DataUse data_use(const pc::Memory& memory, uint16_t code_segment) {
  constexpr uint16_t kFactsOffset = 0x110;
  constexpr uint8_t kStackPaint = 0xA5;
  const auto data_segment = static_cast<uint16_t>(code_segment + memory.read16({code_segment, kFactsOffset}));
  auto at = [&](uint16_t offset) { return memory.read16({data_segment, offset}); };
  const uint16_t stack_bottom = at(0), stack_top = at(2), heap_start = at(4), heap_end = at(6);
  uint16_t lowest = stack_bottom;
  while (lowest < stack_top && memory.read8({data_segment, lowest}) == kStackPaint) ++lowest;
  return {static_cast<uint16_t>(stack_top - lowest), static_cast<uint16_t>(stack_top - stack_bottom), at(8),
          static_cast<uint16_t>(heap_end - heap_start)};
}

ImageMachine::ImageMachine(const std::vector<uint8_t>& image, uint16_t block_paragraphs) {
  pc::DosArena& dos = pc_.dos();
  const DosAllocation host = dos.allocate_memory(kHostParagraphs);
  if (!host.ok()) throw std::runtime_error("no room for the host");
  host_segment_ = host.segment;
  dos.set_current_owner(host_segment_);
  pc_.memory().write8({host_segment_, 0}, 0xF4);  // the return point: HLT, never reached
  if (image.size() > uint32_t{block_paragraphs} * 16) throw std::runtime_error("the block is smaller than the file");
  const DosAllocation block = dos.allocate_memory(block_paragraphs);
  if (!block.ok()) throw std::runtime_error("no room for the image");
  code_segment_ = block.segment;
  block_paragraphs_ = block_paragraphs;
  pc_.memory().copy_in({code_segment_, 0}, image);
  // The host fixes up the description pointer's segment.
  pc_.memory().write16({code_segment_, 5}, code_segment_);

  check(uc_open(UC_ARCH_X86, UC_MODE_16, &uc_), "uc_open");
  uint8_t* m = pc_.memory().data();
  check(uc_mem_map_ptr(uc_, 0, kWindowsStart, UC_PROT_ALL, m), "uc_mem_map_ptr");
  check(uc_mem_map_ptr(uc_, kWindowsStart + kWindowsBytes, pc::Memory::kSize - kWindowsStart - kWindowsBytes,
                       UC_PROT_ALL, m + kWindowsStart + kWindowsBytes),
        "uc_mem_map_ptr");
  check(uc_mmio_map(uc_, kWindowsStart, kWindowsBytes, &on_window_read, this, &on_window_write, this), "uc_mmio_map");
  uc_hook h;
  // The read-after hook: a plain read hook breaks RETF in 16-bit mode on Unicorn 2.0.
  check(uc_hook_add(uc_, &h, UC_HOOK_MEM_READ_AFTER | UC_HOOK_MEM_WRITE, reinterpret_cast<void*>(&on_access), this,
                    1, 0),
        "hook memory");
  check(uc_hook_add(uc_, &h, UC_HOOK_CODE, reinterpret_cast<void*>(&on_instruction), this, 1, 0), "hook code");
  check(uc_hook_add(uc_, &h, UC_HOOK_INTR, reinterpret_cast<void*>(&on_interrupt), this, 1, 0), "hook int");
  check(uc_hook_add(uc_, &h, UC_HOOK_INSN, reinterpret_cast<void*>(&on_in), this, 1, 0, UC_X86_INS_IN), "hook in");
  check(uc_hook_add(uc_, &h, UC_HOOK_INSN, reinterpret_cast<void*>(&on_out), this, 1, 0, UC_X86_INS_OUT),
        "hook out");
}

ImageMachine::~ImageMachine() { uc_close(uc_); }

FarAddress ImageMachine::place(std::span<const uint8_t> bytes) {
  const FarAddress at{host_segment_, record_top_};
  pc_.memory().copy_in(at, bytes);
  record_top_ = static_cast<uint16_t>(record_top_ + ((bytes.size() + 1) & ~size_t{1}));
  return at;
}

ImageCall ImageMachine::handshake(uint16_t host_request, std::array<uint16_t, 5>& block) {
  const FarAddress at{host_segment_, 2};
  const std::array<uint16_t, 5> before{0xFFFF, 0xFFFF, 0xFFFF, host_request, 0xFFFF};
  for (size_t i = 0; i < 5; ++i) pc_.memory().write16(at.plus(static_cast<uint16_t>(2 * i)), before[i]);
  const std::array<uint16_t, 2> words{at.segment, at.offset};
  ImageCall r = far_call({code_segment_, 0}, words);
  for (size_t i = 0; i < 5; ++i) block[i] = pc_.memory().read16(at.plus(static_cast<uint16_t>(2 * i)));
  return r;
}

ImageCall ImageMachine::call(int slot, std::span<const uint16_t> words) {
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
  const uint16_t pushed_sp = sp;
  sp = static_cast<uint16_t>(sp - 4);
  m.write16({host_segment_, sp}, 0);  // return IP
  m.write16({host_segment_, static_cast<uint16_t>(sp + 2)}, host_segment_);

  for (int id : {UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS}) set_reg(id, host_segment_);
  set_reg(UC_X86_REG_FS, kHostFs);
  set_reg(UC_X86_REG_GS, kHostGs);
  for (const Kept& k : kKept) set_reg(k.id, k.value);
  set_reg(UC_X86_REG_ESP, uint32_t{kEspHighHalf} << 16 | sp);
  set_reg(UC_X86_REG_EFLAGS, 0x0002 | kDirectionFlag);
  set_reg(UC_X86_REG_CS, target.segment);
  set_reg(UC_X86_REG_IP, target.offset);

  ImageCall r;
  in_driver_ = true;
  instructions_ = 0;
  const size_t violations_before = violations_.size();
  const uc_err status = uc_emu_start(uc_, target.linear(), FarAddress{host_segment_, 0}.linear(), 0, kMostInstructions);
  in_driver_ = false;
  for (auto [field, id] : std::initializer_list<std::pair<uint16_t CpuState::*, int>>{
           {&CpuState::ax, UC_X86_REG_AX}, {&CpuState::bx, UC_X86_REG_BX}, {&CpuState::cx, UC_X86_REG_CX},
           {&CpuState::dx, UC_X86_REG_DX}, {&CpuState::si, UC_X86_REG_SI}, {&CpuState::di, UC_X86_REG_DI},
           {&CpuState::bp, UC_X86_REG_BP}, {&CpuState::sp, UC_X86_REG_SP}, {&CpuState::cs, UC_X86_REG_CS},
           {&CpuState::ip, UC_X86_REG_IP}, {&CpuState::ds, UC_X86_REG_DS}, {&CpuState::es, UC_X86_REG_ES},
           {&CpuState::ss, UC_X86_REG_SS}}) {
    r.cpu.*field = static_cast<uint16_t>(reg(id));
  }
  r.bytes_removed = static_cast<uint16_t>(r.cpu.sp - pushed_sp);
  r.instructions = instructions_;
  if (status != UC_ERR_OK) {
    r.error = std::string("stopped at ") + hex(r.cpu.cs, 4) + ":" + hex(r.cpu.ip, 4) + " (AX " + hex(r.cpu.ax, 4) +
              "): " + uc_strerror(status);
  } else if (r.cpu.cs != host_segment_ || r.cpu.ip != 0) {
    r.error = "did not return to the host: " + hex(r.cpu.cs, 4) + ":" + hex(r.cpu.ip, 4);
  } else if (reg(UC_X86_REG_ESP) >> 16 != kEspHighHalf) {
    r.error = "the upper half of ESP changed";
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
  if (r.error.empty() && violations_.size() != violations_before) r.error = violations_[violations_before];
  r.returned = r.error.empty();
  return r;
}

void ImageMachine::on_instruction(uc_engine*, uint64_t, uint32_t, void* self) {
  ++static_cast<ImageMachine*>(self)->instructions_;
}

void ImageMachine::on_access(uc_engine*, uc_mem_type type, uint64_t address, int size, int64_t, void* self) {
  static_cast<ImageMachine*>(self)->check_access(type == UC_MEM_WRITE, address, size);
}

void ImageMachine::check_access(bool write, uint64_t address, int size) {
  if (!in_driver_) return;
  const uint64_t last = address + static_cast<uint64_t>(size) - 1;
  bool in_a_segment = false;
  for (int id : {UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS, UC_X86_REG_FS, UC_X86_REG_GS}) {
    const uint64_t base = uint64_t{reg(id)} << 4;
    in_a_segment |= address >= base && last <= base + 0xFFFF;
  }
  if (!in_a_segment) note((write ? "write at " : "read at ") + hex(address, 5) + " outside every segment's 64 KB");
  if (!write) return;
  auto inside = [&](uint16_t segment, uint32_t paragraphs) {
    const uint64_t base = uint64_t{segment} << 4;
    return address >= base && last < base + uint64_t{paragraphs} * 16;
  };
  bool allowed = inside(code_segment_, block_paragraphs_) || inside(host_segment_, kHostParagraphs) ||
                 (address >= kWindowsStart && last < kWindowsStart + kWindowsBytes);
  for (auto [segment, paragraphs] : driver_blocks_) allowed |= inside(segment, paragraphs);
  if (!allowed) note("write at " + hex(address, 5) + " outside the image's block, its DOS blocks and the host's");
}

void ImageMachine::note(std::string what) {
  if (violations_.size() < 100) violations_.push_back(std::move(what));
}

uint64_t ImageMachine::on_window_read(uc_engine*, uint64_t offset, unsigned, void* self) {
  auto& m = *static_cast<ImageMachine*>(self);
  return m.pc_.adapter().read_memory(offset < 0x10000 ? 0xA000 : 0xB000, static_cast<uint16_t>(offset));
}

void ImageMachine::on_window_write(uc_engine*, uint64_t offset, unsigned size, uint64_t value, void* self) {
  auto& m = *static_cast<ImageMachine*>(self);
  for (unsigned i = 0; i < size; ++i) {
    const uint64_t at = offset + i;
    m.pc_.adapter().write_memory(at < 0x10000 ? 0xA000 : 0xB000, static_cast<uint16_t>(at),
                                 static_cast<uint8_t>(value >> (8 * i)));
  }
  if (size != 1) m.note("a window write of " + std::to_string(size) + " bytes");
}

uint32_t ImageMachine::on_in(uc_engine*, uint32_t port, int, void* self) {
  return static_cast<ImageMachine*>(self)->pc_.adapter().read_port(static_cast<uint16_t>(port));
}

void ImageMachine::on_out(uc_engine*, uint32_t port, int, uint32_t value, void* self) {
  static_cast<ImageMachine*>(self)->pc_.adapter().write_port(static_cast<uint16_t>(port), static_cast<uint8_t>(value));
}

void ImageMachine::on_interrupt(uc_engine* uc, uint32_t number, void* self) {
  auto& m = *static_cast<ImageMachine*>(self);
  if (number == 0x21) {
    m.serve_dos();
  } else if (number == 0x10) {
    m.serve_video_bios();
  } else {
    m.note("interrupt " + hex(number, 2) + "h (AX " + hex(m.reg(UC_X86_REG_AX), 4) + ")");
    uc_emu_stop(uc);
  }
}

void ImageMachine::serve_dos() {
  pc::DosArena& dos = pc_.dos();
  const auto ax = static_cast<uint16_t>(reg(UC_X86_REG_AX));
  const auto bx = static_cast<uint16_t>(reg(UC_X86_REG_BX));
  const auto es = static_cast<uint16_t>(reg(UC_X86_REG_ES));
  switch (ax >> 8) {
    case 0x09:
      dos.display_string({static_cast<uint16_t>(reg(UC_X86_REG_DS)), static_cast<uint16_t>(reg(UC_X86_REG_DX))});
      return;
    case 0x48: {
      const DosAllocation a = dos.allocate_memory(bx);
      set_carry(!a.ok());
      if (a.ok()) {
        set_reg(UC_X86_REG_AX, a.segment);
        driver_blocks_.emplace_back(a.segment, bx);
      } else {
        set_reg(UC_X86_REG_AX, static_cast<uint16_t>(a.error));
        set_reg(UC_X86_REG_BX, a.largest);
      }
      return;
    }
    case 0x49: {
      const DosError e = dos.free_memory(es);
      set_carry(e != DosError::none);
      if (e != DosError::none) set_reg(UC_X86_REG_AX, static_cast<uint16_t>(e));
      std::erase_if(driver_blocks_, [&](auto b) { return b.first == es; });
      return;
    }
    case 0x4A: {
      const DosResize r = dos.resize_memory(es, bx);
      set_carry(!r.ok());
      if (!r.ok()) {
        set_reg(UC_X86_REG_AX, static_cast<uint16_t>(r.error));
        set_reg(UC_X86_REG_BX, r.largest);
      } else if (es == code_segment_) {
        block_paragraphs_ = bx;
      }
      return;
    }
    default:
      note("DOS function " + hex(ax >> 8, 2) + "h");
      uc_emu_stop(uc_);
  }
}

// A BIOS may leave the upper halves and CX, SI, DI and BP changed: they are.
void ImageMachine::serve_video_bios() {
  pc::EmulatedVideoBios& bios = pc_.bios();
  const auto ax = static_cast<uint16_t>(reg(UC_X86_REG_AX));
  const auto bx = static_cast<uint16_t>(reg(UC_X86_REG_BX));
  const auto dx = static_cast<uint16_t>(reg(UC_X86_REG_DX));
  uint32_t eax = 0xBAD00000 | ax, ebx = 0xBAD00000 | bx, edx = 0xBAD00000 | dx;
  switch (ax >> 8) {
    case 0x0F: {
      const VideoModeInfo i = bios.get_video_mode();
      eax = 0xBAD00000 | uint32_t{i.columns} << 8 | i.mode;
      ebx = 0xBAD00000 | uint32_t{i.page} << 8 | (bx & 0xFF);
      break;
    }
    case 0x00: bios.set_video_mode(static_cast<uint8_t>(ax)); break;
    case 0x05: bios.select_display_page(static_cast<uint8_t>(ax)); break;
    case 0x02:
      bios.set_cursor_position(static_cast<uint8_t>(bx >> 8), static_cast<uint8_t>(dx >> 8), static_cast<uint8_t>(dx));
      break;
    default:
      note("video BIOS function " + hex(ax >> 8, 2) + "h");
      uc_emu_stop(uc_);
      return;
  }
  set_reg(UC_X86_REG_EAX, eax);
  set_reg(UC_X86_REG_EBX, ebx);
  set_reg(UC_X86_REG_EDX, edx);
  for (int id : {UC_X86_REG_ECX, UC_X86_REG_ESI, UC_X86_REG_EDI, UC_X86_REG_EBP}) set_reg(id, 0xBAD0BAD0);
}

uint32_t ImageMachine::reg(int id) const {
  uint32_t v = 0;
  check(uc_reg_read(uc_, id, &v), "uc_reg_read");
  return v;
}

void ImageMachine::set_reg(int id, uint32_t value) { check(uc_reg_write(uc_, id, &value), "uc_reg_write"); }

void ImageMachine::set_carry(bool carry) {
  const uint32_t flags = reg(UC_X86_REG_EFLAGS);
  set_reg(UC_X86_REG_EFLAGS, carry ? flags | kCarryFlag : flags & ~kCarryFlag);
}

}  // namespace planar16::image_test
