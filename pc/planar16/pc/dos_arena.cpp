/*
 * Manages DOS memory blocks whose only record is the MCB chain in emulated memory. Each
 * allocation, release or resize first has walk copy the chain into a list, picks blocks or runs of
 * free blocks from that list, and then writes headers back. No list outlives its call, so changes
 * made to the MCBs by other code are seen next time. Console text goes to the sink or collects in
 * a string.
 */
#include "planar16/pc/dos_arena.hpp"

#include <algorithm>
#include <stdexcept>

namespace planar16::pc {

namespace {

constexpr uint8_t kMiddleSignature = 'M';
constexpr uint8_t kLastSignature = 'Z';
constexpr uint16_t kOwnerOffset = 1;
constexpr uint16_t kSizeOffset = 3;
// Bytes 5 to 15: reserved bytes and the name, cleared in an MCB the arena creates.
constexpr uint16_t kUnusedOffset = 5;
constexpr uint16_t kUnusedBytes = 11;
constexpr uint32_t kStringScanLimit = 0x10000;

}  // namespace

DosArena::DosArena(Memory& memory, uint16_t first_mcb, uint16_t end_segment)
    : memory_(memory), first_mcb_(first_mcb), end_segment_(end_segment) {
  if (end_segment <= first_mcb) throw std::invalid_argument("DOS arena has no room for an MCB");
  // The MCB takes one paragraph of the span: 0700h to A000h leaves 98FFh for the block.
  write_mcb(first_mcb, true, 0, static_cast<uint16_t>(end_segment - first_mcb - 1));
  memory_.fill({first_mcb, kUnusedOffset}, kUnusedBytes, 0);
}

DosArena::Chain DosArena::walk() const {
  Chain chain;
  uint16_t mcb = first_mcb_;
  for (;;) {
    const uint8_t signature = memory_.read8({mcb, 0});
    const uint16_t size = memory_.read16({mcb, kSizeOffset});
    // Summed in 32 bits so that a huge size cannot wrap to a low segment and pass the check below.
    const uint32_t block_end = uint32_t{mcb} + 1 + size;
    const bool last = signature == kLastSignature;
    // An 'M' block must end below the arena's end, since another MCB has to follow it; a 'Z' block
    // may end exactly there.
    if ((!last && signature != kMiddleSignature) || block_end > end_segment_ ||
        (!last && block_end == end_segment_)) {
      chain.damaged = true;
      return chain;
    }
    chain.blocks.push_back({mcb, memory_.read16({mcb, kOwnerOffset}), size, last});
    if (last) return chain;
    mcb = static_cast<uint16_t>(block_end);
  }
}

// The block at index may itself be in use, which is how resize_memory measures room to grow. Each
// MCB swallowed adds a paragraph: 10h paragraphs at MCB 0700h and a free 0Fh at MCB 0711h give
// 0721h − 0700h − 1 = 20h.
DosArena::Run DosArena::run_from(const std::vector<BlockInfo>& blocks, size_t index) {
  size_t last = index;
  while (last + 1 < blocks.size() && blocks[last + 1].owner == 0) ++last;
  const uint32_t end = uint32_t{blocks[last].mcb} + 1 + blocks[last].size;
  return {index, last, static_cast<uint16_t>(end - blocks[index].mcb - 1)};
}

std::vector<DosArena::Run> DosArena::free_runs(const std::vector<BlockInfo>& blocks) {
  std::vector<Run> runs;
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (blocks[i].owner != 0) continue;
    runs.push_back(run_from(blocks, i));
    // Resumes behind the run, so that its later blocks are not listed again as a shorter run.
    i = runs.back().last;
  }
  return runs;
}

uint16_t DosArena::largest_of(const std::vector<Run>& runs) {
  uint16_t largest = 0;
  for (const Run& run : runs) largest = std::max(largest, run.size);
  return largest;
}

std::optional<size_t> DosArena::find_block(const std::vector<BlockInfo>& blocks,
                                           uint16_t segment) {
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (static_cast<uint16_t>(blocks[i].mcb + 1) == segment) return i;
  }
  return std::nullopt;
}

void DosArena::write_mcb(uint16_t mcb, bool last, uint16_t owner, uint16_t size) {
  memory_.write8({mcb, 0}, last ? kLastSignature : kMiddleSignature);
  memory_.write16({mcb, kOwnerOffset}, owner);
  memory_.write16({mcb, kSizeOffset}, size);
}

void DosArena::merge(const std::vector<BlockInfo>& blocks, const Run& run) {
  if (run.first == run.last) return;
  // Rewriting the first MCB is enough: the walk then steps over the later ones, whose bytes now
  // lie inside the block.
  write_mcb(blocks[run.first].mcb, blocks[run.last].last, blocks[run.first].owner, run.size);
}

// Needs wanted <= size, or the size of the rest would wrap. Of 20h paragraphs, wanting 10h leaves
// 0Fh, because the new MCB takes one; wanting 1Fh leaves a free block of 0.
void DosArena::split(uint16_t mcb, bool last, uint16_t owner, uint16_t size, uint16_t wanted) {
  if (wanted == size) {
    write_mcb(mcb, last, owner, size);
    return;
  }
  const auto rest = static_cast<uint16_t>(mcb + 1 + wanted);
  write_mcb(mcb, false, owner, wanted);
  write_mcb(rest, last, 0, static_cast<uint16_t>(size - wanted - 1));
  memory_.fill({rest, kUnusedOffset}, kUnusedBytes, 0);
}

planar16::DosAllocation DosArena::allocate_memory(uint16_t paragraphs) {
  const Chain chain = walk();
  if (chain.damaged) return {planar16::DosError::arena_damaged, 0, 0};
  const std::vector<Run> runs = free_runs(chain.blocks);
  const auto fit = std::find_if(runs.begin(), runs.end(),
                                [&](const Run& run) { return run.size >= paragraphs; });
  // Decided before the first merge, so a refused request has written nothing.
  if (fit == runs.end()) return {planar16::DosError::insufficient_memory, 0, largest_of(runs)};
  // DOS merges the free blocks it passes on its way to the first fit.
  for (auto run = runs.begin(); run != fit; ++run) merge(chain.blocks, *run);
  const BlockInfo& block = chain.blocks[fit->first];
  split(block.mcb, chain.blocks[fit->last].last, owner_, fit->size, paragraphs);
  return {planar16::DosError::none, static_cast<uint16_t>(block.mcb + 1), 0};
}

planar16::DosError DosArena::free_memory(uint16_t segment) {
  const Chain chain = walk();
  if (chain.damaged) return planar16::DosError::arena_damaged;
  const std::optional<size_t> index = find_block(chain.blocks, segment);
  if (!index) return planar16::DosError::invalid_block;
  // Free neighbours stay separate blocks here; later allocations and resizes treat them as one
  // run.
  memory_.write16({chain.blocks[*index].mcb, kOwnerOffset}, 0);
  return planar16::DosError::none;
}

planar16::DosResize DosArena::resize_memory(uint16_t segment, uint16_t paragraphs) {
  const Chain chain = walk();
  if (chain.damaged) return {planar16::DosError::arena_damaged, 0};
  const std::optional<size_t> index = find_block(chain.blocks, segment);
  if (!index) return {planar16::DosError::invalid_block, 0};
  const Run run = run_from(chain.blocks, *index);
  // The block can grow only into free blocks right behind it, as it is never moved; run.size tells
  // the caller the most it can have.
  if (paragraphs > run.size) return {planar16::DosError::insufficient_memory, run.size};
  const BlockInfo& block = chain.blocks[*index];
  split(block.mcb, chain.blocks[run.last].last, block.owner, run.size, paragraphs);
  return {planar16::DosError::none, 0};
}

void DosArena::display_string(planar16::FarAddress text) {
  std::string bytes;
  // Without a '$' the scan ends after 65536 bytes, one for each 16-bit offset.
  for (uint32_t i = 0; i < kStringScanLimit; ++i) {
    const uint8_t byte = memory_.read8(text.plus(static_cast<uint16_t>(i)));
    if (byte == '$') break;
    bytes.push_back(static_cast<char>(byte));
  }
  if (sink_) {
    sink_(bytes);
  } else {
    displayed_ += bytes;
  }
}

std::vector<BlockInfo> DosArena::blocks() const { return walk().blocks; }

uint16_t DosArena::largest_free() const { return largest_of(free_runs(walk().blocks)); }

}  // namespace planar16::pc
