// Bitmaps, the cursor, region save and band readback as a host calls them, compared
// with a plain model byte for byte: all of video memory (the off-screen save areas
// too), the whole ScratchBuffer, the band descriptor, the result of
// get_scratch_buffer and the current position, after every call.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "lines_support.hpp"
#include "screen_reference.hpp"

namespace planar16 {
namespace {

using test::ScreenReference;
using test::w;

// Test fixture that runs the emulated driver and the model side by side. A wrapper here makes the
// call on the machine, then applies the same change to the model, so a test should change state
// through the wrappers. Anything done to the machine directly needs a matching change to the
// model, or a sync(), before difference() is asked again.
struct ScreenModel : test::HostScreen {
  ScreenModel() {
    model.xmax = 1023, model.ymax = 767;
    set_colour(15);
    sync();
  }

  // Read from the driver at each use and not kept, since a test may leave graphics mode and enter
  // it again.
  uint16_t scratch_segment() { return h.driver().graphics.scratch_start.segment; }

  // The model takes the emulated machine's memory as it is now.
  void sync() {
    // Copies only video memory and the ScratchBuffer. Position, window, colour, divisor and cursor
    // state are not fetched, so a caller that changed one of those on the machine alone must set
    // it in the model by hand.
    const auto words = h.pc().adapter().words();
    model.words.assign(words.begin(), words.end());
    // The offset is cast to 16 bits, so kScratchBytes must not pass 65536 or the reads would wrap
    // to the start of the segment.
    for (uint32_t i = 0; i < ScreenReference::kScratchBytes; ++i)
      model.scratch[i] = h.read8({scratch_segment(), static_cast<uint16_t>(i)});
  }

  // Random bytes everywhere in video memory, mostly 0 so that OR drawing still shows.
  void scramble(std::mt19937& rng) {
    std::uniform_int_distribution<uint32_t> any;
    for (uint32_t a = 0; a < ScreenReference::kPlaneBytes; ++a) {
      // A word holds one byte for each of the four planes. About one address in four gets 32
      // random bits and the rest become 0.
      const uint32_t v = any(rng);
      h.pc().adapter().set_word(a, (v & 3) == 0 ? any(rng) : 0);
    }
    // The words went straight to the adapter, past the model, so the model has to fetch them.
    sync();
  }

  void set_colour(int c) {
    call("set_colour", {c});
    // Colours 7 and 8 trade places as plane masks: 7 selects plane 3 alone (0x08) and 8 selects
    // planes 0 to 2 (0x07). Any other colour is its own mask, so 10 gives planes 1 and 3.
    model.plane_mask = c == 7 ? 0x08 : c == 8 ? 0x07 : static_cast<uint8_t>(c);
  }
  void set_function(bool xor_function) {
    call(xor_function ? "xor_mode" : "normal_mode");
    model.xor_function = xor_function;
  }
  void set_window(int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax, int16_t ox, int16_t oy, uint16_t z) {
    // Both sides get clip, origin and divisor in the same order. The window is in the caller's
    // units, the origin in screen pixels.
    call("set_clip", {xmin, ymin, xmax, ymax});
    call("set_origin", {ox, oy});
    call("set_scale", {z});
    model.set_clip(xmin, ymin, xmax, ymax);
    model.set_origin(ox, oy);
    model.set_scale(z);
  }
  void move_to(int16_t x, int16_t y) {
    call("move_to", {x, y});
    model.move_to(x, y);
  }

  void draw_bitmap(const std::vector<uint8_t>& bits, int16_t rows, int16_t bytes_per_row, int16_t dx, int16_t dy,
                   int16_t a, int16_t c, uint16_t orientation) {
    h.begin_call();
    host::Words words;
    // The words go in parameter order: the far pointer to the bits, six signed values, then the
    // orientation. The model takes the same values and reads the vector itself, not the emulated
    // copy.
    host::push_far(words, h.place(bits));
    for (int16_t v : {rows, bytes_per_row, dx, dy, a, c}) words.push_back(w(v));
    words.push_back(orientation);
    run("draw_bitmap", words);
    model.draw_bitmap(bits, rows, bytes_per_row, dx, dy, a, c, orientation);
  }
  void place_cursor(uint16_t show, int16_t x, int16_t y) {
    run("place_cursor", {show, w(x), w(y)});
    model.place_cursor(show, x, y);
  }
  void set_cursor_style(uint16_t style, int16_t size) {
    run("set_cursor_style", {style, w(size)});
    model.set_cursor_style(style, size);
  }
  void save_region(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    run("save_region", {w(x1), w(y1), w(x2), w(y2)});
    model.save_region(x1, y1, x2, y2);
  }
  void restore_region() {
    run("restore_region", {});
    model.restore_region();
  }
  // Empty when the descriptor is as expected, else what it holds.
  std::string read_band(uint16_t first_row, uint16_t row_count) {
    h.begin_call();
    // Six bytes are room for the descriptor's three words, read back below at offsets 0, 2 and 4.
    const FarAddress band = h.place_output(6);
    host::Words words{first_row, row_count};
    host::push_far(words, band);
    run("read_band", words);
    // Only the descriptor is judged here. The band's bytes in the ScratchBuffer are compared by
    // the next difference(), so a test that calls this must follow it with one.
    const std::array<uint16_t, 3> expected = model.read_band(first_row, row_count, scratch_segment());
    const std::array<uint16_t, 3> got = {h.read16(band), h.read16(band.plus(2)), h.read16(band.plus(4))};
    if (got == expected) return "";
    std::ostringstream out;
    out << std::hex << "descriptor " << got[0] << " " << got[1] << " " << got[2] << ", expected " << expected[0]
        << " " << expected[1] << " " << expected[2];
    return out.str();
  }

  void run(std::string_view name, const host::Words& words) {
    const host::CallResult r = h.call(find_operation(name), words);
    // A failed ASSERT leaves only this function. The wrapper still updates the model and the test
    // runs on, so the first failure reported is the one to read.
    ASSERT_TRUE(r.returned) << name << ": " << r.error;
    // The callee takes its own parameters off the stack, two bytes a word: place_cursor passes 3
    // words and must remove 6 bytes.
    EXPECT_EQ(r.bytes_removed, 2 * words.size()) << name;
  }

  // Empty when the machine matches the model, else the first difference.
  std::string difference() {
    // Compares in a fixed order and stops at the first mismatch: video memory, ScratchBuffer,
    // current position, adapter registers. A wrong position is therefore reported only when all
    // the memory agrees.
    std::ostringstream out;
    out << std::hex;
    const auto words = h.pc().adapter().words();
    for (uint32_t a = 0; a < ScreenReference::kPlaneBytes; ++a) {
      if (words[a] == model.words[a]) continue;
      // Turns the address into a place on the screen at 128 bytes a row: address 2691 is 21 * 128
      // + 3, so row 21, column 24. A row of 768 or more means off-screen memory.
      out << "video byte " << a << " (row " << std::dec << a / 128 << ", column " << a % 128 * 8 << std::hex
          << "): planes 3..0 " << words[a] << ", expected " << model.words[a];
      return out.str();
    }
    for (uint32_t i = 0; i < ScreenReference::kScratchBytes; ++i) {
      const uint8_t got = h.read8({scratch_segment(), static_cast<uint16_t>(i)});
      if (got == model.scratch[i]) continue;
      out << "ScratchBuffer offset " << i << ": " << int{got} << ", expected " << int{model.scratch[i]};
      return out.str();
    }
    if (cp() != test::Pixel{model.cp_x, model.cp_y}) {
      out << std::dec << "current position " << cp() << ", expected (" << model.cp_x << ", " << model.cp_y << ")";
      return out.str();
    }
    // Write mode 0 with OR or XOR: what the next drawing operation relies on.
    const pc::EmulatedAdapter& a = h.pc().adapter();
    // Register 3 also holds the rotate count, so comparing the whole byte demands a count of 0 as
    // well. 0x10 is OR and 0x18 is XOR; either one passes.
    if (a.graphics(5) != 0 || (a.graphics(3) != 0x10 && a.graphics(3) != 0x18)) {
      out << "adapter left with mode " << int{a.graphics(5)} << ", function " << int{a.graphics(3)};
      return out.str();
    }
    return "";
  }

  // Stripes two pixels wide in colours 3, 5, 6 and 10 (no pixel 0 or 15).
  static constexpr uint32_t kStripes = 0x033CCFF0;
  // Gives the colour the striped background has in column x, the same in every row, so a test can
  // tell an untouched pixel from a drawn one. x must not be negative.
  static uint8_t stripe(int x) {
    uint8_t v = 0;
    // Plane p is byte p of the word and the leftmost pixel is bit 7. For x = 500, x % 8 is 4, so
    // bit 3 of F0, CF, 3C and 03 is taken: 0, 1, 1, 0, which makes colour 6.
    for (int p = 0; p < 4; ++p) v |= static_cast<uint8_t>((kStripes >> (8 * p + 7 - x % 8) & 1) << p);
    return v;
  }

  // The expected state. It must get the same operations in the same order as the machine, since
  // the result of one step is the start of the next.
  ScreenReference model;
};

// The case being compared, for the failure message.
struct CaseLog {
  std::ostringstream text;
  template <class T>
  CaseLog& operator<<(const T& v) {
    // T can be deduced for std::hex and std::dec because they are plain functions. std::endl is a
    // template and would not compile here.
    text << v;
    return *this;
  }
};

// A clip window, origin and divisor whose mapped window lies on the screen.
struct Window {
  // The limits are inclusive and in the caller's units; ox and oy are the screen pixel that xmin
  // and ymin map to.
  int16_t xmin, ymin, xmax, ymax, ox, oy;
  uint16_t z;
};

Window random_window(std::mt19937& rng) {
  // The standard fixes the output of mt19937 but not how uniform_int_distribution maps it, so a
  // case number names the same case only with the same standard library. Adding or removing a pick
  // also shifts all the cases after it.
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const auto z = static_cast<uint16_t>(pick(1, 4));
  // dw and dh are the window's greatest size in screen pixels. One time in four each is the full
  // screen size, which then forces the origin on that axis to 0.
  const int dw = pick(0, 3) == 0 ? 1024 : pick(1, 1024), dh = pick(0, 3) == 0 ? 768 : pick(1, 768);
  const int ox = pick(0, 1024 - dw), oy = pick(0, 768 - dh);
  // The extent stays below dw * z so that the far edge maps inside the screen. With z 3, dw 100
  // and ox 924, ex is at most 299, and 924 + 299 / 3 is column 1023. Half the time the full extent
  // is used.
  const int ex = pick(0, 1) ? dw * z - 1 : pick(0, dw * z - 1), ey = pick(0, 1) ? dh * z - 1 : pick(0, dh * z - 1);
  // Now and then a window at the end of the 16-bit range, where positions wrap.
  const bool at_end = pick(0, 7) == 0;
  // At the end of the range the window either starts at -32768 or ends exactly at 32767.
  // Elsewhere, xmax is at most 3000 + 4095, well inside 16 bits.
  const int xmin = at_end ? pick(0, 1) ? -32768 : 32767 - ex : pick(-3000, 3000);
  const int ymin = at_end ? pick(0, 1) ? -32768 : 32767 - ey : pick(-3000, 3000);
  const int xmax = xmin + ex, ymax = ymin + ey;
  return {static_cast<int16_t>(xmin), static_cast<int16_t>(ymin), static_cast<int16_t>(xmax),
          static_cast<int16_t>(ymax), static_cast<int16_t>(ox), static_cast<int16_t>(oy), z};
}

// Some random mode: OR or XOR, any colour, sometimes highlight.
void random_colours(ScreenModel& t, std::mt19937& rng, CaseLog& log) {
  const int colour = std::uniform_int_distribution<int>(0, 15)(rng);
  const bool xor_function = rng() % 2;
  // Goes through the wrappers, so driver and model change together.
  t.set_function(xor_function);
  t.set_colour(colour);
  log << " colour " << colour << (xor_function ? " xor" : " or");
}

TEST_F(ScreenModel, RandomBitmapsMatchTheModel) {
  std::mt19937 rng(7101);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int compared = 0, skipped = 0;
  for (int i = 0; i < 4000; ++i) {
    // Case 0 is a multiple of 200 and of 20, so the first bitmap already has random memory and a
    // random window. After that a scramble comes with every tenth window.
    if (i % 200 == 0) scramble(rng);
    CaseLog log;
    log << "case " << i << ":";
    if (i % 20 == 0) {
      const Window win = random_window(rng);
      set_window(win.xmin, win.ymin, win.xmax, win.ymax, win.ox, win.oy, win.z);
      log << " window " << win.xmin << "," << win.ymin << ".." << win.xmax << "," << win.ymax << " origin " << win.ox
          << "," << win.oy << " scale " << win.z;
    }
    // A band read just before a bitmap leaves its data in the ScratchBuffer, so the comparison
    // after the bitmap covers both calls. These cases never fall on a window change, which needs a
    // multiple of 20.
    if (i % 10 == 5) {
      const auto first = static_cast<uint16_t>(pick(0, 767)), count = static_cast<uint16_t>(pick(1, 128));
      ASSERT_EQ(read_band(first, count), "");
      log << " after read_band " << first << " " << count << ";";
    }
    random_colours(*this, rng, log);
    // Three codes in four are drawn from 0 to 15, where the meanings differ; the rest come from
    // the whole byte.
    const uint8_t code = static_cast<uint8_t>(pick(0, 3) == 0 ? pick(0, 255) : pick(0, 15));
    // One time in four the high byte is nonzero as well. The sizes below follow from the low byte
    // alone.
    const auto orientation = static_cast<uint16_t>(code | (pick(0, 3) == 0 ? pick(1, 255) << 8 : 0));
    // True when the drawn bitmap has rows and columns exchanged. With bit 2 set, bit 0 decides: 5
    // and 13 are turned, 4 and 6 are not. Without bit 2 only exactly 1 and 3 are turned, so 9 is
    // not.
    const bool turned = code != 0 && ((code & 4) ? ((code ^ 2) & 3) % 2 == 1 : (code == 1 || code == 3));
    // a and c are the highest column and row of the stored bitmap, so it is a + 1 pixels wide and
    // c + 1 rows high.
    const int16_t a = static_cast<int16_t>(pick(0, 63)), c = static_cast<int16_t>(pick(0, 39));
    int16_t rows, bytes_per_row;
    std::vector<uint8_t> bits;
    // Code 0 takes its size from rows and bytes_per_row alone; a and c are still passed with
    // random values.
    if (code == 0) {
      rows = static_cast<int16_t>(pick(1, 40)), bytes_per_row = static_cast<int16_t>(pick(1, 8));
      bits.resize(static_cast<size_t>(rows * bytes_per_row));
    } else {
      // For other codes rows and bytes_per_row give the size as drawn. With a 15 and c 7 a turned
      // bitmap has 16 rows of 1 byte, an unturned one 8 rows of 2 bytes.
      rows = turned ? a + 1 : c + 1;
      bytes_per_row = static_cast<int16_t>(turned ? c / 8 + 1 : a / 8 + 1);
      // The data keeps its stored shape whatever the code: a 15 and c 7 take 8 rows of 2 bytes, 16
      // in all.
      bits.resize(static_cast<size_t>((c + 1) * (a / 8 + 1)));
    }
    for (uint8_t& b : bits) b = static_cast<uint8_t>(rng());
    // Measured in the caller's units, hence the divisor: at z 2 a bitmap 16 pixels wide counts as
    // 32 units.
    const int z = model.scale, width = 8 * bytes_per_row * z, height = rows * z;
    // Ranges from wholly outside one edge to wholly outside the other, with up to 20 units to
    // spare, so clipping on each side and empty results both turn up.
    const int x = model.xmin + pick(-width - 20, model.xmax - model.xmin + 20);
    const int y = model.ymin + pick(-height - 20, model.ymax - model.ymin + 20);
    // The offsets are relative to the current position and kept modulo 65536, so the 16-bit sum
    // still lands on x and y when the window lies at the end of the range.
    const auto dx = static_cast<int16_t>(x - model.cp_x), dy = static_cast<int16_t>(y - model.cp_y);
    log << " bitmap at " << x << "," << y << " rows " << rows << " bytes " << bytes_per_row << " A " << a << " C " << c
        << " orientation " << std::hex << orientation << std::dec;
    // The model raises this flag and does not lower it between calls here, so it is cleared before
    // each bitmap.
    model.outside_contract = false;
    draw_bitmap(bits, rows, bytes_per_row, dx, dy, a, c, orientation);
    if (model.outside_contract) {
      ++skipped;
      // For a call outside the contract the two sides may differ. The model takes over the
      // machine's memory and the machine is moved to the model's position, so the next case starts
      // level.
      sync();
      move_to(model.cp_x, model.cp_y);
      continue;
    }
    ++compared;
    const std::string diff = difference();
    // Stops at the first mismatch, because later cases build on the same memory and would only
    // repeat it.
    ASSERT_EQ(diff, "") << log.text.str();
  }
  // Guards against a generator that skips too much: of the 4000 cases at most 999 may be skipped.
  EXPECT_GT(compared, 3000) << skipped << " skipped";
}

TEST_F(ScreenModel, RandomCursorSequencesMatchTheModel) {
  std::mt19937 rng(7202);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int compared = 0;
  std::vector<std::string> steps;
  for (int i = 0; i < 5000; ++i) {
    // The cursor may be showing at this point. Its state is kept while the bytes under it change,
    // and sync() gives both sides the same bytes, so a later erase must still agree.
    if (i % 500 == 0) scramble(rng), steps.clear();
    std::ostringstream step;
    model.outside_contract = false;
    // Values 4 to 19 place the cursor, about four steps in five. 0 and 1 fall through to the style
    // change when their own extra condition fails.
    const int what = pick(0, 19);
    // The window changes only while the cursor is hidden.
    if (what == 0 && !model.cursor_visible) {
      const Window win = random_window(rng);
      set_window(win.xmin, win.ymin, win.xmax, win.ymax, win.ox, win.oy, win.z);
      step << "window " << win.xmin << "," << win.ymin << ".." << win.xmax << "," << win.ymax << " origin " << win.ox
           << "," << win.oy << " scale " << win.z;
    } else if (what == 1 && pick(0, 9) == 0) {
      // Leaving and entering graphics mode (the BIOS mode set clears video memory) keeps
      // the cursor state and all the drawing state but the divisor.
      call("leave_graphics");
      enter(64);
      // The driver has already reset these two, so the model's fields are set directly with no
      // call to the machine.
      model.scale = 1, model.xor_function = false;
      sync();
      step << "leave_graphics, enter_graphics";
    } else if (what <= 2) {
      // Half the styles are 0, three in eight are 1 and one in eight is any 16-bit value. Sizes
      // run from -3, so zero and negative ones are tried too.
      const uint16_t style = static_cast<uint16_t>(pick(0, 1) ? 0 : pick(0, 3) == 0 ? pick(0, 0xFFFF) : 1);
      const auto size = static_cast<int16_t>(pick(-3, 40));
      set_cursor_style(style, size);
      step << "set_cursor_style " << style << " " << size;
    } else if (what == 3) {
      const int16_t x = static_cast<int16_t>(model.xmin + pick(0, 100)), y = static_cast<int16_t>(model.ymin + pick(0, 100));
      const std::vector<uint8_t> bits(8 * 3, 0xA5);
      move_to(x, y);
      // Drawn whether or not the cursor shows, so both sides must also agree on what a later erase
      // does to the bitmap.
      draw_bitmap(bits, 8, 3, 0, 0, 0, 0, 0);
      step << "bitmap at " << x << "," << y;
    } else {
      // Near the window's corner, its far edges, the screen's edges and row 512.
      const int z = model.scale;
      // Reaches up to 40 units past the window's far edge, but stays below 1024 * z.
      const int span_x = std::min(model.xmax - model.xmin + 40, 1024 * z - 1);
      const int span_y = std::min(model.ymax - model.ymin + 40, 1024 * z - 1);
      int i_x = pick(-30, span_x), i_y = pick(-30, span_y);
      // Undoes the mapping to hit a chosen screen column: with origin 100 and divisor 2, column
      // 1016 comes from (1016 - 100) * 2 = 1832 or from 1833. The last term picks among the units
      // that share a pixel.
      if (pick(0, 2) == 0) i_x = (pick(1000, 1024) - model.origin_x) * z + pick(0, z - 1);
      // Row 512 begins at byte 512 * 128 = 65536, the first one a 16-bit offset can't reach. The
      // next line may replace this choice with a row near the bottom of the screen.
      if (pick(0, 2) == 0) i_y = (pick(495, 520) - model.origin_y) * z + pick(0, z - 1);
      if (pick(0, 3) == 0) i_y = (pick(745, 770) - model.origin_y) * z + pick(0, z - 1);
      // Needed again after the choices above: with origin 0 and divisor 2, column 1024 gives 2048,
      // one more than allowed.
      i_x = std::min(i_x, 1024 * z - 1), i_y = std::min(i_y, 1024 * z - 1);
      // One time in five only the high byte can be set (0, 0x100 or 0x200), which shows which part
      // of the word counts. Otherwise it is 1 three times in four.
      const uint16_t show = static_cast<uint16_t>(pick(0, 4) == 0 ? pick(0, 2) << 8 : pick(0, 3) != 0);
      const auto x = static_cast<int16_t>(model.xmin + i_x), y = static_cast<int16_t>(model.ymin + i_y);
      place_cursor(show, x, y);
      step << "place_cursor " << show << " " << x << " " << y;
    }
    steps.push_back(step.str());
    // Unlike the bitmap test, nothing is skipped here: positions are built to stay in the
    // contract, so leaving it is a failure of the generator.
    if (model.outside_contract) {
      ADD_FAILURE() << "the generator left the contract at " << step.str();
      return;
    }
    ++compared;
    const std::string diff = difference();
    if (diff.empty()) continue;
    std::string trail;
    // Prints at most the last twelve steps, the failing one included, and none from before the
    // last scramble.
    for (size_t k = steps.size() > 12 ? steps.size() - 12 : 0; k < steps.size(); ++k) trail += "\n  " + steps[k];
    FAIL() << "step " << i << ": " << diff << "; the last steps:" << trail;
  }
  EXPECT_EQ(compared, 5000);
}

TEST_F(ScreenModel, RandomRegionsAndBandsMatchTheModel) {
  std::mt19937 rng(7303);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<std::string> steps;
  for (int i = 0; i < 3000; ++i) {
    if (i % 300 == 0) scramble(rng), steps.clear();
    std::ostringstream step;
    std::string descriptor;
    const int what = pick(0, 9);
    if (what <= 2) {
      int x1 = pick(0, 1023), x2 = pick(x1, std::min(1023, x1 + pick(0, 1) * 1023 + 40));
      // Half the rectangles are small, the others may reach the edge of the screen.
      int y1 = pick(0, 767), y2 = pick(y1, std::min(767, y1 + pick(0, 1) * 767 + 30));
      // One rectangle in four is made to cross from row 511 to row 512.
      if (pick(0, 3) == 0) y1 = pick(490, 511), y2 = pick(512, 530);
      // Whole bytes are saved, so the left edge is rounded down to a multiple of 8: x1 13 and x2
      // 30 give (30 - 8) / 8 + 1 = 3 bytes a row.
      const int bytes = (x2 - (x1 & ~7)) / 8 + 1;
      // Holds the rectangle to 0x7F18 = 32536 bytes. At the full 128 bytes a row that leaves 254
      // rows.
      y2 = std::min(y2, y1 + 0x7F18 / bytes - 1);
      save_region(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2), static_cast<int16_t>(y2));
      step << "save_region " << x1 << " " << y1 << " " << x2 << " " << y2;
    } else if (what <= 4) {
      // May come with no save before it, or twice after one save; both sides must then agree on
      // that too.
      restore_region();
      step << "restore_region";
    } else if (what <= 6) {
      // One time in four the band starts near the bottom, so that many of these run past row 767.
      const auto first = static_cast<uint16_t>(pick(0, 3) == 0 ? pick(700, 767) : pick(0, 767));
      const auto count = static_cast<uint16_t>(pick(1, 128));
      descriptor = read_band(first, count);
      step << "read_band " << first << " " << count;
    } else if (what == 7) {
      FarAddress got = h.call(find_operation("get_scratch_buffer"), {}).far_address();
      // This call has no wrapper. The comparison after the step also shows that it left memory and
      // position alone.
      ASSERT_EQ(got, (FarAddress{scratch_segment(), 0}));
      step << "get_scratch_buffer";
    } else {
      // Something drawn over the screen: a few random bytes in all planes.
      for (int k = 0; k < 50; ++k) {
        // Stays on the visible 98304 bytes, so the off-screen save areas are left as they were and
        // a later restore has something to repair. Both sides get the same word, so no sync() is
        // needed.
        const auto a = static_cast<uint32_t>(pick(0, 768 * 128 - 1));
        const auto v = static_cast<uint32_t>(rng());
        h.pc().adapter().set_word(a, v);
        model.words[a] = v;
      }
      step << "scribble";
    }
    steps.push_back(step.str());
    ASSERT_FALSE(model.outside_contract) << "the generator left the contract at " << step.str();
    // A wrong descriptor is reported first; otherwise the whole state is compared.
    const std::string diff = descriptor.empty() ? difference() : descriptor;
    if (diff.empty()) continue;
    std::string trail;
    for (size_t k = steps.size() > 12 ? steps.size() - 12 : 0; k < steps.size(); ++k) trail += "\n  " + steps[k];
    FAIL() << "step " << i << ": " << diff << "; the last steps:" << trail;
  }
}

// Edge cases, each on a screen of stripes with the screen as the clip window:
// compared with the model byte for byte, and the fact that makes each one.
TEST_F(ScreenModel, EdgeCasesMatchTheModel) {
  // steps drives both sides; fact then looks at the result itself, which shows that the edge case
  // really took place and not just that machine and model agree.
  struct Case {
    const char* name;
    std::function<void(ScreenModel&)> steps;
    std::function<void(ScreenModel&)> fact;
  };
  // Only the two top corners are set: 0x80 is column 0 and 0x01 is column 15 of the first row, so
  // each turn or mirror can be told by where they land.
  const std::vector<uint8_t> corners = {0x80, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // 16 × 8, A 15, C 7
  const std::vector<Case> cases = {
      {"three rows of 16 pixels at column 8k + 3 touch three bytes a row",
       [](ScreenModel& t) { t.move_to(83, 10), t.draw_bitmap({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 3, 2, 0, 0, 0, 0, 0); },
       [](ScreenModel& t) { EXPECT_EQ(t.pixel(83, 12), 15); EXPECT_EQ(t.pixel(98, 10), 15); EXPECT_NE(t.pixel(99, 10), 15); }},
      {"a left edge 8 pixels out drops one byte, 9 pixels two",
       [](ScreenModel& t) {
         // Clipping on the left goes by whole bytes. From 92 the second byte starts at 100, the
         // window's edge. From 91 it would start at 99, so it goes too and drawing begins at 107.
         t.set_window(100, 0, 1023, 767, 100, 0, 1);
         t.move_to(92, 10), t.draw_bitmap({0xFF, 0xFF, 0xFF}, 1, 3, 0, 0, 0, 0, 0);
         t.move_to(91, 20), t.draw_bitmap({0xFF, 0xFF, 0xFF}, 1, 3, 0, 0, 0, 0, 0);
       },
       [](ScreenModel& t) { EXPECT_EQ(t.pixel(100, 10), 15); EXPECT_NE(t.pixel(106, 20), 15); EXPECT_EQ(t.pixel(107, 20), 15); }},
      {"a bitmap two rows past ymax loses its last two rows, two above ymin its first two",
       [](ScreenModel& t) {
         // The five rows from 48 reach 52 and lose 51 and 52; the five from 18 lose 18 and 19.
         t.set_window(0, 20, 1023, 50, 0, 20, 1);
         const std::vector<uint8_t> bits(5, 0xFF);
         t.move_to(200, 48), t.draw_bitmap(bits, 5, 1, 0, 0, 0, 0, 0);
         t.move_to(300, 18), t.draw_bitmap(bits, 5, 1, 0, 0, 0, 0, 0);
       },
       [](ScreenModel& t) { EXPECT_EQ(t.pixel(200, 50), 15); EXPECT_NE(t.pixel(200, 51), 15); EXPECT_NE(t.pixel(300, 19), 15); EXPECT_EQ(t.pixel(300, 20), 15); }},
      {"a bitmap above the window draws nothing and still moves the position",
       [](ScreenModel& t) { t.set_window(0, 100, 1023, 767, 0, 100, 1), t.move_to(0, 0), t.draw_bitmap({0xFF, 0xFF}, 2, 1, 40, 97, 0, 0, 0); },
       [](ScreenModel& t) { EXPECT_EQ(t.cp(), (test::Pixel{40, 97})); }},
      {"code 1 puts the stored top-left at the bottom-left, the top-right at the top-left",
       [&](ScreenModel& t) { t.move_to(400, 100), t.draw_bitmap(corners, 16, 1, 0, 0, 15, 7, 1); },
       [](ScreenModel& t) { EXPECT_EQ(t.pixel(400, 115), 15); EXPECT_EQ(t.pixel(400, 100), 15); }},
      {"code 3 puts the stored top-left at row 0, column 7",
       [&](ScreenModel& t) { t.move_to(400, 100), t.draw_bitmap(corners, 16, 1, 0, 0, 15, 7, 3); },
       [](ScreenModel& t) { EXPECT_EQ(t.pixel(407, 100), 15); EXPECT_EQ(t.pixel(407, 115), 15); }},
      {"code 6 draws rows 2, 1, 0; code 4 mirrors within A + 1 pixels",
       [](ScreenModel& t) {
         // Stored row n has only pixel n set, so row 2 drawn first puts its pixel at 502. In the
         // mirrored row pixel 0 moves to column 11, since A 11 means 12 pixels and not the 16
         // stored.
         t.move_to(500, 200), t.draw_bitmap({0x80, 0x00, 0x40, 0x00, 0x20, 0x00}, 3, 2, 0, 0, 11, 2, 6);
         t.move_to(600, 200), t.draw_bitmap({0x80, 0x00}, 1, 2, 0, 0, 11, 0, 4);
       },
       [](ScreenModel& t) { EXPECT_EQ(t.pixel(502, 200), 15); EXPECT_EQ(t.pixel(611, 200), 15); EXPECT_NE(t.pixel(615, 200), 15); }},
      {"code 9 acts as 2 and code 13 as 5",
       [&](ScreenModel& t) {
         for (int code : {2, 9, 5, 13}) {
           const bool turned = code == 5 || code == 13;
           // Codes 2, 9, 5 and 13 land at X 180, 460, 300 and 620.
           t.move_to(static_cast<int16_t>(100 + 40 * code), 300);
           t.draw_bitmap(corners, turned ? 16 : 8, turned ? 1 : 2, 0, 0, 15, 7, static_cast<uint16_t>(code));
         }
       },
       [](ScreenModel& t) {
         // Each pair lies a multiple of 8 pixels apart (280 and 320), so the stripes behind match
         // and whole blocks can be compared, background included.
         for (int y = 300; y < 316; ++y)
           for (int x = 0; x < 16; ++x) {
             ASSERT_EQ(t.pixel(180 + x, y), t.pixel(460 + x, y)) << x << "," << y;
             ASSERT_EQ(t.pixel(300 + x, y), t.pixel(620 + x, y)) << x << "," << y;
           }
       }},
      {"at divisor 2 a 16-pixel bitmap spans 32 units for the clip and is drawn 16 wide",
       [](ScreenModel& t) {
         t.set_window(0, 0, 2047, 1535, 0, 0, 2);
         // From 2016 the 32 units end at 2047, just inside, and pixels 1008 to 1023 are drawn.
         // From 2017 they end at 2048, so the second byte is dropped and drawing stops at 1015.
         t.move_to(2016, 100), t.draw_bitmap({0xFF, 0xFF}, 1, 2, 0, 0, 0, 0, 0);
         t.move_to(2017, 200), t.draw_bitmap({0xFF, 0xFF}, 1, 2, 0, 0, 0, 0, 0);
       },
       [](ScreenModel& t) { EXPECT_EQ(t.pixel(1023, 50), 15); EXPECT_EQ(t.pixel(1015, 100), 15); EXPECT_NE(t.pixel(1016, 100), 15); }},
      {"the arrow is drawn at X 1016 and not at 1017",
       [](ScreenModel& t) { t.place_cursor(1, 1017, 80), t.place_cursor(1, 1016, 40); },
       [](ScreenModel& t) { EXPECT_EQ(t.pixel(1017, 80), t.stripe(1017)); EXPECT_EQ(t.pixel(1016, 40), 15); }},
      {"arrows at rows 752, 760 and 766 have 15, 7 and 1 rows; at 767 none",
       [](ScreenModel& t) {
         // Each arrow is first shown and hidden by itself, then the same rows are visited as
         // moves, where a new place also has to erase the arrow before it. The last place, at row
         // 767, leaves no cursor showing.
         for (int16_t y : {752, 760, 766}) t.place_cursor(1, static_cast<int16_t>(y - 500), y), t.place_cursor(0, 0, 0);
         t.place_cursor(1, 100, 752), t.place_cursor(1, 300, 760), t.place_cursor(1, 500, 766);
         t.place_cursor(1, 700, 767);
       },
       [](ScreenModel& t) { EXPECT_FALSE(t.model.cursor_visible); }},
      {"an arrow at X 5 keeps pixels 0 to 4 and those right of it",
       [](ScreenModel& t) { t.place_cursor(1, 5, 100); },
       [](ScreenModel& t) { EXPECT_EQ(t.pixel(4, 100), t.stripe(4)); EXPECT_EQ(t.pixel(5, 100), 15); EXPECT_EQ(t.pixel(6, 100), 0); EXPECT_EQ(t.pixel(7, 100), t.stripe(7)); }},
      {"overlapping moves and an arrow across row 512 leave no trace",
       [](ScreenModel& t) { t.place_cursor(1, 100, 100), t.place_cursor(1, 103, 104), t.place_cursor(1, 200, 505), t.place_cursor(0, 0, 0); },
       [](ScreenModel& t) { EXPECT_EQ(t.pixel(103, 104), t.stripe(103)); EXPECT_EQ(t.pixel(200, 512), t.stripe(200)); }},
      {"a crosshair of size 10 inverts 21 pixels an arm but the centre",
       [](ScreenModel& t) { t.set_cursor_style(1, 10), t.place_cursor(1, 500, 300); },
       [](ScreenModel& t) { EXPECT_EQ(t.pixel(500, 290), t.stripe(500) ^ 15); EXPECT_EQ(t.pixel(510, 300), t.stripe(510) ^ 15); EXPECT_EQ(t.pixel(500, 300), t.stripe(500)); }},
      {"a style change erases the crosshair; the next place draws the arrow",
       [](ScreenModel& t) { t.set_cursor_style(1, 10), t.place_cursor(1, 500, 300), t.set_cursor_style(0, 10), t.place_cursor(1, 600, 300); },
       [](ScreenModel& t) { EXPECT_EQ(t.pixel(500, 290), t.stripe(500)); EXPECT_EQ(t.pixel(600, 300), 15); }},
      {"hiding twice does nothing the second time",
       [](ScreenModel& t) { t.place_cursor(1, 50, 50), t.place_cursor(0, 60, 60), t.place_cursor(0, 70, 70); },
       [](ScreenModel& t) { EXPECT_EQ(t.pixel(50, 50), t.stripe(50)); }},
      {"save_region (13, 20, 30, 21) saves bytes 1 to 3 of two rows, 6 bytes",
       [](ScreenModel& t) { t.save_region(13, 20, 30, 21); },
       [](ScreenModel& t) { EXPECT_EQ(t.model.words[ScreenReference::kRegionSave + 5], t.model.words[21 * 128 + 3]); }},
      {"two saves and two restores bring back the second rectangle once",
       [](ScreenModel& t) {
         // The second save replaces the first, so rows 0 to 9 can't come back.
         t.save_region(0, 0, 63, 9), t.save_region(100, 500, 300, 520);
         t.set_colour(15), t.move_to(0, 0), t.draw_bitmap(std::vector<uint8_t>(128 * 30, 0xFF), 30, 128, 0, 500, 0, 0, 0);
         // The -500 is relative to (0, 500), where the first bitmap left the position, so this one
         // covers rows 0 to 29. The last restore must leave them filled.
         t.restore_region(), t.draw_bitmap(std::vector<uint8_t>(128 * 30, 0xFF), 30, 128, 0, -500, 0, 0, 0), t.restore_region();
       },
       [](ScreenModel& t) { EXPECT_EQ(t.pixel(5, 5), 15); EXPECT_EQ(t.pixel(5, 505), 15); EXPECT_EQ(t.pixel(150, 505), t.stripe(150)); }},
      {"read_band (760, 16) reads 8 rows and leaves band rows 8 to 15 at 0",
       [](ScreenModel& t) { ASSERT_EQ(t.read_band(760, 16), ""); },
       [](ScreenModel& t) { EXPECT_EQ(t.h.read8({t.scratch_segment(), 8 * 128}), 0); EXPECT_EQ(t.h.read8({t.scratch_segment(), 7 * 128}), 0xFF); }},
      {"a pixel of colour 8 reads as 1",
       [](ScreenModel& t) { t.h.pc().adapter().set_word(0, 0x08000000), t.model.words[0] = 0x08000000; ASSERT_EQ(t.read_band(0, 1), ""); },
       [](ScreenModel& t) { EXPECT_EQ(t.h.read8({t.scratch_segment(), 0}), 0x08); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The calls from here to the colour may still write to video memory, for instance to remove
    // what the case before left, so they come before the stripes are painted.
    call("restore_region");
    set_cursor_style(0, 10);
    set_window(0, 0, 1023, 767, 0, 0, 1);
    set_function(false), set_colour(15);
    // Visible bytes get stripes and off-screen ones 0. As no stripe pixel is 0, a band read from
    // this screen is 0xFF in each byte of a visible row.
    for (uint32_t a = 0; a < ScreenReference::kPlaneBytes; ++a) h.pc().adapter().set_word(a, a < 768 * 128 ? kStripes : 0);
    sync();
    c.steps(*this);
    // EXPECT, so one failing case doesn't keep the fact or the remaining cases from running.
    EXPECT_EQ(difference(), "");
    c.fact(*this);
  }
  // Comes last because the cases need graphics mode. Outside it the buffer's address is 0:0.
  call("leave_graphics");
  EXPECT_EQ(h.call(find_operation("get_scratch_buffer"), {}).far_address(), (FarAddress{0, 0}));
}

}  // namespace
}  // namespace planar16
