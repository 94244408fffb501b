// The page's PNGs, which its build writes without libpng: libpng reads them as the
// runner's own, the same size, palette and pixels.
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "planar16/runner/png_encoding.hpp"
#include "planar16/runner/png_image.hpp"
#include "runner_support.hpp"
#include "stored_png.hpp"

namespace planar16::web {
namespace {

using runner::test_support::ScratchFolder;

// The stream is a temporary that closes at the end of the statement, so the bytes are on disk
// before a test reads the file back; opening it also empties a file of the same name.
void write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// Flattens the palette to red, green, blue for each colour, so 16 colours give 48 bytes.
std::vector<uint8_t> palette_bytes() {
  std::vector<uint8_t> palette;
  for (const runner::Rgb& c : runner::DefaultPalette) palette.insert(palette.end(), {c.red, c.green, c.blue});
  return palette;
}

TEST(StoredPng, ReadsAsTheRunnersPngOfTheSameScreen) {
  std::vector<uint8_t> pixels(size_t{runner::kScreenWidth} * runner::kScreenHeight);
  // i * 7 alone repeats after 16 pixels and would make the 1024-pixel rows alike; i / 1021 shifts
  // the pattern at a different column in successive rows, so a misplaced row shows.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 7 + i / 1021) % 16);
  ScratchFolder folder;
  write_file(folder / "stored.png", stored_png(pixels, runner::kScreenWidth, runner::kScreenHeight, palette_bytes()));
  write_file(folder / "libpng.png", runner::screen_png(pixels));
  const runner::PngImage stored = runner::read_png(folder / "stored.png");
  const runner::PngImage native = runner::read_png(folder / "libpng.png");
  ASSERT_EQ(stored.width, 1024u);
  EXPECT_EQ(stored.height, 768u);
  EXPECT_EQ(stored.colour_type, native.colour_type);
  EXPECT_EQ(stored.bit_depth, 8);
  // Ends the test on a wrong size, before the loop indexes stored.palette.
  ASSERT_EQ(stored.palette.size(), 16u);
  for (size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(stored.palette[i].red, native.palette[i].red);
    EXPECT_EQ(stored.palette[i].green, native.palette[i].green);
    EXPECT_EQ(stored.palette[i].blue, native.palette[i].blue);
  }
  EXPECT_EQ(stored.pixels, pixels);
}

// One stored block holds 65535 bytes: images whose rows end on, before and after a
// block's end, and a single pixel.
TEST(StoredPng, BlockEndsAnywhere) {
  // A PNG row starts with a filter byte, so the data is (width + 1) * height bytes: 2, 65535
  // (exactly one block), 65536 twice, and 90300, where the first block ends inside a row.
  const uint32_t sizes[][2] = {{1, 1}, {65534, 1}, {65535, 1}, {32767, 2}, {300, 300}};
  ScratchFolder folder;
  for (const auto& [width, height] : sizes) {
    std::vector<uint8_t> pixels(size_t{width} * height);
    // Values stay below the palette's 16 entries, and 13 divides none of the widths, so
    // neighbouring rows differ.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i % 13);
    write_file(folder / "image.png", stored_png(pixels, width, height, palette_bytes()));
    const runner::PngImage image = runner::read_png(folder / "image.png");
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.pixels, pixels) << width << " x " << height;
  }
}

TEST(StoredPng, RefusesPixelsOrPaletteThatDoNotFit) {
  // 12 pixels are too few for 4 x 4 but right for 4 x 3, so there only the palette is at fault: 4
  // bytes make no whole number of colours.
  const std::vector<uint8_t> pixels(12);
  EXPECT_THROW(stored_png(pixels, 4, 4, palette_bytes()), std::invalid_argument);
  EXPECT_THROW(stored_png(pixels, 4, 3, std::vector<uint8_t>(4)), std::invalid_argument);
  EXPECT_THROW(stored_png(pixels, 4, 3, {}), std::invalid_argument);
  EXPECT_THROW(runner::screen_png(pixels), runner::OutputFileError);
}

}  // namespace
}  // namespace planar16::web
