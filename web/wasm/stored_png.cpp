/*
 * Builds an indexed PNG in memory without a compression library. stored_png checks the sizes, then
 * appends the signature and the chunks to one byte vector in file order. The pixel rows are first
 * gathered into a raw buffer, which stored_zlib wraps uncompressed before it becomes a single IDAT
 * chunk. Two checksums are involved: a CRC-32 on each chunk and an Adler-32 over the raw rows.
 */
#include "stored_png.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace planar16::web {
namespace {

// Each entry is the CRC remainder of one byte value, worked out bit by bit with the reflected
// polynomial, so crc32 can take a whole byte per step.
constexpr std::array<uint32_t, 256> make_crc_table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<uint32_t, 256> CrcTable = make_crc_table();
static_assert(CrcTable[1] == 0x77073096u);

uint32_t crc32(std::span<const uint8_t> bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (const uint8_t b : bytes) c = CrcTable[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void put_u32_be(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void put_u16_le(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// Length, type, data, and the CRC of type and data.
void put_chunk(std::vector<uint8_t>& out, std::string_view type, std::span<const uint8_t> data) {
  put_u32_be(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  // The span is made only after both inserts, because growth of the vector may move its bytes.
  put_u32_be(out, crc32(std::span(out).subspan(start)));
}

// A zlib stream of stored deflate blocks (each at most 65535 bytes) and its Adler-32.
std::vector<uint8_t> stored_zlib(std::span<const uint8_t> raw) {
  constexpr size_t kMaxBlock = 65535;
  // The zlib header: read as a big-endian number, 0x7801 is 30721, a multiple of 31 as the format
  // requires.
  std::vector<uint8_t> out = {0x78, 0x01};
  size_t at = 0;
  // Empty input still gets one final block of size 0. For 70000 bytes the blocks hold 65535 (flag
  // 0) and 4465 (flag 1).
  do {
    const size_t size = std::min(kMaxBlock, raw.size() - at);
    const bool last = at + size == raw.size();
    out.push_back(last ? 1 : 0);
    put_u16_le(out, static_cast<uint16_t>(size));
    // Deflate wants the length's complement after it: 0x1171 is followed by 0xEE8E.
    put_u16_le(out, static_cast<uint16_t>(~size));
    out.insert(out.end(), raw.begin() + static_cast<ptrdiff_t>(at), raw.begin() + static_cast<ptrdiff_t>(at + size));
    at += size;
  } while (at < raw.size());
  uint32_t a = 1, b = 0;
  for (const uint8_t byte : raw) {
    // Reducing at every byte keeps both sums below 65521, so each fits its 16-bit half of the
    // checksum.
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  put_u32_be(out, (b << 16) | a);
  return out;
}

}  // namespace

std::vector<uint8_t> stored_png(std::span<const uint8_t> pixels, uint32_t width, uint32_t height,
                                std::span<const uint8_t> palette) {
  if (size_t{width} * height != pixels.size() || palette.empty() || palette.size() % 3 != 0 ||
      palette.size() > 3 * 256) {
    throw std::invalid_argument("stored_png: the pixels or the palette do not fit the image");
  }
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  put_u32_be(header, width);
  put_u32_be(header, height);
  header.insert(header.end(), {8, 3, 0, 0, 0});  // 8-bit palette indices, no interlace
  put_chunk(out, "IHDR", header);
  put_chunk(out, "PLTE", palette);
  std::vector<uint8_t> raw;
  // One extra byte per row for the filter type: a 3 x 2 image takes 8 bytes.
  raw.reserve((size_t{width} + 1) * height);
  for (uint32_t y = 0; y < height; ++y) {
    raw.push_back(0);  // each row unfiltered
    const auto row = pixels.subspan(size_t{y} * width, width);
    raw.insert(raw.end(), row.begin(), row.end());
  }
  put_chunk(out, "IDAT", stored_zlib(raw));
  put_chunk(out, "IEND", {});
  return out;
}

}  // namespace planar16::web
