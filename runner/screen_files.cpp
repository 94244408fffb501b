/*
 * Writes the emulated adapter's display memory to disk, either as a palette PNG of the visible
 * screen or as a raw dump of the whole planes. For the PNG, screen_pixels first merges the planes
 * into one colour index per byte and encode_png hands those rows to libpng. Failures to open or
 * write a file end in an OutputFileError carrying the path and a reason.
 */
#include "runner/screen_files.hpp"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace planar16::runner {
namespace {

constexpr uint32_t kBytesPerRow = pc::EmulatedAdapter::kBytesPerRow;
// Rows have no hidden bytes at their end, so screen_pixels can use address * 8 directly as the
// index of a byte's first pixel.
static_assert(kScreenWidth == kBytesPerRow * 8);
static_assert(kScreenHeight * kBytesPerRow <= pc::EmulatedAdapter::kPlaneBytes);

}  // namespace

// The leftmost pixel of a plane byte is bit 7.
std::vector<uint8_t> screen_pixels(const pc::EmulatedAdapter& adapter) {
  // The vector starts zeroed, which the OR below relies on. Plane p supplies bit p of the pixel:
  // 80h in planes 0 and 3 makes the leftmost pixel 1 | 8 = 9.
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

// libpng requires that an error handler not return, so the message is copied out before the jump;
// text beyond the buffer is cut.
void on_png_error(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// Nothing with a destructor lives in this frame, so the long jump skips none.
bool encode_png(std::FILE* file, const uint8_t* pixels, PngFailure& failure) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
  if (png == nullptr) {
    std::snprintf(failure.message, sizeof failure.message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // Errors raised by the calls below come back here as a nonzero setjmp result. `png` and `info`
  // are set before it and not changed after, so their values are still defined after the jump.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    // A null `info` arrives without a message from the handler, so one is supplied.
    if (failure.message[0] == '\0') std::snprintf(failure.message, sizeof failure.message, "out of memory");
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  // Palette colour at depth 8 means one index byte per pixel, the very layout of `pixels`, so rows
  // pass through unconverted.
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

void write_png(const pc::EmulatedAdapter& adapter, const std::string& path) {
  const std::vector<uint8_t> pixels = screen_pixels(adapter);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    throw OutputFileError("cannot write PNG '" + path + "': " + std::strerror(errno));
  }
  PngFailure failure;
  const bool encoded = encode_png(file, pixels.data(), failure);
  // Flushing brings buffered write errors to light while errno still describes them; ferror
  // catches those from earlier writes.
  const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
  // Saved at once, since fclose may overwrite errno. The throws wait until the file is closed, so
  // no path leaks it, and the encoder's own message takes precedence.
  const int flush_errno = errno;
  const bool closed = std::fclose(file) == 0;
  const int close_errno = errno;
  const std::string failed = "cannot write PNG '" + path + "': ";
  if (!encoded) throw OutputFileError(failed + failure.message);
  if (!flushed) throw OutputFileError(failed + std::strerror(flush_errno));
  if (!closed) throw OutputFileError(failed + std::strerror(close_errno));
}

void write_planes(const pc::EmulatedAdapter& adapter, const std::string& path) {
  constexpr uint32_t kPlaneBytes = pc::EmulatedAdapter::kPlaneBytes;
  std::vector<char> bytes(size_t{kPlaneBytes} * pc::EmulatedAdapter::kPlanes);
  for (int plane = 0; plane < pc::EmulatedAdapter::kPlanes; ++plane) {
    for (uint32_t address = 0; address < kPlaneBytes; ++address) {
      // Planes follow one another in full, off-screen memory included: byte 5 of plane 2 is at 2 *
      // kPlaneBytes + 5.
      bytes[size_t{kPlaneBytes} * plane + address] = static_cast<char>(adapter.plane_byte(plane, address));
    }
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) throw OutputFileError("cannot write planes file '" + path + "': " + std::strerror(errno));
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closed explicitly so that a failed final flush shows in the stream state; the destructor would
  // discard it.
  file.close();
  if (!file) throw OutputFileError("cannot write planes file '" + path + "': " + std::strerror(errno));
}

}  // namespace planar16::runner
