#pragma once
// The loadable image as the native host loads it: the code segment's bytes, made from
// the layout. Only the native builds have it (the real-mode image is its own file).
#include <cstdint>
#include <vector>

#include "planar16/entry/image_layout.hpp"

namespace planar16 {

struct DriverImage {
  std::vector<uint8_t> bytes;         // the code segment as the host copies it
  std::vector<uint16_t> relocations;  // offsets of words to which the load segment is added
  uint16_t load_paragraphs;           // the block the image needs: code, data and spare
};

// The image as it is on disk: code segment with header, table and gates; the data
// segment that follows it is zero at load.
const DriverImage& driver_image();

}  // namespace planar16
