// The two fonts' tables, as the text routines read them.
#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string_view>
#include <vector>

#include "planar16/text/bitmap_font.hpp"
#include "planar16/text/stroke_font.hpp"

namespace planar16 {
namespace {

// Checks the bitmap and stroke font tables against layout rules and, for the symbol glyphs,
// against exact stroke words. Bitmap glyphs are examined row by row as bit masks. Stroke glyphs
// are either traced move by move, which yields their inked bounds and final pen position, or
// compared word for word up to the end word. Another test looks at the start indexes themselves,
// to tell the shared empty glyph from the entries that have their own.
bool is_one_of(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }
bool is_capital_or_digit(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

TEST(BitmapFontTest, LayoutOfTheWholeSet) {
  for (int i = 0; i < kBitmapGlyphCount; ++i) {
    const char c = static_cast<char>(kFirstBitmapCode + i);
    SCOPED_TRACE(testing::Message() << "code " << int{kFirstBitmapCode} + i);
    const BitmapGlyph& g = BitmapFont[i];
    // Gathers the ink of all rows into one mask, so a single bit test tells whether a column is
    // used anywhere in the glyph.
    uint8_t columns = 0;
    for (uint8_t row : g) columns = static_cast<uint8_t>(columns | row);
    // Row 0 is the lowest, and rows count upwards. The equality works both ways: a listed
    // character must have ink here and any other must have none.
    EXPECT_EQ(g[0] != 0, is_one_of(c, "gjpqy,;_")) << "the baseline row";
    EXPECT_EQ((columns & 0x01) != 0, is_one_of(c, "_\x7F")) << "the rightmost column";
    if (is_capital_or_digit(c)) {
      EXPECT_TRUE(g[1] != 0 && g[7] != 0) << "capitals and digits fill the seven rows above the baseline row";
    }
    if (is_one_of(c, "acegmnopqrsuvwxyz")) {
      // Rows 1 to 5 hold the body of these letters. Letters with an ascender or a dot, such as b
      // and i, are left out of the list because they may reach higher.
      EXPECT_TRUE(g[7] == 0 && g[6] == 0 && g[5] != 0) << "one x-height";
    }
  }
}

// Where the glyph's pen-down moves reach, and where it leaves the pen.
struct Walk {
  // The bounds start inverted, so the first pen-down point sets all four. A glyph without such a
  // move keeps left above right.
  int left = 1000, right = -1000, top = 1000, bottom = -1000;
  int end_x = 0, end_y = 0;
  int moves = 0;
};

// Follows the moves from (0, 0) until the end word or the end of the span. The span may run on
// past the glyph, so the end word has to stop the walk. Pen-up moves count in moves and shift the
// pen, but do not widen the bounds.
Walk walk(std::span<const uint16_t> words) {
  Walk w;
  int x = 0, y = 0;
  for (const uint16_t word : words) {
    if (word == kEndOfGlyph) break;
    const StrokeMove m = decode_stroke(word);
    ++w.moves;
    if (m.pen_down) {
      // Both ends of the move count, since the pen may have reached the starting point with the
      // pen up.
      for (const auto& [px, py] : {std::pair{x, y}, std::pair{x + m.dx, y + m.dy}}) {
        w.left = std::min(w.left, px);
        w.right = std::max(w.right, px);
        w.top = std::min(w.top, py);
        w.bottom = std::max(w.bottom, py);
      }
    }
    x += m.dx;
    y += m.dy;
  }
  w.end_x = x;
  w.end_y = y;
  return w;
}

// Coordinates are relative to the pen's start on the baseline, with y growing downwards: a capital
// spans -7 to 0 and a descender reaches 2. Code 0x20 is skipped because it is the empty glyph,
// which has no ink to measure.
TEST(StrokeFontTest, MetricsOfThePrintableGlyphs) {
  for (int code = 0x21; code < kPrimaryGlyphCount; ++code) {
    const char c = static_cast<char>(code);
    SCOPED_TRACE(testing::Message() << "code " << code);
    const Walk w = walk(primary_glyph(static_cast<uint8_t>(code)));
    EXPECT_GE(w.left, 0);
    EXPECT_LE(w.right, c == '_' ? 8 : (code == 0x7F ? 6 : 4));
    EXPECT_GE(w.top, -7);
    // The comma and semicolon stay on or above the baseline here, although in the bitmap font they
    // use the lowest row.
    EXPECT_LE(w.bottom, is_one_of(c, "gjpqy_") ? 2 : 0);
    if (is_one_of(c, "gjpqy")) {
      EXPECT_EQ(w.bottom, 2);
    }
    if (is_capital_or_digit(c)) {
      EXPECT_EQ(w.top, -7);
      EXPECT_EQ(w.bottom, 0);
    }
    if (is_one_of(c, "acegmnopqrsuvwxyz")) {
      EXPECT_EQ(w.top, -4);
    }
    // The final pen position is the glyph's advance: 8 units, or 9 for the comma and semicolon,
    // back at the height where it started.
    EXPECT_EQ(w.end_x, is_one_of(c, ",;") ? 9 : 8);
    EXPECT_EQ(w.end_y, 0);
  }
}

TEST(StrokeFontTest, OneEmptyGlyphIsSharedAndEveryOtherEntryHasItsOwn) {
  // Entries are indexes into the common word array, so sharing a glyph means holding the same
  // index.
  const uint16_t empty = StrokeFont.primary[0x20];
  EXPECT_EQ(StrokeFont.words[empty], 0x0008);
  EXPECT_EQ(StrokeFont.words[empty + 1], kEndOfGlyph);
  // One set takes the indexes of both tables, so a glyph shared between primary and alternate
  // would also make the count too small.
  std::set<uint16_t> own;
  for (int code = 0; code < kPrimaryGlyphCount; ++code) {
    const bool shared = code >= 0x16 && code <= 0x20;
    EXPECT_EQ(StrokeFont.primary[code] == empty, shared) << "primary " << code;
    if (!shared) own.insert(StrokeFont.primary[code]);
  }
  for (int code = 0; code < kAlternateGlyphCount; ++code) {
    const bool shared = code >= 0x1B;
    EXPECT_EQ(StrokeFont.alternate[code] == empty, shared) << "alternate " << code;
    if (!shared) own.insert(StrokeFont.alternate[code]);
  }
  // The primary table has 22 glyphs of its own at 0x00 to 0x15 and 95 at 0x21 to 0x7F, together
  // 117. The alternate table has 27, at 0x00 to 0x1A.
  EXPECT_EQ(own.size(), 117u + 27u);
  // Every glyph's words end inside the table, within the longest glyph's moves.
  for (int code = 0; code < kPrimaryGlyphCount; ++code) {
    EXPECT_LE(walk(primary_glyph(static_cast<uint8_t>(code))).moves, kMaxGlyphMoves);
  }
  // With an end word last in the array, a walk from any start index within it stops before running
  // off the end.
  EXPECT_EQ(StrokeFont.words.back(), kEndOfGlyph);
}

struct GivenGlyph {
  uint8_t code;
  std::vector<uint16_t> words;  // without the end word
};

void expect_words(std::span<const uint16_t> glyph, const GivenGlyph& given) {
  SCOPED_TRACE(testing::Message() << "code " << int{given.code});
  // Strictly greater, because the end word is read just after the given words. A failure leaves
  // only this function, so the caller goes on to the next glyph.
  ASSERT_GT(glyph.size(), given.words.size());
  EXPECT_EQ(std::vector<uint16_t>(glyph.begin(), glyph.begin() + given.words.size()), given.words);
  EXPECT_EQ(glyph[given.words.size()], kEndOfGlyph);
}

// Covers the primary codes below the shared empty range, which the metrics test does not reach.
TEST(StrokeFontTest, SymbolsAreTheGivenStrokeWords) {
  const GivenGlyph primary[] = {
      {0x00, {0x8008, 0xFDF8, 0x8300}},
      {0x01, {0x8008, 0xFD00, 0x83F8}},
      {0x02, {0xFD08, 0xFDF8, 0x0300, 0x8008}},
      {0x03, {0x0008, 0xFDF8, 0xFD08, 0x0300, 0x80F8}},
      {0x04, {0x0008, 0xFDF8, 0xFD08, 0x0002, 0x8308, 0x83F8, 0x7D08, 0x80EE}},
      {0x05, {0xFD08, 0xFDF8}},
      {0x06, {0x0008, 0xFDF8, 0xFD08}},
      {0x07, {0xFA06, 0x00FA, 0x8606}},
      {0x08, {0xFB00, 0xFF01, 0x8002, 0x8101, 0x8500}},
      {0x09, {0x7A00, 0x8006, 0x86FD, 0xFAFD}},
      {0x0A, {0xFA00, 0x8306, 0x83FA}},
      {0x0B, {0x7D00, 0xFD06, 0x8600, 0xFDFA}},
      {0x0C, {0x8006, 0x00FD, 0xFDFD, 0xFD03, 0x8303, 0x83FD, 0x7DFD, 0x8006}},
      {0x0D, {0x7A00, 0x8006, 0x06FD, 0xFDFD, 0xFD03, 0x8303, 0x83FD, 0x7DFD, 0x8006}},
      {0x0E, {0x0003, 0xFDFD, 0xFD03, 0x8303, 0x83FD}},
      {0x0F, {0x7A00, 0x8006, 0x06FD, 0xFDFD, 0xFD03, 0x8303, 0x83FD}},
      {0x10, {0x8006, 0x00FD, 0xFDFD, 0xFD03, 0x8303, 0x83FD}},
      {0x11, {0x7A00, 0x8006, 0x8600}},
      {0x12, {0x8008, 0xFA00, 0x06FA, 0xFA00, 0x8008}},
      {0x13, {0x8006, 0xFA00, 0x8006, 0x8600, 0x8006}},
      {0x14, {0x800A, 0xFEFC, 0x8400, 0xFE04}},
      {0x15, {0x000A, 0x80F6, 0xFE04, 0x8400, 0xFEFC}},
  };
  for (const GivenGlyph& g : primary) expect_words(primary_glyph(g.code), g);
}

// Covers every alternate entry that has a glyph of its own; the codes from 0x1B on share the empty
// one.
TEST(StrokeFontTest, AlternateGlyphsAreTheGivenStrokeWords) {
  const GivenGlyph alternate[] = {
      {0x00, {0x800C, 0xFAF4, 0x8600}},
      {0x01, {0x800C, 0xFA00, 0x86F4}},
      {0x02, {0xFC0C, 0xFCF4, 0x0400, 0x800C}},
      {0x03, {0x000C, 0xFCF4, 0xFC0C, 0x0400, 0x80F4}},
      {0x04, {0x000C, 0xFCF4, 0xFC0C, 0x0002, 0x840C, 0x84F4, 0x7C0C, 0x80E6}},
      {0x05, {0xFC0C, 0xFCF4}},
      {0x06, {0x000C, 0xFCF4, 0xFC0C}},
      {0x07, {0xF808, 0x00F8, 0x8808}},
      {0x08, {0xFA00, 0xFE02, 0x8002, 0x8202, 0x8600}},
      {0x09, {0x7800, 0x8008, 0x88FC, 0xF8FC}},
      {0x0A, {0xF800, 0x8408, 0x84F8}},
      {0x0B, {0x7C00, 0xFC08, 0x8800, 0xFCF8}},
      {0x0C, {0x8008, 0x00FC, 0xFCFC, 0xFC04, 0x8404, 0x84FC, 0x7CFC, 0x8008}},
      {0x0D, {0x7800, 0x8008, 0x08FC, 0xFCFC, 0xFC04, 0x8404, 0x84FC, 0x7CFC, 0x8008}},
      {0x0E, {0x0004, 0xFCFC, 0xFC04, 0x8404, 0x84FC}},
      {0x0F, {0x7800, 0x8008, 0x08FC, 0xFCFC, 0xFC04, 0x8404, 0x84FC}},
      {0x10, {0x8008, 0x00FC, 0xFCFC, 0xFC04, 0x8404, 0x84FC}},
      {0x11, {0x7800, 0x8008, 0x8800}},
      {0x12, {0x800C, 0xF800, 0x08F8, 0xF800, 0x800C}},
      {0x13, {0x8008, 0xF800, 0x8008, 0x8800, 0x8008}},
      {0x14, {0x800C, 0xFEFA, 0x8400, 0xFE06}},
      {0x15, {0x000C, 0x80F4, 0xFE06, 0x8400, 0xFEFA}},
      {0x16, {0x7F00, 0x8004, 0x7F00, 0xFEFC, 0xFE04}},
      {0x17, {0x7F00, 0x8004, 0x7FFC, 0xFE04, 0xFEFC}},
      {0x18, {0x7E00, 0x8006, 0x7E00, 0x80FA, 0x7E05, 0x86FC}},
      {0x19, {0x7F07, 0x8100, 0x80F9, 0xFD03, 0xFDFD, 0x8007, 0x8100}},
      {0x1A, {0x0002, 0xFA00, 0x00FE, 0x8007, 0x80FE, 0x8600}},
  };
  for (const GivenGlyph& g : alternate) expect_words(alternate_glyph(g.code), g);
}

}  // namespace
}  // namespace planar16
