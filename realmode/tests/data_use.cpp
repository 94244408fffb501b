/*
 * Works out an image's stack use and sizes from a copy of its memory: the code's length in
 * paragraphs locates the data segment, whose first two words bound the stack.
 */
#include "data_use.hpp"

namespace planar16::image_test {

DataUse data_use(const pc::Memory& memory, uint16_t code_segment) {
  constexpr uint16_t kFactsOffset = 0x110;
  constexpr uint8_t kStackPaint = 0xA5;
  const uint16_t code_paragraphs = memory.read16({code_segment, kFactsOffset});
  const auto data_segment = static_cast<uint16_t>(code_segment + code_paragraphs);
  auto at = [&](uint16_t offset) { return memory.read16({data_segment, offset}); };
  const uint16_t stack_bottom = at(0), stack_top = at(2);
  // Without paint at the bottom the loop stops at once, and the whole stack counts as used.
  uint16_t lowest = stack_bottom;
  while (lowest < stack_top && memory.read8({data_segment, lowest}) == kStackPaint) ++lowest;
  return {static_cast<uint16_t>(stack_top - lowest), static_cast<uint16_t>(stack_top - stack_bottom), stack_bottom,
          uint32_t{code_paragraphs} * 16, memory.read16({code_segment, kFactsOffset + 2})};
}

}  // namespace planar16::image_test
