#pragma once
// Seeded random call scripts of all 52 operations with arguments a host would pass: a
// graphics mode entered, coordinates on and around the screen, modest sizes, strings
// and records built in the script, and now and then a record at a far address of its
// own: past 1 MB, where it wraps to the bottom of memory, or in the adapter's windows,
// where the planes answer. Each script ends by printing the drawing state and the
// first bytes of the ScratchBuffer.
#include <array>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "planar16/entry/operation_table.hpp"

namespace planar16::image_test {

class RandomScript {
 public:
  explicit RandomScript(uint32_t seed) : rng_(seed) {}

  // Starts the text afresh but not the generator, so a second make() on one object gives a
  // different script. Two objects with the same seed give the same first script, which lets a test
  // rebuild a script from its seed alone.
  std::string make(int calls) {
    text_ = "enter_graphics " + std::to_string(between(1, 4)) + "\n";
    text_ += chance(3) ? "set_clip 0 0 1023 767\n" : clip_line();
    // Both ends of between() are inclusive, hence the - 1 to stay inside the table.
    for (int i = 0; i < calls; ++i) add_call(OperationTable[between(0, kOperationCount - 1)].name);
    text_ += ".state\n.peek scratch 16\n";
    return text_;
  }

 private:
  // Needs low <= high, as the standard distribution requires. The distribution is made anew for
  // each draw, so rng_ holds all the state.
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  bool chance(int in) { return between(1, in) == 1; }
  std::string n(int value) { return std::to_string(value); }
  // The screen's 0 to 1023 widened by 150 each side; y() does the same to 0 to 767.
  std::string x() { return n(between(-150, 1173)); }
  std::string y() { return n(between(-150, 917)); }
  std::string d() { return n(between(-300, 300)); }
  std::string point() { return x() + " " + y(); }

  std::string clip_line() {
    // Corners are drawn freely and ordered below: x draws of 700 and 20 give a window from 20 to
    // 700. Equal draws give a window one pixel wide.
    const int x1 = between(0, 1023), x2 = between(0, 1023), y1 = between(0, 767), y2 = between(0, 767);
    return "set_clip " + n(std::min(x1, x2)) + " " + n(std::min(y1, y2)) + " " + n(std::max(x1, x2)) + " " +
           n(std::max(y1, y2)) + "\n";
  }

  // Segments whose far addresses pass 1 MB (FFFF:0010 on, F001:FFFF), run into the
  // windows (9FFF:0010 on), lie in them, or run out of them (BFF8:0080 on).
  static constexpr std::array<uint16_t, 6> FarSegments = {0xFFFF, 0xF001, 0x9FFF, 0xA000, 0xB000, 0xBFF8};

  // One record in five is not built in the script but read where a far address points.
  std::string or_far(std::string record) {
    if (!chance(5)) return record;
    char text[16];
    std::snprintf(text, sizeof text, "@%04X:%04X", FarSegments[between(0, static_cast<int>(FarSegments.size()) - 1)],
                  between(0, 0xFFFF));
    return text;
  }

  // Printable text without quotes or backslashes, so it stands in a literal as it is.
  std::string words(int most) {
    std::string s;
    const int length = between(0, most);
    for (int i = 0; i < length; ++i) {
      char c = static_cast<char>(between(' ', '~'));
      if (c == '"' || c == '\\') c = '.';
      s += c;
    }
    return "\"" + s + "\"";
  }

  std::string bytes(int count) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string s = "{";
    for (int i = 0; i < count; ++i) {
      const int b = between(0, 255);
      if (i > 0) s += ' ';
      // High digit first: 167 is written A7.
      s += kHex[b >> 4];
      s += kHex[b & 15];
    }
    return s + "}";
  }

  std::string bitmap() {
    const int rows = between(1, 24), per_row = between(1, 4);
    return or_far(bytes(rows * per_row)) + " " + n(rows) + " " + n(per_row) + " " + d() + " " + d() + " " +
           n(between(0, per_row * 8 - 1)) + " " + n(between(0, rows - 1)) + " " + n(between(0, 7));
  }

  std::string point_list() {
    const int count = between(0, 16);
    std::string list = "[";
    for (int i = 0; i < 2 * count; ++i) {
      if (i > 0) list += ' ';
      list += i % 2 ? y() : x();
    }
    return n(count) + " " + or_far(list + "]");
  }

  // One time in five negative, -1 or -2; never 0.
  std::string size() { return n(chance(5) ? -between(1, 2) : between(1, 3)); }

  void add_call(std::string_view op) {
    std::string args;
    const std::string name(op);
    if (name == "enter_graphics" || name == "acquire_buffers") {
      args = n(between(1, 4));
    } else if (name == "set_colour") {
      args = n(between(0, 16));
    } else if (name == "set_scale") {
      args = n(between(1, 4));
    } else if (name == "set_clip") {
      text_ += clip_line();
      return;
    } else if (name == "set_origin") {
      args = n(between(-100, 100)) + " " + n(between(-100, 100));
    } else if (name == "place_cursor") {
      args = n(between(0, 1)) + " " + point();
    } else if (name == "set_cursor_style") {
      args = n(between(0, 3)) + " " + n(between(4, 32));
    } else if (name == "fill_sector") {
      args = point() + " " + point() + " " + point() + " " + n(between(0, 120)) + " " + n(between(0, 60));
    } else if (name == "reserved_op") {
      args = n(between(0, 65535)) + " " + n(between(0, 65535)) + " " + n(between(0, 65535));
    } else if (name == "circle") {
      args = point() + " " + n(between(0, 300)) + " " + n(between(0, 300)) + " " + n(between(0, 1));
    } else if (name == "circle_rel") {
      args = d() + " " + d() + " " + n(between(0, 300)) + " " + n(between(0, 300)) + " " + n(between(0, 1));
    } else if (name == "dot_grid") {
      args = n(between(4, 64));
    } else if (name == "dot_grid_offset") {
      args = n(between(4, 64)) + " " + n(between(0, 63)) + " " + n(between(0, 63));
    } else if (name == "point_list") {
      args = point_list();
    } else if (name == "draw_bitmap") {
      args = bitmap();
    } else if (name == "text" || name == "scaled_text") {
      args = n(between(0, 40)) + " " + or_far(words(24)) + " " + point() + (name == "scaled_text" ? " " + size() : "");
    } else if (name == "text_rel" || name == "scaled_text_rel") {
      args = n(between(0, 40)) + " " + or_far(words(24)) + " " + d() + " " + d() + (name == "scaled_text_rel" ? " " + size() : "");
    } else if (name == "text_p" || name == "scaled_text_p") {
      args = or_far(words(24)) + " " + point() + (name == "scaled_text_p" ? " " + size() : "");
    } else if (name == "text_p_rel" || name == "scaled_text_p_rel") {
      args = or_far(words(24)) + " " + d() + " " + d() + (name == "scaled_text_p_rel" ? " " + size() : "");
    } else if (name == "thick_line") {
      args = point() + " " + point() + " " + n(between(0, 24)) + " " + n(between(0, 1));
    } else if (name == "thick_line_rel") {
      args = d() + " " + d() + " " + n(between(0, 24)) + " " + n(between(0, 1));
    } else if (name == "save_region") {
      const int x1 = between(0, 900), y1 = between(0, 700);
      args = n(x1) + " " + n(y1) + " " + n(x1 + between(0, 120)) + " " + n(y1 + between(0, 60));
    } else if (name == "read_band") {
      args = n(between(0, 767)) + " " + n(between(1, 64));
    } else if (name.ends_with("_rel")) {
      args = d() + " " + d();
    } else if (name == "move_to") {
      args = point();
    } else if (name == "line" || name == "wide_line" || name == "dashed_line" || name.ends_with("_rect")) {
      args = point() + " " + point();
    }
    text_ += name + (args.empty() ? "" : " " + args) + "\n";
  }

  std::mt19937 rng_;
  std::string text_;
};

}  // namespace planar16::image_test
