#pragma once
// The video BIOS services (interrupt 10h) the driver calls.
#include "planar16/base/types.hpp"

namespace planar16 {

// 0Fh: AL = mode, AH = text columns, BH = active page.
struct VideoModeInfo {
  uint8_t mode = 0;
  uint8_t columns = 0;
  uint8_t page = 0;
};

class VideoBios {
 public:
  virtual ~VideoBios() = default;

  virtual VideoModeInfo get_video_mode() = 0;                                   // 0Fh
  virtual void set_video_mode(uint8_t mode) = 0;                                // 00h
  virtual void select_display_page(uint8_t page) = 0;                           // 05h
  virtual void set_cursor_position(uint8_t page, uint8_t row, uint8_t column) = 0;  // 02h
};

}  // namespace planar16
