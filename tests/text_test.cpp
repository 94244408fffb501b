// Bitmap-font text, the identification banner and stroke-font text, called the way a
// host calls them.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "planar16/driver.hpp"
#include "planar16/entry/image.hpp"
#include "planar16/host/host.hpp"
#include "planar16/text/bitmap_font.hpp"

namespace planar16 {
namespace {

using Picture = std::vector<std::string>;

struct Box {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
  friend bool operator==(const Box&, const Box&) = default;
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.left << "," << b.top << ")-(" << b.right << "," << b.bottom << ")";
}

uint16_t w(int v) { return static_cast<uint16_t>(v); }

// A host with the driver in graphics mode, the whole screen as the clip window, drawing
// in colour 15.
class Screen {
 public:
  Screen() {
    call("set_origin", {0, 0});
    call("set_colour", {15});
  }

  void call(std::string_view name, std::initializer_list<uint16_t> words = {}) {
    const host::CallResult r = h.call(name, words);
    EXPECT_TRUE(r.returned) << name << ": " << r.error;
  }
  // An operation whose parameters are `before`, a far address, then `after`.
  void call_with(std::string_view name, std::initializer_list<int> before, FarAddress str,
                 std::initializer_list<int> after) {
    host::Words words;
    for (int v : before) words.push_back(w(v));
    host::push_far(words, str);
    for (int v : after) words.push_back(w(v));
    const host::CallResult r = h.call(find_operation(name), words);
    EXPECT_TRUE(r.returned) << name << ": " << r.error;
  }
  FarAddress counted(std::string_view bytes) {
    h.begin_call();
    return h.place_counted_string(bytes);
  }
  FarAddress raw(std::initializer_list<uint8_t> bytes) {
    h.begin_call();
    return h.place(std::vector<uint8_t>(bytes));
  }

  void text(int limit, std::string_view str, int x, int y) {
    h.begin_call();
    call_with("text", {limit}, h.place_string(str), {x, y});
  }
  void text_rel(int limit, std::string_view str, int dx, int dy) {
    h.begin_call();
    call_with("text_rel", {limit}, h.place_string(str), {dx, dy});
  }
  void text_p(std::string_view bytes, int x, int y) { call_with("text_p", {}, counted(bytes), {x, y}); }
  void scaled_text(int limit, std::string_view str, int x, int y, int size) {
    h.begin_call();
    call_with("scaled_text", {limit}, h.place_string(str), {x, y, size});
  }
  void scaled_text_p(std::string_view bytes, int x, int y, int size) {
    call_with("scaled_text_p", {}, counted(bytes), {x, y, size});
  }
  void escape() { call_with("scaled_text_p", {}, raw({0x00, 0xFF}), {0, 0, 1}); }

  uint8_t pixel(int x, int y) const { return h.pc().adapter().pixel(x, y); }
  // Rows top to bottom, '#' for a pixel of any colour but 0.
  Picture picture(int x, int y, int width, int height) const {
    Picture p;
    for (int r = 0; r < height; ++r) {
      std::string row;
      for (int c = 0; c < width; ++c) row += pixel(x + c, y + r) != 0 ? '#' : '.';
      p.push_back(row);
    }
    return p;
  }
  Box lit_box(int x0 = 0, int y0 = 0, int x1 = kMaxColumn, int y1 = kMaxRow) const {
    Box b;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        if (pixel(x, y) == 0) continue;
        b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x), std::max(b.bottom, y)};
      }
    }
    return b;
  }
  int lit_pixels() const {
    int n = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) n += pixel(x, y) != 0;
    }
    return n;
  }
  std::vector<uint32_t> planes() const {
    const auto words = h.pc().adapter().words();
    return {words.begin(), words.end()};
  }
  const DrawingState& state() { return h.driver().drawing; }
  Driver& driver() { return h.driver(); }

  host::GraphicsHost h{4};
};

// The picture of `code`'s glyph from its font bytes, top row first.
Picture font_picture(uint8_t code) {
  const BitmapGlyph& g = BitmapFont[(code & 0x7F) - kFirstBitmapCode];
  Picture p;
  for (int k = kGlyphRows - 1; k >= 0; --k) {
    std::string row;
    for (int bit = 7; bit >= 0; --bit) row += (g[k] >> bit) & 1 ? '#' : '.';
    p.push_back(row);
  }
  return p;
}

int bits(uint8_t code) {
  int n = 0;
  for (uint8_t row : BitmapFont[(code & 0x7F) - kFirstBitmapCode]) n += std::popcount(row);
  return n;
}

std::string all_printable() {
  std::string s;
  for (int c = 0x20; c < 0x80; ++c) s += static_cast<char>(c);
  return s;
}

constexpr std::string_view kBlocks = "\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F";

// --- Bitmap text -------------------------------------------------------------------

TEST(BitmapText, LimitDecidesHowManyCharactersAreConverted) {
  struct Case { int limit; int length; int count; };
  // Out of contract: a negative limit converts nothing, and 32767 (whose limit + 1
  // does not fit) converts 255 characters like any limit from 254 on.
  const Case cases[] = {{3, 6, 4}, {10, 2, 2}, {300, 300, 255}, {-1, 5, 0}, {-7, 5, 0}, {32767, 300, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "limit " << c.limit << ", length " << c.length);
    Screen s;
    s.text(c.limit, std::string(c.length, '\x7F'), 0, 100);
    EXPECT_EQ(s.driver().text.conversion_buffer[0], c.count);
    // Cells of eight columns, as many as fit on the row.
    const int cells = std::min(c.count, 127);
    EXPECT_EQ(s.lit_box(), cells == 0 ? Box{} : (Box{0, 93, 8 * cells - 1, 99}));
  }
}

TEST(BitmapText, TheConversionStopsAtTheNulAndKeepsTheBufferBeyondIt) {
  Screen s;
  s.text(50, "ABCDEF", 0, 100);
  s.text(50, "xy", 0, 200);
  const auto& buffer = s.driver().text.conversion_buffer;
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 7), std::string("\x02xyCDEF"));
}

TEST(BitmapText, ClipTestsPerStringThenPerCharacter) {
  struct Case {
    const char* what;
    int x, y;
    Box drawn;  // device pixels: clip (100, 100)-(300, 300) at origin (10, 20)
  };
  const Case cases[] = {
      {"last cell with xi + 8 = xmax", 300 - 16, 200, {194, 113, 209, 119}},
      {"xi + 8 = xmax + 1 ends the string", 300 - 15, 200, {195, 113, 202, 119}},
      {"skipped cells keep their columns", 100 - 12, 200, {14, 113, 61, 119}},
      {"whole string left of xmin", 100 - 8 * 8 - 1, 200, {}},
      {"x beyond xmax", 301, 200, {}},
      {"y = ymin + 7", 150, 107, {60, 20, 123, 26}},
      {"y = ymin + 6", 150, 106, {}},
      {"y = ymax", 150, 300, {60, 213, 123, 219}},
      {"y = ymax + 1", 150, 301, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen s;
    s.call("set_clip", {100, 100, 300, 300});
    s.call("set_origin", {10, 20});
    s.text_p(kBlocks, c.x, c.y);
    EXPECT_EQ(s.lit_box(), c.drawn);
  }
}

TEST(BitmapText, ShiftedGlyphsAreTheAlignedGlyphsMoved) {
  Screen s;
  const std::string all = all_printable();
  for (int shift = 0; shift < 8; ++shift) s.text_p(all, shift, 20 + 12 * shift);
  for (int i = 0; i < 96; ++i) {
    const auto code = static_cast<uint8_t>(0x20 + i);
    SCOPED_TRACE(testing::Message() << "code " << int{code});
    for (int shift = 0; shift < 8; ++shift) {
      // Bottom row (the baseline row) on row y, top row seven rows above it.
      EXPECT_EQ(s.picture(8 * i + shift, 20 + 12 * shift - 7, 8, 8), font_picture(code)) << "shift " << shift;
    }
  }
  // Nothing outside the cells.
  int font_bits = 0;
  for (int i = 0; i < 96; ++i) font_bits += bits(static_cast<uint8_t>(0x20 + i));
  EXPECT_EQ(s.lit_pixels(), 8 * font_bits);
}

TEST(BitmapText, OverbarRowDependsOnTheAlignment) {
  struct Case { int x; int bar_row; };
  for (const Case c : {Case{16, 100 - 10}, Case{17, 100 - 9}}) {
    SCOPED_TRACE(c.x);
    Screen s;
    s.text_p("\xA0", c.x, 100);  // a blank cell with its bar
    EXPECT_EQ(s.lit_box(), (Box{c.x, c.bar_row, c.x + 7, c.bar_row}));
    EXPECT_EQ(s.lit_pixels(), 8);
  }
}

TEST(BitmapText, HighCodes) {
  Screen s;
  // 80h and 9Fh: nothing, not even the bar, but they keep their columns; C1h: "A" with
  // its bar; 1Fh, like every code below 20h: nothing.
  s.text_p("\x80\xC1\x9F\x1F\x41", 16, 100);
  EXPECT_EQ(s.picture(24, 93, 8, 8), font_picture('A'));
  EXPECT_EQ(s.picture(24, 90, 8, 1), Picture{"########"});
  EXPECT_EQ(s.picture(48, 93, 8, 8), font_picture('A'));
  EXPECT_EQ(s.lit_pixels(), 2 * bits('A') + 8);
}

TEST(BitmapText, ACellAcrossRows511And512IsDrawnWhole) {
  Screen s;
  s.text_p("\xC1\x7F", 40, 515);  // rows 508..515, the bar on row 505
  s.text_p("\xC1\x7F", 40, 115);
  EXPECT_EQ(s.picture(40, 503, 16, 13), s.picture(40, 103, 16, 13));
  EXPECT_EQ(s.lit_box(0, 400, kMaxColumn, kMaxRow), (Box{40, 505, 55, 514}));
}

TEST(BitmapText, CurrentPositionIsTheStringsStart) {
  Screen s;
  s.text_p("AB", 30, 40);
  EXPECT_EQ(s.state().cp_x, 30);
  EXPECT_EQ(s.state().cp_y, 40);
  s.call("move_to", {100, 100});
  s.text_rel(10, "AB", 10, 0);
  s.text_rel(10, "AB", 10, 0);
  EXPECT_EQ(s.state().cp_x, 120);
  EXPECT_EQ(s.state().cp_y, 100);
  Screen reference;
  reference.text_p("AB", 30, 40);
  reference.text_p("AB", 110, 100);
  reference.text_p("AB", 120, 100);
  EXPECT_EQ(s.planes(), reference.planes());
}

TEST(BitmapText, AtAScaleDivisorOtherThanOneOnlyThePositionChanges) {
  Screen s;
  s.call("set_scale", {2});
  s.text(10, "AB", 50, 60);
  EXPECT_EQ(s.state().cp_x, 50);
  EXPECT_EQ(s.state().cp_y, 60);
  s.text_p("AB", 70, 80);
  EXPECT_EQ(s.state().cp_x, 70);
  EXPECT_EQ(s.lit_pixels(), 0);
  EXPECT_EQ(s.driver().text.conversion_buffer[0], 0);  // text returned before converting
}

TEST(BitmapText, XorTwiceRestoresTheScreen) {
  Screen s;
  s.call("fill_rect", {0, 50, 400, 120});
  const auto before = s.planes();
  s.call("xor_mode");
  std::string all = all_printable();
  for (char& c : all) c = static_cast<char>(c | 0x80);
  s.text_p(all, 3, 100);
  EXPECT_NE(s.planes(), before);
  s.text_p(all, 3, 100);
  EXPECT_EQ(s.planes(), before);
}

// Out of contract: a clip window and origin that map cells off the screen.
TEST(BitmapText, BytesOffTheScreenAreNotWritten) {
  Screen s;
  s.call("set_origin", {6, 0});  // logical 1015..1022 lands on device 1021..1028
  s.text_p("\x7F", 1015, 300);
  EXPECT_EQ(s.lit_box(), (Box{1021, 293, 1023, 299}));  // no wrap into the next row
  Screen top;
  top.text_p("\xC1", 0, 7);  // the bar would be on row −3
  EXPECT_EQ(top.lit_box(), (Box{0, 0, 6, 6}));
}

TEST(Identification, BannerOnRows21To28FromColumnZero) {
  Screen s;
  s.call("set_clip", {500, 500, 600, 600});
  s.call("set_origin", {3, 4});
  s.call("move_to", {550, 560});
  s.call("show_identification");
  EXPECT_EQ(s.state().cp_x, 550);
  EXPECT_EQ(s.state().cp_y, 560);
  EXPECT_EQ(s.state().clip_xmin, 500);
  EXPECT_EQ(s.state().origin_x, 3);
  // The same bytes as text at (0, 28): the description, then the version from column 360.
  Screen reference;
  reference.text_p(std::string(kDescription) + "   V1.00   21-DEC-26\r\n", 0, 28);
  EXPECT_EQ(s.planes(), reference.planes());
  EXPECT_EQ(s.picture(360 + 3 * 8, 21, 8, 8), font_picture('V'));
  EXPECT_EQ(s.lit_box(), (Box{0, 21, 517, 28}));  // its last visible "1" in columns 512..519
}

// --- Stroke text --------------------------------------------------------------------

TEST(StrokeText, SizeOneAtScaleOneGoesToTheBitmapFontButForALoneSymbol) {
  struct Case { const char* what; std::string str; int scale; bool bitmap; };
  const Case cases[] = {
      {"two capitals", "AB", 1, true},
      {"the single character 41h", "A", 1, true},
      {"the single character 21h", "!", 1, true},
      {"the single character 07h", "\x07", 1, false},
      {"two symbols", "\x07\x07", 1, true},
      {"scale divisor 2", "AB", 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen s, bitmap;
    for (Screen* screen : {&s, &bitmap}) screen->call("set_scale", {w(c.scale)});
    s.scaled_text_p(c.str, 200, 300, 1);
    bitmap.text_p(c.str, 200, 300);
    if (c.bitmap) {
      EXPECT_EQ(s.planes(), bitmap.planes());
    } else {
      EXPECT_NE(s.planes(), bitmap.planes());
    }
  }
  // 07h in the stroke font: the 6 × 6 cross.
  Screen s;
  s.scaled_text_p("\x07", 200, 300, 1);
  EXPECT_EQ(s.picture(200, 294, 7, 7), (Picture{"#.....#", ".#...#.", "..#.#..", "...#...",
                                                "..#.#..", ".#...#.", "#.....#"}));
  EXPECT_EQ(s.lit_pixels(), 13);
}

TEST(StrokeText, SizeTwoMetrics) {
  Screen s;
  s.scaled_text_p("AA", 100, 200, 2);
  EXPECT_EQ(s.lit_box(0, 0, 111, kMaxRow), (Box{100, 186, 108, 200}));
  EXPECT_EQ(s.lit_box(112, 0, kMaxColumn, kMaxRow), (Box{116, 186, 124, 200}));
  EXPECT_EQ(s.picture(100, 186, 9, 15), s.picture(116, 186, 9, 15));
  EXPECT_EQ(s.state().cp_x, 100);
  EXPECT_EQ(s.state().cp_y, 200);
}

TEST(StrokeText, NegativeSizeStacksACharacterColumn) {
  Screen s;
  s.scaled_text_p("AB", 100, 200, -1);
  EXPECT_EQ(s.lit_box(0, 0, kMaxColumn, 200), (Box{100, 193, 104, 200}));
  EXPECT_EQ(s.lit_box(0, 201, kMaxColumn, kMaxRow), (Box{100, 203, 104, 210}));
  EXPECT_EQ(s.state().cp_x, 100);
  EXPECT_EQ(s.state().cp_y, 200);
  // "," ends one unit further right: the rest of the column moves one unit right.
  Screen comma;
  comma.scaled_text_p(",B", 100, 200, -1);
  EXPECT_EQ(comma.lit_box(0, 201, kMaxColumn, kMaxRow), (Box{101, 203, 105, 210}));
}

TEST(StrokeText, OverbarAtSizeThree) {
  Screen s, plain;
  s.scaled_text_p("\xC1", 100, 200, 3);
  plain.scaled_text_p("A", 100, 200, 3);
  // "A" as without the bit, under a 24-unit line 24 units above the origin.
  EXPECT_EQ(s.picture(100, 177, 30, 24), plain.picture(100, 177, 30, 24));
  EXPECT_EQ(s.lit_box(0, 0, kMaxColumn, 176), (Box{100, 176, 124, 176}));
  EXPECT_EQ(s.state().cp_x, 100);
  EXPECT_EQ(s.state().cp_y, 200);
}

TEST(StrokeText, SizeZeroAndTheEmptyStringDrawNothing) {
  Screen s;
  s.scaled_text_p("AB", 100, 200, 0);
  s.scaled_text_p("", 100, 200, 3);
  EXPECT_EQ(s.lit_pixels(), 0);
  EXPECT_EQ(s.state().cp_x, 100);
  EXPECT_EQ(s.state().cp_y, 200);
}

// The arrowhead 02h: 8 × 6 in the primary table, 12 × 8 in the alternate one.
constexpr Box kArrowhead = {200, 294, 208, 300};
constexpr Box kLargeArrowhead = {200, 292, 212, 300};

TEST(StrokeText, TheEscapeSelectsTheAlternateGlyphForOneCharacter) {
  struct Case {
    const char* what;
    std::function<void(Screen&)> between;  // what the host draws after the escape
    Box arrowhead;
  };
  const Case cases[] = {
      {"right after the escape", [](Screen&) {}, kLargeArrowhead},
      {"after \"A\", which used it up", [](Screen& s) { s.scaled_text_p("A", 600, 600, 2); },
       kArrowhead},
      {"after an empty string, which cleared it",
       [](Screen& s) { s.call_with("scaled_text_p", {}, s.raw({0x00, 0x00}), {600, 600, 2}); }, kArrowhead},
      {"after size 0, which cleared it", [](Screen& s) { s.scaled_text_p("AB", 600, 600, 0); }, kArrowhead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen s;
    s.call("move_to", {7, 9});
    s.escape();
    EXPECT_EQ(s.state().cp_x, 7);  // the escape draws nothing and leaves the position
    EXPECT_EQ(s.state().cp_y, 9);
    EXPECT_EQ(s.lit_pixels(), 0);
    c.between(s);
    s.scaled_text_p("\x02", 200, 300, 1);
    EXPECT_EQ(s.lit_box(0, 0, 500, 500), c.arrowhead);
  }
}

TEST(StrokeText, OnlyTheFirstCharacterAfterTheEscapeIsAlternate) {
  Screen s;
  s.escape();
  s.scaled_text_p("\x02\x02", 200, 300, 2);
  // The large head ends at (224, 292); the normal one after it spans 16 × 12 from there.
  EXPECT_EQ(s.lit_box(), (Box{200, 280, 240, 300}));
}

TEST(StrokeText, ASubstitutedStringClearsTheEscape) {
  Screen s;
  s.escape();
  s.scaled_text_p("AB", 600, 600, 1);  // drawn in the bitmap font
  s.scaled_text_p("\x02", 200, 300, 1);
  EXPECT_EQ(s.lit_box(0, 0, 500, 500), kArrowhead);
}

TEST(StrokeText, TheRelativeFormHasNoEscape) {
  Screen s;
  s.escape();
  s.call("move_to", {10, 20});
  s.call_with("scaled_text_p_rel", {}, s.raw({0x00, 0xFF}), {5, 6, 1});
  EXPECT_EQ(s.state().cp_x, 15);
  EXPECT_EQ(s.state().cp_y, 26);
  EXPECT_EQ(s.lit_pixels(), 0);
  s.scaled_text_p("\x02", 200, 300, 1);  // the escape was cleared
  EXPECT_EQ(s.lit_box(), kArrowhead);
}

// A NUL-terminated string cannot carry the escape: an empty one converts to count 0
// with whatever an earlier conversion left after it, and that is still just empty.
TEST(StrokeText, AnEmptyConvertedStringIsNotAnEscape) {
  Screen s;
  s.scaled_text(10, "\xFF", 600, 600, 2);
  s.scaled_text(10, "", 600, 600, 2);
  ASSERT_EQ(s.driver().text.conversion_buffer[1], 0xFF);
  s.scaled_text_p("\x02", 200, 300, 1);
  EXPECT_EQ(s.lit_box(0, 0, 500, 500), kArrowhead);
}

TEST(StrokeText, XorTwiceRestoresTheScreen) {
  Screen s;
  s.call("fill_rect", {0, 250, 700, 330});
  const auto before = s.planes();
  s.call("xor_mode");
  std::string symbols;
  for (int c = 0; c < 0x20; ++c) symbols += static_cast<char>(c | (c & 1 ? 0x80 : 0));
  for (int pass = 0; pass < 2; ++pass) {
    s.scaled_text_p(all_printable(), 3, 300, 2);
    s.escape();
    s.scaled_text_p(symbols, 5, 330, 2);
    EXPECT_EQ(s.planes() == before, pass == 1);
  }
}

// --- Every form --------------------------------------------------------------------

// Each form sets its own registers: clear_rect leaves the map mask at all four planes,
// so a form that relied on it would draw colour 15 instead of 5.
TEST(TextForms, DrawInTheCurrentColour) {
  struct Case { const char* what; std::function<void(Screen&)> draw; };
  const Case cases[] = {
      {"text_p", [](Screen& s) { s.text_p("AB\xC1", 100, 200); }},
      {"text", [](Screen& s) { s.text(10, "AB", 100, 200); }},
      {"show_identification", [](Screen& s) { s.call("show_identification"); }},
      {"stroke text", [](Screen& s) { s.scaled_text_p("AB\xC1", 100, 200, 2); }},
      {"substituted stroke text", [](Screen& s) { s.scaled_text_p("AB", 100, 200, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen s;
    s.call("clear_rect", {0, 0, 20, 20});
    s.call("set_colour", {5});
    c.draw(s);
    int lit = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        if (s.pixel(x, y) == 0) continue;
        ++lit;
        ASSERT_EQ(s.pixel(x, y), 5) << x << "," << y;
      }
    }
    EXPECT_GT(lit, 0);
  }
}

// The relative forms move the current position by their offset and the converted
// forms set it, then draw exactly what the counted form draws from there; the stroke
// forms convert at any scale divisor.
TEST(TextForms, RelativeAndConvertedFormsDrawAtTheirStartPoint) {
  struct Case {
    const char* what;
    int scale;
    std::function<void(Screen&)> draw;       // from the current position (100, 200)
    std::function<void(Screen&)> reference;  // the same at (110, 195)
  };
  const auto relative = [](Screen& s, std::string_view name, int size) {
    s.h.begin_call();
    s.call_with(name, {10}, s.h.place_string("AB"), {10, -5, size});
  };
  const Case cases[] = {
      {"text_p_rel", 1, [](Screen& s) { s.call_with("text_p_rel", {}, s.counted("AB"), {10, -5}); },
       [](Screen& s) { s.text_p("AB", 110, 195); }},
      {"scaled_text_p_rel", 1,
       [](Screen& s) { s.call_with("scaled_text_p_rel", {}, s.counted("AB"), {10, -5, 2}); },
       [](Screen& s) { s.scaled_text_p("AB", 110, 195, 2); }},
      {"scaled_text_p_rel substituted", 1,
       [](Screen& s) { s.call_with("scaled_text_p_rel", {}, s.counted("AB"), {10, -5, 1}); },
       [](Screen& s) { s.text_p("AB", 110, 195); }},
      {"scaled_text_rel", 1, [&](Screen& s) { relative(s, "scaled_text_rel", 2); },
       [](Screen& s) { s.scaled_text_p("AB", 110, 195, 2); }},
      {"scaled_text_rel at scale divisor 2", 2, [&](Screen& s) { relative(s, "scaled_text_rel", 1); },
       [](Screen& s) { s.scaled_text_p("AB", 110, 195, 1); }},
      {"scaled_text at scale divisor 2", 2, [](Screen& s) { s.scaled_text(10, "AB", 110, 195, 1); },
       [](Screen& s) { s.scaled_text_p("AB", 110, 195, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen s, reference;
    for (Screen* screen : {&s, &reference}) screen->call("set_scale", {w(c.scale)});
    s.call("move_to", {100, 200});
    c.draw(s);
    EXPECT_EQ(s.state().cp_x, 110);
    EXPECT_EQ(s.state().cp_y, 195);
    c.reference(reference);
    EXPECT_GT(s.lit_pixels(), 0);
    EXPECT_EQ(s.planes(), reference.planes());
  }
}

}  // namespace
}  // namespace planar16
