#pragma once
// The screen and video memory as files: the visible 1024 × 768 screen as an 8-bit
// indexed PNG in the adapter's default 16-colour palette, and the four planes raw.
#include <array>
#include <cstdint>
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
inline constexpr std::array<Rgb, 16> kDefaultPalette = {{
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
