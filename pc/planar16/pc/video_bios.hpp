#pragma once
// The video BIOS services over the emulated adapter. Mode 5Fh (1024 × 768, 16
// colours) programs the adapter as a BIOS mode set leaves it and clears the planes;
// set_mode_5f gives the number another mode's registers, as some BIOSes do.
// The text modes 2 and 3 load the text mode's register values, which map memory at
// B800h; their character memory is not modelled (see vga.hpp), so nothing is cleared
// or drawn. Any other mode is only recorded and leaves the adapter as it is.
//
// As a BIOS mode set does, every mode set makes page 0 active and puts the cursors of
// all pages at row 0, column 0. Bit 7 of the mode number ("keep video memory") is not
// part of the recorded mode.
#include <array>
#include <cstdint>
#include <span>

#include "planar16/pc/vga.hpp"
#include "planar16/platform/video_bios.hpp"

namespace planar16::pc {

// What a mode set writes to the sequencer, graphics controller and CRT controller.
struct ModeRegisters {
  SequencerValues sequencer;
  GraphicsValues graphics;
  CrtcValues crtc;
};

// Mode 5Fh: planar, all planes enabled, write and read mode 0, no rotation, replace,
// no set/reset, bit mask FFh, colour don't care 0Fh, memory map A000h 64 KB (memory map
// select 01) with the graphics mode bit; 128 bytes a row (offset 40h), 768 lines.
inline constexpr ModeRegisters kPlanarMode5F = {
    {0x03, 0x01, 0x0F, 0x00, 0x06},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF},
    {0xA3, 0x7F, 0x80, 0x83, 0x88, 0x92, 0x24, 0xFD, 0x00, 0x60, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x03, 0x89, 0xFF, 0x40, 0x00, 0x00, 0x25, 0xE3, 0xFF}};
// What some BIOSes set as mode 5Fh instead: 640 × 480 in 256 colours, chain-4, the
// 256-colour shift, 640 bytes a row (offset 50h in double words), 480 lines.
inline constexpr ModeRegisters kPackedMode5F = {
    {0x03, 0x01, 0x0F, 0x00, 0x0E},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF},
    {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0x0B, 0x3E, 0x00, 0x40, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0xEA, 0x8C, 0xDF, 0x50, 0x60, 0xE7, 0x04, 0xA3, 0xFF}};

struct CursorPosition {
  uint8_t row = 0;
  uint8_t column = 0;
  friend bool operator==(CursorPosition, CursorPosition) = default;
};

class EmulatedVideoBios final : public planar16::VideoBios {
 public:
  static constexpr uint8_t kInitialMode = 3;
  static constexpr uint8_t kGraphicsMode = 0x5F;
  static constexpr int kPages = 8;

  explicit EmulatedVideoBios(EmulatedAdapter& adapter) : adapter_(adapter) {}

  // What mode 5Fh sets from then on (kPlanarMode5F at construction).
  void set_mode_5f(const ModeRegisters& registers) { mode_5f_ = registers; }

  planar16::VideoModeInfo get_video_mode() override;
  void set_video_mode(uint8_t mode) override;
  // Pages past the last one are ignored.
  void select_display_page(uint8_t page) override;
  void set_cursor_position(uint8_t page, uint8_t row, uint8_t column) override;

  uint8_t mode() const { return mode_; }
  uint8_t active_page() const { return page_; }
  CursorPosition cursor_position(uint8_t page) const;  // row 0, column 0 past the last page

 private:
  // Writes registers 0, 1, ... of each through the index/data ports.
  void program_registers(const ModeRegisters& registers);
  void write_indexed(uint16_t index_port, std::span<const uint8_t> values);

  EmulatedAdapter& adapter_;
  uint8_t mode_ = kInitialMode;
  uint8_t page_ = 0;
  ModeRegisters mode_5f_ = kPlanarMode5F;
  std::array<CursorPosition, kPages> cursors_{};
};

}  // namespace planar16::pc
