#include "planar16/runner/screen_files.hpp"

#include <png.h>

#include <cstdio>
#include <new>
#include <vector>

namespace planar16::runner {
namespace {

constexpr uint32_t kBytesPerRow = pc::EmulatedAdapter::kBytesPerRow;
static_assert(kScreenWidth == kBytesPerRow * 8);
static_assert(kScreenHeight * kBytesPerRow <= pc::EmulatedAdapter::kPlaneBytes);

}  // namespace

// The leftmost pixel of a plane byte is bit 7.
std::vector<uint8_t> screen_pixels(const pc::EmulatedAdapter& adapter) {
  std::vector<uint8_t> pixels(size_t{kScreenWidth} * kScreenHeight);
  for (uint32_t address = 0; address < kScreenHeight * kBytesPerRow; ++address) {
    uint8_t* out = &pixels[size_t{address} * 8];
    for (int plane = 0; plane < pc::EmulatedAdapter::kPlanes; ++plane) {
      const uint8_t bits = adapter.plane_byte(plane, address);
      for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(out[i] | (((bits >> (7 - i)) & 1) << plane));
    }
  }
  return pixels;
}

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
  png_color palette[kDefaultPalette.size()];
  for (size_t i = 0; i < kDefaultPalette.size(); ++i) {
    palette[i] = {kDefaultPalette[i].red, kDefaultPalette[i].green, kDefaultPalette[i].blue};
  }
  png_set_PLTE(png, info, palette, static_cast<int>(kDefaultPalette.size()));
  png_write_info(png, info);
  for (int y = 0; y < kScreenHeight; ++y) png_write_row(png, pixels + size_t{kScreenWidth} * y);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::vector<uint8_t> png_file(const pc::EmulatedAdapter& adapter) {
  const std::vector<uint8_t> pixels = screen_pixels(adapter);
  std::vector<uint8_t> bytes;
  PngFailure failure;
  if (!encode_png(bytes, pixels.data(), failure)) {
    throw OutputFileError(std::string("cannot encode the PNG: ") + failure.message);
  }
  return bytes;
}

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
