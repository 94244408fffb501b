#pragma once
// What the bitmap, cursor and region tests share: a host in graphics mode that passes
// records, a plain model of the screen in the adapter's word layout, and a reference of
// draw_bitmap that works pixel by pixel from the rules, sharing no code with the driver.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <istream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "planar16/entry/operation_table.hpp"
#include "planar16/host/host.hpp"
#include "lines_support.hpp"
#include "planar16/runner/runner.hpp"

namespace planar16::test {

inline constexpr uint32_t kPlaneWords = 0x20000;
inline constexpr uint32_t kOffscreenWord = 0x10000 + 0x8000;  // B000h:8000h
inline constexpr uint32_t kArrowSaveWord = 0x10000 + 0x80C8;
inline constexpr uint32_t kRegionSaveWord = 0x10000 + 0x80E8;

struct ScreenHost : HostScreen {
  // A call whose arguments include far addresses: `words` as pushed, source order.
  void call_words(std::string_view name, const host::Words& words) {
    const host::CallResult r = h.call(find_operation(name), words);
    ASSERT_TRUE(r.returned) << name << ": " << r.error;
    EXPECT_EQ(r.bytes_removed, 2 * words.size()) << name;
  }

  // draw_bitmap of `bytes` placed in the host's memory.
  void bitmap(const std::vector<uint8_t>& bytes, int rows, int bytes_per_row, int dx, int dy, int last_col = 0,
              int last_row = 0, int orientation = 0) {
    h.begin_call();
    bitmap_at(h.place(bytes), rows, bytes_per_row, dx, dy, last_col, last_row, orientation);
  }
  void bitmap_at(FarAddress bits, int rows, int bytes_per_row, int dx, int dy, int last_col = 0, int last_row = 0,
                 int orientation = 0) {
    host::Words words;
    host::push_far(words, bits);
    for (int v : {rows, bytes_per_row, dx, dy, last_col, last_row, orientation}) words.push_back(w(v));
    call_words("draw_bitmap", words);
  }

  // read_band; returns the descriptor's three words.
  std::vector<uint16_t> band(int first_row, int row_count) {
    h.begin_call();
    const FarAddress out = h.place_output(6);
    host::Words words = {w(first_row), w(row_count)};
    host::push_far(words, out);
    call_words("read_band", words);
    return {h.read16(out), h.read16(out.plus(2)), h.read16(out.plus(4))};
  }

  FarAddress scratch() { return h.driver().graphics.scratch_start; }
  std::vector<uint8_t> scratch_bytes(uint16_t offset, uint16_t count) {
    std::vector<uint8_t> bytes(count);
    h.pc().memory().read_block(scratch().plus(offset), bytes);
    return bytes;
  }

  std::vector<uint32_t> all_words() {
    const auto words = h.pc().adapter().words();
    return {words.begin(), words.end()};
  }
};

// A script run by the runner, with what it printed and the planes file it wrote.
struct ScriptRun {
  int status = 0;
  std::string out, err;
  std::vector<char> planes;  // 4 × 131072 bytes, plane 0 first

  uint8_t plane_byte(int plane, uint32_t address) const {
    return static_cast<uint8_t>(planes[static_cast<size_t>(plane) * 131072 + address]);
  }
  int pixel(int x, int y) const {
    int v = 0;
    for (int p = 0; p < 4; ++p) v |= ((plane_byte(p, static_cast<uint32_t>(y * 128 + x / 8)) >> (7 - x % 8)) & 1) << p;
    return v;
  }
};

inline ScriptRun run_with_planes(std::istream& script, const std::string& name) {
  const std::filesystem::path planes_file = std::filesystem::path(testing::TempDir()) / ("planar16_" + name + ".planes");
  runner::RunOptions options;
  options.script_name = name;
  options.planes_path = planes_file.string();
  options.quiet = true;
  std::ostringstream out, err;
  ScriptRun run;
  run.status = runner::run_script(script, options, out, err);
  run.out = out.str();
  run.err = err.str();
  std::ifstream in(planes_file, std::ios::binary);
  run.planes.assign(std::istreambuf_iterator<char>(in), {});
  std::filesystem::remove(planes_file);
  return run;
}

// The screen as a model: one word per byte address (plane p in byte p), as the adapter
// keeps it, written a pixel at a time.
struct ScreenModel {
  std::vector<uint32_t> words = std::vector<uint32_t>(kScreenWords);

  uint8_t pixel(int x, int y) const {
    uint8_t v = 0;
    for (int p = 0; p < 4; ++p) v |= static_cast<uint8_t>((words[y * 128 + x / 8] >> (8 * p + 7 - x % 8) & 1) << p);
    return v;
  }
  void put(int x, int y, uint8_t v) {
    uint32_t& word = words[y * 128 + x / 8];
    for (int p = 0; p < 4; ++p) {
      const uint32_t bit = 1u << (8 * p + 7 - x % 8);
      word = (v >> p & 1) ? word | bit : word & ~bit;
    }
  }
};

// A monochrome bitmap as pixels: rows of `width` pixels, set or not.
struct PixelBitmap {
  int rows = 0, width = 0;
  std::vector<bool> on;
  bool at(int r, int c) const { return on[static_cast<size_t>(r * width + c)]; }
};

inline PixelBitmap unpack(const std::vector<uint8_t>& bytes, int rows, int bytes_per_row) {
  PixelBitmap b{rows, 8 * bytes_per_row, {}};
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < b.width; ++c) b.on.push_back((bytes[r * bytes_per_row + c / 8] >> (7 - c % 8) & 1) != 0);
  return b;
}

// The screen bitmap an orientation gives, from the table of screen pixels of stored
// pixel (r, c): pixels of the stored A + 1 columns only, except for the mirror alone,
// which moves whole stored rows.
inline PixelBitmap oriented(const std::vector<uint8_t>& stored, int a, int c, int code) {
  const int row_bytes = a / 8 + 1;
  const PixelBitmap s = unpack(stored, c + 1, row_bytes);
  code &= 0xFF;
  if (code & 4) code &= 7;
  else if (code != 1 && code != 3) code = 2;
  const bool quarter = code == 1 || code == 3 || code == 5 || code == 7;
  PixelBitmap out;
  out.rows = quarter ? a + 1 : c + 1;
  out.width = 8 * (quarter ? c / 8 + 1 : row_bytes);
  out.on.assign(static_cast<size_t>(out.rows * out.width), false);
  auto set = [&](int r, int k) { out.on[static_cast<size_t>(r * out.width + k)] = true; };
  for (int r = 0; r <= c; ++r) {
    for (int k = 0; k < (code == 6 ? 8 * row_bytes : a + 1); ++k) {
      if (!s.at(r, k)) continue;
      switch (code) {
        case 1: set(a - k, r); break;
        case 2: set(c - r, a - k); break;
        case 3: set(k, c - r); break;
        case 4: set(r, a - k); break;
        case 5: set(k, r); break;
        case 6: set(c - r, k); break;
        default: set(a - k, c - r); break;
      }
    }
  }
  return out;
}

// draw_bitmap's clip and placement, in plain integer arithmetic on a host that keeps
// to the contract (no sum leaves 16 bits).
struct BitmapReference {
  int xmin = 0, ymin = 0, xmax = 0, ymax = 0, origin_x = 0, origin_y = 0, scale = 1;
  uint8_t plane_mask = 15;
  bool xor_function = false;

  static int up(int v, int z) { return v <= 0 ? 0 : (v + z - 1) / z; }

  void draw(ScreenModel& screen, const PixelBitmap& b, int x, int y) const {
    const int z = scale, wide = b.width * z, high = b.rows * z;
    if (x > xmax || y > ymax || x + wide < xmin || y + high < ymin) return;
    const int bottom = up(y + high - 1 - ymax, z), top = up(ymin - y, z);
    const int right = up(x + wide - 1 - xmax, z), left = up(xmin - x, z);
    const int x0 = origin_x + (x - xmin) / z, y0 = origin_y + (y - ymin) / z;  // / truncates towards 0
    int first = 0, last = b.width - 1;
    if (left != 0 || right != 0) {
      first = 8 * ((left + 7) / 8);
      last = b.width - 1 - 8 * ((right + 7) / 8);
    }
    for (int r = top; r < b.rows - bottom; ++r) {
      for (int k = first; k <= last; ++k) {
        if (!b.at(r, k)) continue;
        const uint8_t v = screen.pixel(x0 + k, y0 + r);
        screen.put(x0 + k, y0 + r, xor_function ? v ^ plane_mask : v | plane_mask);
      }
    }
  }
};

}  // namespace planar16::test
