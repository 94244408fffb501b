#pragma once
// The screen and video memory as files: the visible 1024 × 768 screen as an 8-bit
// indexed PNG in the adapter's default 16-colour palette, and the four planes raw.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "planar16/pc/vga.hpp"
#include "planar16/runner/output_file.hpp"

namespace planar16::runner {

inline constexpr int kScreenWidth = 1024;
inline constexpr int kScreenHeight = 768;

struct Rgb {
  uint8_t red, green, blue;
};

// Pixel value v is shown as entry v.
inline constexpr std::array<Rgb, 16> DefaultPalette = {{
    {0x00, 0x00, 0x00},  // 0 black
    {0x00, 0x00, 0xAA},  // 1 blue
    {0x00, 0xAA, 0x00},  // 2 green
    {0x00, 0xAA, 0xAA},  // 3 cyan
    {0xAA, 0x00, 0x00},  // 4 red
    {0xAA, 0x00, 0xAA},  // 5 magenta
    {0xAA, 0x55, 0x00},  // 6 brown
    {0xAA, 0xAA, 0xAA},  // 7 light grey
    {0x55, 0x55, 0x55},  // 8 dark grey
    {0x55, 0x55, 0xFF},  // 9 light blue
    {0x55, 0xFF, 0x55},  // 10 light green
    {0x55, 0xFF, 0xFF},  // 11 light cyan
    {0xFF, 0x55, 0x55},  // 12 light red
    {0xFF, 0x55, 0xFF},  // 13 light magenta
    {0xFF, 0xFF, 0x55},  // 14 yellow
    {0xFF, 0xFF, 0xFF},  // 15 white
}};

// The visible screen, one pixel value (0 to 15) per byte, row after row from the top.
std::vector<uint8_t> screen_pixels(const pc::EmulatedAdapter& adapter);

// A planes file (what --planes writes, and PLAY.COM's PLANES.BIN): the four planes of
// 131072 bytes, plane 0 first. In a plane, byte y × 128 + x / 8 holds pixels x to x + 7
// of row y (x a multiple of 8), the leftmost in bit 7; rows 0 to 767, the first 98304
// bytes, are the visible screen, the rest the off-screen memory. Bit p of a pixel's
// value is its bit in plane p.
inline constexpr size_t kPlanesFileBytes = size_t{pc::EmulatedAdapter::kPlaneBytes} * pc::EmulatedAdapter::kPlanes;

// A planes file of another size; the message says what it holds and what it should.
class PlanesFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The visible screen that the planes file `planes` shows, as screen_pixels gives it.
// Throws PlanesFileError unless it is kPlanesFileBytes long.
std::vector<uint8_t> screen_from_planes(std::span<const uint8_t> planes);

// The files' contents.
std::vector<uint8_t> png_file(const pc::EmulatedAdapter& adapter);
// 4 × 131072 bytes, plane 0 first, addresses 0 .. 1FFFFh of each plane.
std::vector<uint8_t> planes_file(const pc::EmulatedAdapter& adapter);

// How messages name them.
inline constexpr std::string_view kPngKind = "PNG";
inline constexpr std::string_view kPlanesKind = "planes file";

// Through `files` (on disk: whole or not at all); throw OutputFileError.
void write_png(const pc::EmulatedAdapter& adapter, const std::string& path, FileWriter& files = disk_files());
void write_planes(const pc::EmulatedAdapter& adapter, const std::string& path, FileWriter& files = disk_files());

}  // namespace planar16::runner
