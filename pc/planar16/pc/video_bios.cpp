/*
 * Keeps the mode number, active page and cursors in memory and turns a mode set into port writes
 * on the adapter. A mode set resets that state first, then picks a register table, whose three
 * groups go out in turn, each value as an index write followed by a data write.
 */
#include "planar16/pc/video_bios.hpp"

namespace planar16::pc {

namespace {

constexpr uint8_t kKeepMemory = 0x80;

constexpr ModeRegisters kTextMode = {kTextModeSequencer, kTextModeGraphics, kTextModeCrtc};

// Text columns (AH of 0Fh) of the standard modes; 80 for the rest.
uint8_t columns_of(uint8_t mode) {
  switch (mode) {
    case 0x00:
    case 0x01:
    case 0x04:
    case 0x05:
    case 0x0D:
    case 0x13: return 40;
    // 1024 pixels at 8 to a column, whatever registers set_mode_5f has given.
    case EmulatedVideoBios::kGraphicsMode: return 128;
    default: return 80;
  }
}

}  // namespace

planar16::VideoModeInfo EmulatedVideoBios::get_video_mode() {
  return {mode_, columns_of(mode_), page_};
}

void EmulatedVideoBios::set_video_mode(uint8_t mode) {
  // DFh is recorded as 5Fh, so the choice to clear the planes below looks at the argument, which
  // still has bit 7.
  mode_ = mode & static_cast<uint8_t>(~kKeepMemory);
  page_ = 0;
  cursors_.fill({});
  if (mode_ == kGraphicsMode) {
    program_registers(mode_5f_);
    if ((mode & kKeepMemory) == 0) adapter_.clear_planes();
  } else if (mode_ == 2 || mode_ == 3) {
    program_registers(kTextMode);
  }
}

void EmulatedVideoBios::select_display_page(uint8_t page) {
  if (page < kPages) page_ = page;
}

void EmulatedVideoBios::set_cursor_position(uint8_t page, uint8_t row, uint8_t column) {
  if (page < kPages) cursors_[page] = {row, column};
}

CursorPosition EmulatedVideoBios::cursor_position(uint8_t page) const {
  return page < kPages ? cursors_[page] : CursorPosition{};
}

void EmulatedVideoBios::program_registers(const ModeRegisters& registers) {
  write_indexed(planar16::kSequencerIndexPort, registers.sequencer);
  write_indexed(planar16::kGraphicsIndexPort, registers.graphics);
  write_indexed(planar16::kCrtcIndexPort, registers.crtc);
}

void EmulatedVideoBios::write_indexed(uint16_t index_port, std::span<const uint8_t> values) {
  // The position in the table is the register number, so a table starts at register 0 and has no
  // gaps.
  for (size_t i = 0; i < values.size(); ++i) {
    adapter_.write_port(index_port, static_cast<uint8_t>(i));
    adapter_.write_port(static_cast<uint16_t>(index_port + 1), values[i]);
  }
}

}  // namespace planar16::pc
