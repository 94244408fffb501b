#pragma once
// A VGA-compatible adapter: four planes of 128 KB, the sequencer and the graphics
// controller with the standard latch, write-mode and read-mode semantics, and the
// memory windows at A000h and B000h as the memory map select decides.
//
// The four plane bytes of one address are kept as one 32-bit word, plane p in byte p,
// and every register write recomputes the 32-bit masks and values it implies, so a
// memory access is a handful of word operations. The run operations go further: with
// the latch equal to the word just read, every write mode and function reduces to
// new = (old AND keep) XOR flip with two words fixed per data byte, so a run is a loop
// of one load and one store per address. ReferenceAdapter (vga_reference.hpp) holds the
// plain form of every step that this algebra must agree with.
//
// The CRT controller's registers (ports 3D4h/3D5h) are kept as written and read back,
// for the driver's check of the mode; nothing is displayed from them. Not emulated:
// the attribute controller and DAC, the sequencer's chain-4 and odd/even addressing
// (memory is always addressed as planes, so the text modes' character memory is not
// modelled), and extended registers. At construction the registers hold the
// 80-column text mode's values (memory map B800h) and the planes are 0.
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "planar16/platform/video_adapter.hpp"

namespace planar16::pc {

using SequencerValues = std::array<uint8_t, kSequencerRegisterCount>;
using GraphicsValues = std::array<uint8_t, kGraphicsRegisterCount>;
using CrtcValues = std::array<uint8_t, kCrtcRegisterCount>;

// The sequencer (0-4) and graphics controller (0-8) values of the 80-column text mode.
inline constexpr SequencerValues kTextModeSequencer = {0x03, 0x00, 0x03, 0x00, 0x02};
inline constexpr GraphicsValues kTextModeGraphics = {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF};
// Its CRT controller values (0-18h): 80 × 25 characters of 9 × 16, 400 lines.
inline constexpr CrtcValues kTextModeCrtc = {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00,
                                             0x4F, 0x0D, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                             0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};

// The bits each register implements, as a standard adapter has them: the others are
// dropped when written and read back as 0.
inline constexpr SequencerValues SequencerImplementedBits = {0x03, 0x3D, 0x0F, 0x3F, 0x0E};
inline constexpr GraphicsValues GraphicsImplementedBits = {0x0F, 0x0F, 0x0F, 0x1F, 0x03, 0x7B, 0x0F, 0x0F, 0xFF};

class EmulatedAdapter final : public planar16::VideoAdapter {
 public:
  static constexpr uint32_t kPlaneBytes = 0x20000;
  static constexpr int kPlanes = 4;
  static constexpr int kSequencerRegisters = kSequencerRegisterCount;
  static constexpr int kGraphicsRegisters = kGraphicsRegisterCount;
  static constexpr uint32_t kBytesPerRow = 128;

  EmulatedAdapter();

  // Ports other than the three index/data pairs read FFh and ignore writes; so do
  // register indices past the last register.
  void write_port(uint16_t port, uint8_t value) override;
  uint8_t read_port(uint16_t port) override;

  uint8_t read_memory(uint16_t segment, uint16_t offset) override;
  void write_memory(uint16_t segment, uint16_t offset, uint8_t value) override;

  void masked_write_run(uint16_t segment, uint16_t offset, uint32_t count,
                        uint8_t data) override;
  void masked_write_column(uint16_t segment, uint16_t offset, uint32_t count, uint16_t stride,
                           uint8_t data) override;
  void masked_write_rows(uint16_t segment, uint16_t offset, uint16_t stride, uint32_t rows,
                         const planar16::SpanBytes& span) override;
  void write_run(uint16_t segment, uint16_t offset, uint32_t count, uint8_t data) override;
  void masked_write_list(uint16_t segment, planar16::Span<const planar16::MaskedWrite> writes) override;
  void masked_write_bytes(uint16_t segment, uint16_t offset, planar16::Span<const uint8_t> data) override;
  void move_run(uint16_t from_segment, uint16_t from_offset, uint16_t to_segment, uint16_t to_offset,
                uint32_t count) override;
  void move_rows(uint16_t from_segment, uint16_t from_offset, uint16_t from_stride, uint16_t to_segment,
                 uint16_t to_offset, uint16_t to_stride, uint32_t count, uint32_t rows) override;
  void read_planes_ored(uint16_t segment, uint16_t offset, planar16::Span<uint8_t> out) override;

  // Direct access for the BIOS, the host and tests; these bypass the registers.
  void clear_planes();
  // Addresses wrap at 128 KB, planes at 4.
  uint8_t plane_byte(int plane, uint32_t address) const;
  void set_word(uint32_t address, uint32_t word);
  std::span<const uint32_t> words() const { return {words_.get(), kPlaneBytes}; }
  // Colour of screen pixel (x, y) in the 128-bytes-per-row layout, leftmost pixel in
  // bit 7; coordinates past the planes wrap.
  uint8_t pixel(int x, int y) const;

  uint8_t sequencer(int index) const;  // FFh past the last register
  uint8_t graphics(int index) const;   // FFh past the last register
  uint8_t crtc(int index) const;       // FFh past the last register
  uint32_t latch() const { return latch_; }

 private:
  // Offsets begin .. begin + length − 1 of a segment show plane addresses from base on.
  struct Window {
    uint32_t begin;
    uint32_t length;
    uint32_t base;
  };
  static constexpr Window kUnmapped = {0, 0, 0};
  // What a write of one data byte makes of the latch: (latch AND keep) XOR flip, in the
  // planes of the map mask; the other planes keep their old bytes.
  struct WordUpdate {
    uint32_t keep;
    uint32_t flip;
  };
  // The write mode's source word and the bits of it the write takes (bit mask and map
  // mask, and in write mode 3 the rotated data).
  struct Source {
    uint32_t value;
    uint32_t mask;
  };
  // The function select as the form of its WordUpdate (see FunctionForms in vga.cpp).
  struct FunctionSelect {
    bool clears_mask;
    uint32_t keep_select;
    uint32_t flip_select;
  };

  void write_sequencer(uint8_t value);
  void write_graphics(uint8_t value);
  void derive_graphics_state();
  void map_windows(uint8_t memory_map);
  const Window& window_of(uint16_t segment) const;

  uint8_t rotated(uint8_t data) const;
  bool plain_data_writes() const;
  Source source(uint8_t data) const;
  static constexpr FunctionSelect select_of(uint8_t function);
  static constexpr WordUpdate update_for(const FunctionSelect& function, Source source);
  WordUpdate update_for(uint8_t data) const;
  template <class Update>
  void apply_list(const Window& window, planar16::Span<const planar16::MaskedWrite> writes, Update update);
  template <uint8_t kFunction>
  void apply_plain_list(const Window& window, planar16::Span<const planar16::MaskedWrite> writes);
  template <uint8_t kFunction>
  static void write_data_words(uint32_t* __restrict words, const uint8_t* __restrict data, size_t n, uint32_t mask);
  uint32_t written_word(uint32_t old, uint8_t data) const;
  uint8_t read_result(uint32_t word) const;
  void update_words(uint32_t address, uint32_t count, WordUpdate update);
  // The plane words behind offsets offset .. offset + count − 1 of a segment when all of
  // them are mapped without wrapping past FFFFh, else null.
  uint32_t* mapped_words(uint16_t segment, uint16_t offset, uint32_t count);
  template <class Visit>
  void for_each_mapped(const Window& window, uint16_t offset, uint32_t count, Visit visit);

  // Cache-line aligned, so that wide vector accesses in a run never straddle lines.
  struct AlignedDelete {
    void operator()(uint32_t* words) const;
  };
  std::unique_ptr<uint32_t[], AlignedDelete> words_;
  uint32_t latch_ = 0;
  uint8_t sequencer_index_ = 0;
  uint8_t graphics_index_ = 0;
  uint8_t crtc_index_ = 0;
  std::array<uint8_t, kSequencerRegisters> sequencer_ = kTextModeSequencer;
  std::array<uint8_t, kGraphicsRegisters> graphics_ = kTextModeGraphics;
  CrtcValues crtc_ = kTextModeCrtc;

  // Derived from the registers; 32-bit values hold one byte per plane.
  uint32_t map_mask_ = 0;
  uint32_t set_reset_ = 0;
  uint32_t set_reset_planes_ = 0;  // planes that take set/reset in write mode 0
  uint32_t set_reset_bits_ = 0;    // set_reset_ AND set_reset_planes_
  uint32_t colour_compare_ = 0;
  uint32_t colour_dont_care_ = 0;
  uint32_t bit_mask_ = 0;
  uint8_t rotate_count_ = 0;
  uint8_t function_ = 0;  // function select: 0 replace, 1 AND, 2 OR, 3 XOR
  uint8_t read_map_ = 0;
  uint8_t write_mode_ = 0;
  uint8_t read_mode_ = 0;
  Window window_a_ = kUnmapped;
  Window window_b_ = kUnmapped;
};

}  // namespace planar16::pc
