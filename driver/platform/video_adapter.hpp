#pragma once
// The adapter as the driver sees it: the VGA-compatible sequencer and graphics
// controller behind their index/data port pairs, and byte reads and writes in the two
// 64 KB memory windows at segments A000h and B000h, with standard latch semantics.
//
// The byte operations are all an adapter must provide. The run operations are the same
// byte accesses in a fixed order, offered as one call so that an adapter can do a
// whole run in a tight loop; their default bodies are the plain byte loops, and an
// adapter that overrides them must keep exactly that behaviour.
#include <cstdint>
#include <span>

#include "platform/adapter_registers.hpp"

namespace planar16 {

inline constexpr uint16_t kWindowA = 0xA000;
inline constexpr uint16_t kWindowB = 0xB000;

// One latch-loading read followed by a write of `data`, at `offset` of a window.
struct MaskedWrite {
  uint16_t offset;
  uint8_t data;
};

class VideoAdapter {
 public:
  virtual ~VideoAdapter() = default;

  virtual void write_port(uint16_t port, uint8_t value) = 0;
  virtual uint8_t read_port(uint16_t port) = 0;

  // `segment` is a window's segment (A000h or B000h); any other segment and any window
  // the memory map leaves unmapped read FFh and ignore writes.
  virtual uint8_t read_memory(uint16_t segment, uint16_t offset) = 0;
  virtual void write_memory(uint16_t segment, uint16_t offset, uint8_t value) = 0;

  // For i = 0 .. count − 1: read, then write `data`, at offset + i (mod 65536).
  virtual void masked_write_run(uint16_t segment, uint16_t offset, uint32_t count, uint8_t data) {
    for (uint32_t i = 0; i < count; ++i) {
      const auto at = static_cast<uint16_t>(offset + i);
      read_memory(segment, at);
      write_memory(segment, at, data);
    }
  }
  // For i = 0 .. count − 1: write `data` at offset + i (mod 65536), without reading.
  virtual void write_run(uint16_t segment, uint16_t offset, uint32_t count, uint8_t data) {
    for (uint32_t i = 0; i < count; ++i) write_memory(segment, static_cast<uint16_t>(offset + i), data);
  }
  // For i = 0 .. count − 1: read, then write `data`, at offset + i × stride (mod 65536).
  virtual void masked_write_column(uint16_t segment, uint16_t offset, uint32_t count,
                                   uint16_t stride, uint8_t data) {
    for (uint32_t i = 0; i < count; ++i) {
      const auto at = static_cast<uint16_t>(offset + i * stride);
      read_memory(segment, at);
      write_memory(segment, at, data);
    }
  }
  // Each entry in order: read, then write its data, at its offset.
  virtual void masked_write_list(uint16_t segment, std::span<const MaskedWrite> writes) {
    for (const MaskedWrite& w : writes) {
      read_memory(segment, w.offset);
      write_memory(segment, w.offset, w.data);
    }
  }
};

}  // namespace planar16
