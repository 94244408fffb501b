#pragma once
// The DOS services (interrupt 21h) the driver calls, with DOS's results.
#include "planar16/base/types.hpp"
#include "planar16/platform/far_address.hpp"

namespace planar16 {

// The interrupt 21h functions the driver calls, by their number in AH.
enum class DosFunction : uint8_t {
  display_string = 0x09,
  allocate_memory = 0x48,
  free_memory = 0x49,
  resize_memory = 0x4A,
};

// AX for a call of `function` with AL 0.
constexpr uint16_t dos_ax(DosFunction function) { return static_cast<uint16_t>(static_cast<uint8_t>(function) << 8); }

// DOS error codes the memory services return.
enum class DosError : uint16_t {
  none = 0,
  arena_damaged = 7,        // memory control blocks destroyed
  insufficient_memory = 8,  // not enough memory
  invalid_block = 9,        // invalid memory block address
};

// 48h: on success `segment` is the block's first paragraph; on failure `error` is set
// and `largest` holds the size in paragraphs of the largest free block (BX).
struct DosAllocation {
  DosError error = DosError::none;
  uint16_t segment = 0;
  uint16_t largest = 0;
  bool ok() const { return error == DosError::none; }
};

// 4Ah: on failure with error 8, `largest` is the most the block could grow to (BX).
struct DosResize {
  DosError error = DosError::none;
  uint16_t largest = 0;
  bool ok() const { return error == DosError::none; }
};

class DosServices {
 public:
  virtual ~DosServices() = default;

  virtual DosAllocation allocate_memory(uint16_t paragraphs) = 0;                 // 48h
  virtual DosError free_memory(uint16_t segment) = 0;                             // 49h
  virtual DosResize resize_memory(uint16_t segment, uint16_t paragraphs) = 0;     // 4Ah
  virtual void display_string(FarAddress text) = 0;  // 09h: bytes up to the first "$"
};

}  // namespace planar16
