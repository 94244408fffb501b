#include "planar16/pc/video_bios.hpp"

namespace planar16::pc {

namespace {

constexpr uint8_t kKeepMemory = 0x80;

// Mode 5Fh: planar, all planes enabled, write and read mode 0, no rotation, replace,
// no set/reset, bit mask FFh, colour don't care 0Fh, memory map A000h 64 KB
// (memory map select 01) with the graphics mode bit.
constexpr SequencerValues kGraphicsModeSequencer = {0x03, 0x01, 0x0F, 0x00, 0x06};
constexpr GraphicsValues kGraphicsModeGraphics = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF};

// Text columns (AH of 0Fh) of the standard modes; 80 for the rest.
uint8_t columns_of(uint8_t mode) {
  switch (mode) {
    case 0x00:
    case 0x01:
    case 0x04:
    case 0x05:
    case 0x0D:
    case 0x13: return 40;
    case EmulatedVideoBios::kGraphicsMode: return 128;
    default: return 80;
  }
}

}  // namespace

planar16::VideoModeInfo EmulatedVideoBios::get_video_mode() {
  return {mode_, columns_of(mode_), page_};
}

void EmulatedVideoBios::set_video_mode(uint8_t mode) {
  mode_ = mode & static_cast<uint8_t>(~kKeepMemory);
  page_ = 0;
  cursors_.fill({});
  if (mode_ == kGraphicsMode) {
    program_registers(kGraphicsModeSequencer, kGraphicsModeGraphics);
    if ((mode & kKeepMemory) == 0) adapter_.clear_planes();
  } else if (mode_ == 2 || mode_ == 3) {
    program_registers(kTextModeSequencer, kTextModeGraphics);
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

void EmulatedVideoBios::program_registers(std::span<const uint8_t> sequencer,
                                          std::span<const uint8_t> graphics) {
  for (size_t i = 0; i < sequencer.size(); ++i) {
    write_sequencer(static_cast<uint8_t>(i), sequencer[i]);
  }
  for (size_t i = 0; i < graphics.size(); ++i) {
    write_graphics(static_cast<uint8_t>(i), graphics[i]);
  }
}

void EmulatedVideoBios::write_sequencer(uint8_t index, uint8_t value) {
  adapter_.write_port(planar16::kSequencerIndexPort, index);
  adapter_.write_port(planar16::kSequencerDataPort, value);
}

void EmulatedVideoBios::write_graphics(uint8_t index, uint8_t value) {
  adapter_.write_port(planar16::kGraphicsIndexPort, index);
  adapter_.write_port(planar16::kGraphicsDataPort, value);
}

}  // namespace planar16::pc
