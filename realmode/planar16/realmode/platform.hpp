#pragma once
// The driver's platform on a real 386 or later in real mode: host and DOS memory
// through FS, the adapter's windows through GS (or ES for string moves), DOS through
// int 21h, the video BIOS through int 10h, and the adapter's registers through IN and
// OUT. Only the real-mode image builds this (clang, 16-bit code); the compiler keeps
// DS = ES = SS = the driver's data segment and knows nothing of FS and GS, so every
// access through them is volatile and every segment load is ordered by a memory
// clobber.
#include "planar16/base/span.hpp"
#include "planar16/base/types.hpp"

#include "planar16/platform/dos.hpp"
#include "planar16/platform/memory.hpp"
#include "planar16/platform/video_adapter.hpp"
#include "planar16/platform/video_bios.hpp"

namespace planar16::realmode {

class SegmentMemory final : public RealModeMemory {
 public:
  constexpr SegmentMemory() = default;
  uint8_t read8(FarAddress at) const override;
  void write8(FarAddress at, uint8_t value) override;
  void read_block(FarAddress at, Span<uint8_t> bytes) const override;
  void write_block(FarAddress at, Span<const uint8_t> bytes) override;
};

class Int21Dos final : public DosServices {
 public:
  constexpr Int21Dos() = default;
  DosAllocation allocate_memory(uint16_t paragraphs) override;
  DosError free_memory(uint16_t segment) override;
  DosResize resize_memory(uint16_t segment, uint16_t paragraphs) override;
  void display_string(FarAddress text) override;
};

class Int10Bios final : public VideoBios {
 public:
  constexpr Int10Bios() = default;
  VideoModeInfo get_video_mode() override;
  void set_video_mode(uint8_t mode) override;
  void select_display_page(uint8_t page) override;
  void set_cursor_position(uint8_t page, uint8_t row, uint8_t column) override;
};

// The runs and moves are string instructions with the window in ES: REP STOSB and
// REP MOVSB where no latch read is needed, a three-instruction loop where it is, and
// unrolled read-modify-write instructions for whole bytes of 00h and FFh.
class PortAdapter final : public VideoAdapter {
 public:
  constexpr PortAdapter() = default;
  void write_port(uint16_t port, uint8_t value) override;
  uint8_t read_port(uint16_t port) override;
  uint8_t read_memory(uint16_t segment, uint16_t offset) override;
  void write_memory(uint16_t segment, uint16_t offset, uint8_t value) override;
  void masked_write_run(uint16_t segment, uint16_t offset, uint32_t count, uint8_t data) override;
  void masked_write_rows(uint16_t segment, uint16_t offset, uint16_t stride, uint32_t rows,
                         const SpanBytes& span) override;
  void write_run(uint16_t segment, uint16_t offset, uint32_t count, uint8_t data) override;
  void masked_write_column(uint16_t segment, uint16_t offset, uint32_t count, uint16_t stride,
                           uint8_t data) override;
  void masked_write_bytes(uint16_t segment, uint16_t offset, Span<const uint8_t> data) override;
  void move_run(uint16_t from_segment, uint16_t from_offset, uint16_t to_segment, uint16_t to_offset,
                uint32_t count) override;
  void masked_write_list(uint16_t segment, Span<const MaskedWrite> writes) override;
  bool masked_write_steep_walk(uint16_t segment, ScreenWalk& walk, uint16_t rows) override;
  bool masked_write_flat_walk(uint16_t segment, ScreenWalk& walk, uint16_t rows) override;
  // One read map at a time over all the bytes: the same bytes and the same latches at
  // the end (the last read is map 0 at the last byte) with four register writes in all.
  void read_planes_ored(uint16_t segment, uint16_t offset, Span<uint8_t> out) override;
};

}  // namespace planar16::realmode
