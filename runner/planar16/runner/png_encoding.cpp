#include "planar16/runner/png_encoding.hpp"

#include <png.h>

#include <cstdio>
#include <new>
#include <string>

namespace planar16::runner {
namespace {

// libpng reports errors by a long jump back to its set-up point; this keeps the
// message for the exception thrown once the jump has landed.
struct PngFailure {
  char message[200] = "";
};

void on_png_error(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// The encoded bytes go to the vector behind the io pointer; no exception may cross
// libpng's frames, so a failed allocation becomes libpng's error.
void append_png_bytes(png_structp png, png_bytep data, size_t length) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  try {
    bytes->insert(bytes->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    png_error(png, "out of memory");
  }
}

void no_flush(png_structp) {}

// Nothing with a destructor lives in this frame, so the long jump skips none.
bool encode_png(std::vector<uint8_t>& bytes, const uint8_t* pixels, PngFailure& failure) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
  if (png == nullptr) {
    std::snprintf(failure.message, sizeof failure.message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    if (failure.message[0] == '\0') std::snprintf(failure.message, sizeof failure.message, "out of memory");
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &bytes, append_png_bytes, no_flush);
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[DefaultPalette.size()];
  for (size_t i = 0; i < DefaultPalette.size(); ++i) {
    palette[i] = {DefaultPalette[i].red, DefaultPalette[i].green, DefaultPalette[i].blue};
  }
  png_set_PLTE(png, info, palette, static_cast<int>(DefaultPalette.size()));
  png_write_info(png, info);
  for (int y = 0; y < kScreenHeight; ++y) png_write_row(png, pixels + size_t{kScreenWidth} * y);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::vector<uint8_t> screen_png(std::span<const uint8_t> pixels) {
  if (pixels.size() != size_t{kScreenWidth} * kScreenHeight) {
    throw OutputFileError("cannot encode the PNG: " + std::to_string(pixels.size()) + " pixels, not a screen's");
  }
  std::vector<uint8_t> bytes;
  PngFailure failure;
  if (!encode_png(bytes, pixels.data(), failure)) {
    throw OutputFileError(std::string("cannot encode the PNG: ") + failure.message);
  }
  return bytes;
}

}  // namespace planar16::runner
