/*
 * Converts the adapter's four bit planes into one byte per pixel for the PNG, or copies them raw
 * for a planes file. Live memory and a saved planes file go through the same decoder, which takes
 * the source of the bytes as a function, so both give the same pixels. The write functions build
 * the whole content first and then hand it to a FileWriter.
 */
#include "planar16/runner/screen_files.hpp"

#include <string>
#include <vector>

#include "planar16/runner/png_encoding.hpp"

namespace planar16::runner {
namespace {

constexpr uint32_t kBytesPerRow = pc::EmulatedAdapter::kBytesPerRow;
// decode_screen relies on both: rows must follow each other without a gap, and the visible 98304
// bytes must lie within a plane.
static_assert(kScreenWidth == kBytesPerRow * 8);
static_assert(kScreenHeight * kBytesPerRow <= pc::EmulatedAdapter::kPlaneBytes);

// The screen from `plane_byte(plane, address)`; the leftmost pixel of a plane byte is
// bit 7.
template <typename PlaneByte>
std::vector<uint8_t> decode_screen(PlaneByte plane_byte) {
  std::vector<uint8_t> pixels(size_t{kScreenWidth} * kScreenHeight);
  for (uint32_t address = 0; address < kScreenHeight * kBytesPerRow; ++address) {
    // One address covers eight pixels: address 129 starts at pixel 1032, column 8 of row 1.
    uint8_t* out = &pixels[size_t{address} * 8];
    for (int plane = 0; plane < pc::EmulatedAdapter::kPlanes; ++plane) {
      const uint8_t bits = plane_byte(plane, address);
      // ORs plane p's bit into bit p of the pixel, so 80h in planes 0 and 2 alone makes the first
      // pixel 5.
      for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(out[i] | (((bits >> (7 - i)) & 1) << plane));
    }
  }
  return pixels;
}

}  // namespace

std::vector<uint8_t> screen_pixels(const pc::EmulatedAdapter& adapter) {
  return decode_screen([&](int plane, uint32_t address) { return adapter.plane_byte(plane, address); });
}

std::vector<uint8_t> screen_from_planes(std::span<const uint8_t> planes) {
  // Checked first, because the lookup below indexes the span without a bounds check.
  if (planes.size() != kPlanesFileBytes) {
    throw PlanesFileError("it holds " + std::to_string(planes.size()) + " bytes, and a planes file holds " +
                          std::to_string(kPlanesFileBytes) + " (4 planes of 131072 bytes, plane 0 first)");
  }
  return decode_screen([&](int plane, uint32_t address) {
    return planes[size_t{pc::EmulatedAdapter::kPlaneBytes} * static_cast<size_t>(plane) + address];
  });
}

std::vector<uint8_t> png_file(const pc::EmulatedAdapter& adapter) { return screen_png(screen_pixels(adapter)); }

std::vector<uint8_t> planes_file(const pc::EmulatedAdapter& adapter) {
  constexpr uint32_t kPlaneBytes = pc::EmulatedAdapter::kPlaneBytes;
  std::vector<uint8_t> bytes(size_t{kPlaneBytes} * pc::EmulatedAdapter::kPlanes);
  for (int plane = 0; plane < pc::EmulatedAdapter::kPlanes; ++plane) {
    for (uint32_t address = 0; address < kPlaneBytes; ++address) {
      bytes[size_t{kPlaneBytes} * plane + address] = adapter.plane_byte(plane, address);
    }
  }
  return bytes;
}

void write_png(const pc::EmulatedAdapter& adapter, const std::string& path, FileWriter& files) {
  files.write(kPngKind, path, png_file(adapter));
}

void write_planes(const pc::EmulatedAdapter& adapter, const std::string& path, FileWriter& files) {
  files.write(kPlanesKind, path, planes_file(adapter));
}

}  // namespace planar16::runner
