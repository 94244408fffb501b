#pragma once
// The native image's resident size: its code segment, its data segment and two spare
// paragraphs, counted from the code segment's first paragraph. The real-mode image
// has its own, which its link measures.
#include "planar16/base/types.hpp"

namespace planar16 {

inline constexpr uint16_t kCodeParagraphs = 0x35F;
inline constexpr uint16_t kDataParagraphs = 0x160;  // 1600h bytes
inline constexpr uint16_t kSpareParagraphs = 2;
inline constexpr uint16_t kResidentParagraphs = kCodeParagraphs + kDataParagraphs + kSpareParagraphs;
static_assert(kResidentParagraphs == 0x4C1);

}  // namespace planar16
