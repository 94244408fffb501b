#pragma once
// DOS memory management and console output over the emulated memory. The arena is a
// chain of memory control blocks (MCBs) kept in the emulated memory itself, so the
// driver and the host see the same bytes DOS would leave there:
//
//   byte 0      'M' (another block follows) or 'Z' (last block)
//   word at 1   owner: the PSP segment of the process, 0 = free
//   word at 3   size of the block in paragraphs (the MCB paragraph not included)
//   bytes 8-15  name
//
// A block starts in the paragraph after its MCB; the next MCB follows the block.
// Allocation is DOS's first fit. Every call walks the chain from the first MCB and
// finds it damaged when a signature is neither 'M' nor 'Z' or when a block would reach
// past the end of the arena (DOS has no such bound, but without it a broken chain
// could wrap round memory forever). Failed calls leave the arena's bytes as they were.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "planar16/pc/memory.hpp"
#include "planar16/platform/dos.hpp"

namespace planar16::pc {

struct BlockInfo {
  uint16_t mcb = 0;  // segment of the MCB; the block starts at mcb + 1
  uint16_t owner = 0;
  uint16_t size = 0;
  bool last = false;
  friend bool operator==(const BlockInfo&, const BlockInfo&) = default;
};

class DosArena final : public planar16::DosServices {
 public:
  // The owner DOS gives its own blocks; allocations carry it until a process is set.
  static constexpr uint16_t kDefaultOwner = 0x0008;

  using OutputSink = std::function<void(std::string_view)>;

  // Writes one free block covering first_mcb .. end_segment − 1 (end_segment is the
  // first paragraph past the arena, A000h for 640 KB).
  DosArena(Memory& memory, uint16_t first_mcb, uint16_t end_segment);

  planar16::DosAllocation allocate_memory(uint16_t paragraphs) override;
  planar16::DosError free_memory(uint16_t segment) override;
  planar16::DosResize resize_memory(uint16_t segment, uint16_t paragraphs) override;
  void display_string(planar16::FarAddress text) override;

  // Owner written into blocks allocated from now on. Owner 0 would mark them free.
  void set_current_owner(uint16_t psp) { owner_ = psp; }
  uint16_t current_owner() const { return owner_; }

  // Where 09h output goes; without a sink (or with an empty one) it collects in
  // displayed_text().
  void set_output(OutputSink sink) { sink_ = std::move(sink); }
  const std::string& displayed_text() const { return displayed_; }

  uint16_t first_mcb() const { return first_mcb_; }
  uint16_t end_segment() const { return end_segment_; }

  // The chain as far as it is intact.
  std::vector<BlockInfo> blocks() const;
  // Size of the largest free block, counting adjacent free blocks as one.
  uint16_t largest_free() const;

 private:
  struct Chain {
    std::vector<BlockInfo> blocks;
    bool damaged = false;
  };
  // blocks[first] and the free blocks right after it, up to blocks[last], seen as one
  // block of `size` paragraphs.
  struct Run {
    size_t first = 0;
    size_t last = 0;
    uint16_t size = 0;
  };

  Chain walk() const;
  static Run run_from(const std::vector<BlockInfo>& blocks, size_t index);
  static std::vector<Run> free_runs(const std::vector<BlockInfo>& blocks);
  static uint16_t largest_of(const std::vector<Run>& runs);
  static std::optional<size_t> find_block(const std::vector<BlockInfo>& blocks,
                                          uint16_t segment);

  void write_mcb(uint16_t mcb, bool last, uint16_t owner, uint16_t size);
  void merge(const std::vector<BlockInfo>& blocks, const Run& run);
  // Gives the block at `mcb` (`size` paragraphs, last or not) `wanted` paragraphs and
  // makes the rest a free block, which is 0 paragraphs when only its MCB fits.
  void split(uint16_t mcb, bool last, uint16_t owner, uint16_t size, uint16_t wanted);

  Memory& memory_;
  uint16_t first_mcb_;
  uint16_t end_segment_;
  uint16_t owner_ = kDefaultOwner;
  OutputSink sink_;
  std::string displayed_;
};

}  // namespace planar16::pc
