#pragma once
// The real-mode image on a real x86 processor: Unicorn's x86 over the emulated PC
// (planar16/unicorn/machine.hpp: its adapter, DOS arena and video BIOS), loading the
// image file into a DOS block of a chosen size and far-calling it as a host does,
// entering with DF set and the upper halves of ESP, EAX and EDX not zero, as a host may.
//
// Every memory access is checked: it must lie within 64 KB of one of the segment
// registers' bases (Unicorn does not enforce the real-mode limit), and every write of
// the image within its resident block, a DOS block it allocated, the host's block or
// the video windows.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "planar16/pc/emulated_pc.hpp"
#include "planar16/platform/cpu.hpp"
#include "planar16/unicorn/machine.hpp"

namespace planar16::image_test {

struct ImageCall {
  CpuState cpu;
  uint32_t eax = 0, edx = 0;  // all 32 bits, as the call left them
  bool returned = false;
  std::string error;
  uint16_t bytes_removed = 0;
  uint64_t instructions = 0;  // that the processor executed, each repetition of a REP counted
};

// How much of its stack the image has used so far, from the record at the data
// segment's start and the paint the first handshake leaves on the stack, and what it
// keeps: its static data (constant, initialised and .bss, below the stack) and its code.
struct DataUse {
  uint16_t stack_used = 0, stack_bytes = 0;
  uint16_t static_bytes = 0;
  uint32_t code_bytes = 0;
  uint16_t resident_paragraphs = 0;
};
DataUse data_use(const pc::Memory& memory, uint16_t code_segment);

class ImageMachine {
 public:
  // Loads the image into a DOS block of `block_paragraphs` (at least the file's size).
  ImageMachine(const std::vector<uint8_t>& image, uint16_t block_paragraphs);
  ImageMachine(const ImageMachine&) = delete;
  ImageMachine& operator=(const ImageMachine&) = delete;

  pc::EmulatedPc& pc() { return pc_; }
  uint16_t code_segment() const { return code_segment_; }
  uint16_t host_segment() const { return host_segment_; }

  // driver_entry with the InterfaceBlock's host_request; returns the call, and the
  // block's five words afterwards in `block`.
  ImageCall handshake(uint16_t host_request, std::array<uint16_t, 5>& block);
  ImageCall call(int slot, std::span<const uint16_t> words);
  // What EAX and EDX hold as the calls from here on enter; the call fails unless it
  // gives their upper halves back as they were.
  void enter_with(uint32_t eax, uint32_t edx) { entry_eax_ = eax, entry_edx_ = edx; }
  ImageCall far_call(FarAddress target, std::span<const uint16_t> words);

  void begin_call() { record_top_ = kRecordStart; }
  FarAddress place(std::span<const uint8_t> bytes);

  // The accesses that broke the rules above, as text; empty when there were none.
  const std::vector<std::string>& violations() const { return violations_; }

 private:
  static constexpr uint16_t kRecordStart = 0x0010;
  static constexpr uint16_t kStackTop = 0xFFF0;

  static void on_instruction(uc_engine* uc, uint64_t address, uint32_t size, void* self);
  static void on_access(uc_engine* uc, uc_mem_type type, uint64_t address, int size, int64_t value, void* self);
  static void on_interrupt(uc_engine* uc, uint32_t number, void* self);

  void check_access(bool write, uint64_t address, int size);
  void serve_dos();
  void note(std::string what);
  uint32_t reg(int id) const { return machine_.read_register32(id); }
  void set_reg(int id, uint32_t value) { machine_.write_register32(id, value); }

  pc::EmulatedPc pc_;
  unicorn::Machine machine_{pc_, true};
  uint16_t host_segment_ = 0;
  uint16_t code_segment_ = 0;
  uint16_t record_top_ = kRecordStart;
  uint16_t block_paragraphs_ = 0;
  std::vector<std::pair<uint16_t, uint16_t>> driver_blocks_;  // segment, paragraphs
  std::vector<std::string> violations_;
  bool in_driver_ = false;
  uint64_t instructions_ = 0;
  uint32_t entry_eax_ = 0xABCD0000;
  uint32_t entry_edx_ = 0x12340000;
};

}  // namespace planar16::image_test
