#pragma once
// The video BIOS services over the emulated adapter. Mode 5Fh (1024 × 768, 16
// colours) programs the adapter as a BIOS mode set leaves it and clears the planes.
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
  void program_registers(std::span<const uint8_t> sequencer, std::span<const uint8_t> graphics);
  void write_sequencer(uint8_t index, uint8_t value);
  void write_graphics(uint8_t index, uint8_t value);

  EmulatedAdapter& adapter_;
  uint8_t mode_ = kInitialMode;
  uint8_t page_ = 0;
  std::array<CursorPosition, kPages> cursors_{};
};

}  // namespace planar16::pc
