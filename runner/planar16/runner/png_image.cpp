#include "planar16/runner/png_image.hpp"

#include <png.h>

#include <cstdio>

namespace planar16::runner {
namespace {

// Nothing with a destructor lives in this frame, so libpng's long jump skips none;
// what was decoded before a failure is dropped by the caller.
bool decode_png(std::FILE* file, PngImage& image) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  image.width = png_get_image_width(png, info);
  image.height = png_get_image_height(png, info);
  image.colour_type = png_get_color_type(png, info);
  image.bit_depth = png_get_bit_depth(png, info);
  png_colorp palette = nullptr;
  int entries = 0;
  if (png_get_PLTE(png, info, &palette, &entries) != 0) {
    for (int i = 0; i < entries; ++i) image.palette.push_back({palette[i].red, palette[i].green, palette[i].blue});
  }
  // Only then is a row exactly `width` bytes long.
  const bool one_byte_per_pixel = image.colour_type == PNG_COLOR_TYPE_PALETTE && image.bit_depth == 8 &&
                                  png_get_interlace_type(png, info) == PNG_INTERLACE_NONE;
  if (one_byte_per_pixel) {
    image.pixels.resize(size_t{image.width} * image.height);
    for (png_uint_32 y = 0; y < image.height; ++y) {
      png_read_row(png, &image.pixels[size_t{y} * image.width], nullptr);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

PngImage read_png(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return {};
  PngImage image;
  const bool decoded = decode_png(file, image);
  std::fclose(file);
  return decoded ? image : PngImage{};
}

}  // namespace planar16::runner
