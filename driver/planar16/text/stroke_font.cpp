#include "planar16/text/stroke_font.hpp"

#include "planar16/base/string_view.hpp"
#include "planar16/base/types.hpp"

namespace planar16 {
namespace {

// Glyphs are written as their moves: D(dx, dy) draws a line to the pen's position plus
// (dx, dy), U(dx, dy) moves without drawing; y grows downwards, so capitals rise from
// y = 0 to y = −7, lower case to −4, and descenders reach +2. A move that a stroke
// word cannot hold stops the compilation: a constant expression cannot call
// glyph_rejected, so the compiler names the call and its reason.
void glyph_rejected(const char*) {}

struct Move {
  int dx;
  int dy;
  bool pen_down;
};

constexpr Move checked(int dx, int dy, bool pen_down) {
  if (dx < -128 || dx > 127 || dy < -64 || dy > 63) glyph_rejected("move too long for a stroke word");
  if (!pen_down && dx == 0 && dy == 0) glyph_rejected("a pen-up move of (0, 0) reads as the end word");
  return {dx, dy, pen_down};
}
constexpr Move D(int dx, int dy) { return checked(dx, dy, true); }
constexpr Move U(int dx, int dy) { return checked(dx, dy, false); }

constexpr uint16_t stroke_word(Move m) {
  return static_cast<uint16_t>((m.pen_down ? kPenDown : 0) | ((m.dy & 0x7F) << 8) | (m.dx & 0xFF));
}

struct GlyphMoves {
  Array<Move, kMaxGlyphMoves> moves{};
  int count = 0;

  template <class... M>
  constexpr GlyphMoves(M... list) {
    if (sizeof...(M) == 0 || sizeof...(M) > kMaxGlyphMoves) glyph_rejected("a glyph has 1 to 17 moves");
    ((moves[count++] = list), ...);
  }
  constexpr bool operator==(const GlyphMoves& other) const {
    if (count != other.count) return false;
    for (int i = 0; i < count; ++i) {
      if (stroke_word(moves[i]) != stroke_word(other.moves[i])) return false;
    }
    return true;
  }
};

// Primary codes 16h to 20h and alternate codes 1Bh to 1Fh all share this one glyph.
constexpr GlyphMoves kEmptyGlyph = {U(8, 0)};

// The symbols 00h–15h, then the printable characters; every printable glyph ends 8
// units right of its origin on the baseline, "," and ";" 9.
constexpr Array<GlyphMoves, kPrimaryGlyphCount> PrimaryMoves = {{
    // 00h triangle, right angle at the left
    {D(8, 0), D(-8, -3), D(0, 3)},
    // 01h triangle, right angle at the right
    {D(8, 0), D(0, -3), D(-8, 3)},
    // 02h arrowhead pointing right, with shaft
    {D(8, -3), D(-8, -3), U(0, 3), D(8, 0)},
    // 03h arrowhead pointing left, with shaft
    {U(8, 0), D(-8, -3), D(8, -3), U(0, 3), D(-8, 0)},
    // 04h double arrowhead, with shaft
    {U(8, 0), D(-8, -3), D(8, -3), U(2, 0), D(8, 3), D(-8, 3), U(8, -3), D(-18, 0)},
    // 05h chevron pointing right
    {D(8, -3), D(-8, -3)},
    // 06h chevron pointing left
    {U(8, 0), D(-8, -3), D(8, -3)},
    // 07h cross
    {D(6, -6), U(-6, 0), D(6, 6)},
    // 08h arch
    {D(0, -5), D(1, -1), D(2, 0), D(1, 1), D(0, 5)},
    // 09h triangle pointing down
    {U(0, -6), D(6, 0), D(-3, 6), D(-3, -6)},
    // 0Ah triangle pointing right
    {D(0, -6), D(6, 3), D(-6, 3)},
    // 0Bh triangle pointing left
    {U(0, -3), D(6, -3), D(0, 6), D(-6, -3)},
    // 0Ch diamond on a base line, middle line
    {D(6, 0), U(-3, 0), D(-3, -3), D(3, -3), D(3, 3), D(-3, 3), U(-3, -3), D(6, 0)},
    // 0Dh diamond under a top line, middle line
    {U(0, -6), D(6, 0), U(-3, 6), D(-3, -3), D(3, -3), D(3, 3), D(-3, 3), U(-3, -3), D(6, 0)},
    // 0Eh diamond
    {U(3, 0), D(-3, -3), D(3, -3), D(3, 3), D(-3, 3)},
    // 0Fh diamond under a top line
    {U(0, -6), D(6, 0), U(-3, 6), D(-3, -3), D(3, -3), D(3, 3), D(-3, 3)},
    // 10h diamond on a base line
    {D(6, 0), U(-3, 0), D(-3, -3), D(3, -3), D(3, 3), D(-3, 3)},
    // 11h corner
    {U(0, -6), D(6, 0), D(0, 6)},
    // 12h two offset corners
    {D(8, 0), D(0, -6), U(-6, 6), D(0, -6), D(8, 0)},
    // 13h pulse
    {D(6, 0), D(0, -6), D(6, 0), D(0, 6), D(6, 0)},
    // 14h arrow pointing right
    {D(10, 0), D(-4, -2), D(0, 4), D(4, -2)},
    // 15h arrow pointing left
    {U(10, 0), D(-10, 0), D(4, -2), D(0, 4), D(-4, -2)},
    kEmptyGlyph,  // 16h
    kEmptyGlyph,  // 17h
    kEmptyGlyph,  // 18h
    kEmptyGlyph,  // 19h
    kEmptyGlyph,  // 1Ah
    kEmptyGlyph,  // 1Bh
    kEmptyGlyph,  // 1Ch
    kEmptyGlyph,  // 1Dh
    kEmptyGlyph,  // 1Eh
    kEmptyGlyph,  // 1Fh
    kEmptyGlyph,  // 20h space
    /* 21h ! */ {U(2, -7), D(0, 5), U(0, 2), D(0, -1), U(6, 1)},
    /* 22h " */ {U(1, -7), D(0, 2), U(2, -2), D(0, 2), U(5, 5)},
    /* 23h # */ {U(1, -6), D(0, 5), U(2, -5), D(0, 5), U(-3, -4), D(4, 0), U(-4, 3), D(4, 0),
                 U(4, 2)},
    /* 24h $ */ {U(4, -6), D(-3, 0), D(-1, 1), D(1, 1), D(2, 0), D(1, 1), D(0, 1), D(-1, 1),
                 D(-3, 0), U(2, -6), D(0, 7), U(6, 0)},
    /* 25h % */ {D(4, -7), U(-4, 0), D(1, 0), D(0, 1), D(-1, 0), D(0, -1), U(3, 6), D(1, 0),
                 D(0, 1), D(-1, 0), D(0, -1), U(5, 1)},
    /* 26h & */ {U(4, 0), D(-3, -5), D(0, -1), D(1, -1), D(1, 1), D(0, 1), D(-3, 3), D(0, 1),
                 D(1, 1), D(1, 0), D(2, -2), U(4, 2)},
    /* 27h ' */ {U(2, -7), D(0, 2), U(6, 5)},
    /* 28h ( */ {U(3, -7), D(-2, 2), D(0, 3), D(2, 2), U(5, 0)},
    /* 29h ) */ {U(1, -7), D(2, 2), D(0, 3), D(-2, 2), U(7, 0)},
    /* 2Ah * */ {U(2, -6), D(0, 4), U(-2, -3), D(4, 2), U(-4, 0), D(4, -2), U(4, 5)},
    /* 2Bh + */ {U(2, -5), D(0, 4), U(-2, -2), D(4, 0), U(4, 3)},
    /* 2Ch , */ {U(2, 0), D(2, -2), D(-1, 0), D(0, 1), U(6, 1)},
    /* 2Dh - */ {U(0, -3), D(4, 0), U(4, 3)},
    /* 2Eh . */ {U(2, 0), D(1, 0), D(0, -1), D(-1, 0), D(0, 1), U(6, 0)},
    /* 2Fh / */ {D(4, -7), U(4, 7)},
    /* 30h 0 */ {U(1, 0), D(-1, -1), D(0, -5), D(1, -1), D(2, 0), D(1, 1), D(0, 5), D(-1, 1),
                 D(-2, 0), U(-1, -1), D(4, -5), U(4, 6)},
    /* 31h 1 */ {U(1, -6), D(1, -1), D(0, 7), U(-1, 0), D(2, 0), U(5, 0)},
    /* 32h 2 */ {U(0, -6), D(1, -1), D(2, 0), D(1, 1), D(0, 2), D(-4, 4), D(4, 0), U(4, 0)},
    /* 33h 3 */ {U(0, -6), D(1, -1), D(2, 0), D(1, 1), D(0, 1), D(-1, 1), D(-1, 0), U(1, 0),
                 D(1, 1), D(0, 2), D(-1, 1), D(-2, 0), D(-1, -1), U(8, 1)},
    /* 34h 4 */ {U(3, 0), D(0, -7), D(-3, 5), D(4, 0), U(4, 2)},
    /* 35h 5 */ {U(4, -7), D(-4, 0), D(0, 3), D(3, 0), D(1, 1), D(0, 2), D(-1, 1), D(-2, 0),
                 D(-1, -1), U(8, 1)},
    /* 36h 6 */ {U(4, -6), D(-1, -1), D(-2, 0), D(-1, 1), D(0, 5), D(1, 1), D(2, 0), D(1, -1),
                 D(0, -2), D(-1, -1), D(-3, 0), U(8, 4)},
    /* 37h 7 */ {U(0, -7), D(4, 0), D(0, 1), D(-3, 6), U(7, 0)},
    /* 38h 8 */ {U(1, -4), D(-1, -1), D(0, -1), D(1, -1), D(2, 0), D(1, 1), D(0, 1), D(-1, 1),
                 D(-2, 0), D(-1, 1), D(0, 2), D(1, 1), D(2, 0), D(1, -1), D(0, -2), D(-1, -1),
                 U(5, 4)},
    /* 39h 9 */ {U(4, -3), D(-3, 0), D(-1, -1), D(0, -2), D(1, -1), D(2, 0), D(1, 1), D(0, 5),
                 D(-1, 1), D(-2, 0), D(-1, -1), U(8, 1)},
    /* 3Ah : */ {U(2, -4), D(1, 0), D(0, -1), D(-1, 0), D(0, 1), U(0, 4), D(1, 0), D(0, -1),
                 D(-1, 0), D(0, 1), U(6, 0)},
    /* 3Bh ; */ {U(3, -4), D(1, 0), D(0, -1), D(-1, 0), D(0, 1), U(-1, 4), D(2, -2), D(-1, 0),
                 D(0, 1), U(6, 1)},
    /* 3Ch < */ {U(4, -5), D(-4, 2), D(4, 2), U(4, 1)},
    /* 3Dh = */ {U(0, -4), D(4, 0), U(-4, 2), D(4, 0), U(4, 2)},
    /* 3Eh > */ {U(0, -5), D(4, 2), D(-4, 2), U(8, 1)},
    /* 3Fh ? */ {U(0, -6), D(1, -1), D(2, 0), D(1, 1), D(0, 1), D(-2, 2), D(0, 1), U(0, 2),
                 D(0, -1), U(6, 1)},
    /* 40h @ */ {U(4, 0), D(-3, 0), D(-1, -1), D(0, -5), D(1, -1), D(2, 0), D(1, 1), D(0, 4),
                 D(-2, 0), D(0, -3), D(2, 0), U(4, 5)},
    /* 41h A */ {D(0, -6), D(1, -1), D(2, 0), D(1, 1), D(0, 6), U(0, -3), D(-4, 0), U(8, 3)},
    /* 42h B */ {D(0, -7), D(3, 0), D(1, 1), D(0, 1), D(-1, 1), D(-3, 0), U(3, 0), D(1, 1), D(0, 2),
                 D(-1, 1), D(-3, 0), U(8, 0)},
    /* 43h C */ {U(4, -6), D(-1, -1), D(-2, 0), D(-1, 1), D(0, 5), D(1, 1), D(2, 0), D(1, -1),
                 U(4, 1)},
    /* 44h D */ {D(0, -7), D(3, 0), D(1, 1), D(0, 5), D(-1, 1), D(-3, 0), U(8, 0)},
    /* 45h E */ {U(4, -7), D(-4, 0), D(0, 7), D(4, 0), U(-4, -4), D(3, 0), U(5, 4)},
    /* 46h F */ {U(4, -7), D(-4, 0), D(0, 7), U(0, -4), D(3, 0), U(5, 4)},
    /* 47h G */ {U(4, -6), D(-1, -1), D(-2, 0), D(-1, 1), D(0, 5), D(1, 1), D(2, 0), D(1, -1),
                 D(0, -2), D(-2, 0), U(6, 3)},
    /* 48h H */ {D(0, -7), U(4, 0), D(0, 7), U(-4, -4), D(4, 0), U(4, 4)},
    /* 49h I */ {U(1, -7), D(2, 0), U(-1, 0), D(0, 7), U(-1, 0), D(2, 0), U(5, 0)},
    /* 4Ah J */ {U(2, -7), D(2, 0), D(0, 6), D(-1, 1), D(-2, 0), D(-1, -1), U(8, 1)},
    /* 4Bh K */ {D(0, -7), U(4, 0), D(-4, 4), U(1, -1), D(3, 4), U(4, 0)},
    /* 4Ch L */ {U(0, -7), D(0, 7), D(4, 0), U(4, 0)},
    /* 4Dh M */ {D(0, -7), D(2, 4), D(2, -4), D(0, 7), U(4, 0)},
    /* 4Eh N */ {D(0, -7), D(4, 7), D(0, -7), U(4, 7)},
    /* 4Fh O */ {U(1, 0), D(-1, -1), D(0, -5), D(1, -1), D(2, 0), D(1, 1), D(0, 5), D(-1, 1),
                 D(-2, 0), U(7, 0)},
    /* 50h P */ {D(0, -7), D(3, 0), D(1, 1), D(0, 2), D(-1, 1), D(-3, 0), U(8, 3)},
    /* 51h Q */ {U(1, 0), D(-1, -1), D(0, -5), D(1, -1), D(2, 0), D(1, 1), D(0, 5), D(-1, 1),
                 D(-2, 0), U(1, -2), D(2, 2), U(4, 0)},
    /* 52h R */ {D(0, -7), D(3, 0), D(1, 1), D(0, 2), D(-1, 1), D(-3, 0), U(2, 0), D(2, 3),
                 U(4, 0)},
    /* 53h S */ {U(4, -6), D(-1, -1), D(-2, 0), D(-1, 1), D(0, 1), D(1, 1), D(2, 0), D(1, 1),
                 D(0, 2), D(-1, 1), D(-2, 0), D(-1, -1), U(8, 1)},
    /* 54h T */ {U(0, -7), D(4, 0), U(-2, 0), D(0, 7), U(6, 0)},
    /* 55h U */ {U(0, -7), D(0, 6), D(1, 1), D(2, 0), D(1, -1), D(0, -6), U(4, 7)},
    /* 56h V */ {U(0, -7), D(2, 7), D(2, -7), U(4, 7)},
    /* 57h W */ {U(0, -7), D(0, 7), D(2, -4), D(2, 4), D(0, -7), U(4, 7)},
    /* 58h X */ {D(4, -7), U(-4, 0), D(4, 7), U(4, 0)},
    /* 59h Y */ {U(0, -7), D(2, 3), D(2, -3), U(-2, 3), D(0, 4), U(6, 0)},
    /* 5Ah Z */ {U(0, -7), D(4, 0), D(-4, 7), D(4, 0), U(4, 0)},
    /* 5Bh [ */ {U(3, -7), D(-2, 0), D(0, 7), D(2, 0), U(5, 0)},
    /* 5Ch backslash */ {U(0, -7), D(4, 7), U(4, 0)},
    /* 5Dh ] */ {U(1, -7), D(2, 0), D(0, 7), D(-2, 0), U(7, 0)},
    /* 5Eh ^ */ {U(0, -5), D(2, -2), D(2, 2), U(4, 5)},
    /* 5Fh _ */ {U(0, 2), D(8, 0), U(0, -2)},
    /* 60h ` */ {U(1, -7), D(1, 1), U(6, 6)},
    /* 61h a */ {U(4, -4), D(0, 4), U(0, -3), D(-1, -1), D(-2, 0), D(-1, 1), D(0, 2), D(1, 1),
                 D(2, 0), D(1, -1), U(4, 1)},
    /* 62h b */ {U(0, -7), D(0, 7), D(3, 0), D(1, -1), D(0, -2), D(-1, -1), D(-3, 0), U(8, 4)},
    /* 63h c */ {U(4, -3), D(-1, -1), D(-2, 0), D(-1, 1), D(0, 2), D(1, 1), D(2, 0), D(1, -1),
                 U(4, 1)},
    /* 64h d */ {U(4, -7), D(0, 7), D(-3, 0), D(-1, -1), D(0, -2), D(1, -1), D(3, 0), U(4, 4)},
    /* 65h e */ {U(0, -2), D(4, 0), D(0, -1), D(-1, -1), D(-2, 0), D(-1, 1), D(0, 2), D(1, 1),
                 D(3, 0), U(4, 0)},
    /* 66h f */ {U(4, -6), D(-1, -1), D(-1, 0), D(-1, 1), D(0, 6), U(-1, -4), D(3, 0), U(5, 4)},
    /* 67h g */ {U(1, 2), D(2, 0), D(1, -1), D(0, -5), D(-3, 0), D(-1, 1), D(0, 2), D(1, 1),
                 D(3, 0), U(4, 0)},
    /* 68h h */ {U(0, -7), D(0, 7), U(0, -3), D(1, -1), D(2, 0), D(1, 1), D(0, 3), U(4, 0)},
    /* 69h i */ {U(1, -4), D(1, 0), D(0, 4), U(0, -6), D(0, -1), U(6, 7)},
    /* 6Ah j */ {U(2, -4), D(1, 0), D(0, 5), D(-1, 1), D(-1, 0), D(-1, -1), U(3, -7), D(0, -1),
                 U(5, 7)},
    /* 6Bh k */ {U(0, -7), D(0, 7), U(3, -4), D(-3, 3), U(1, -1), D(3, 2), U(4, 0)},
    /* 6Ch l */ {U(1, -7), D(1, 0), D(0, 6), D(1, 1), U(5, 0)},
    /* 6Dh m */ {U(0, -4), D(0, 4), U(0, -3), D(1, -1), D(1, 1), D(0, 3), U(0, -3), D(1, -1),
                 D(1, 1), D(0, 3), U(4, 0)},
    /* 6Eh n */ {U(0, -4), D(0, 4), U(0, -3), D(1, -1), D(2, 0), D(1, 1), D(0, 3), U(4, 0)},
    /* 6Fh o */ {U(1, 0), D(-1, -1), D(0, -2), D(1, -1), D(2, 0), D(1, 1), D(0, 2), D(-1, 1),
                 D(-2, 0), U(7, 0)},
    /* 70h p */ {U(0, 2), D(0, -6), D(3, 0), D(1, 1), D(0, 2), D(-1, 1), D(-3, 0), U(8, 0)},
    /* 71h q */ {U(4, 2), D(0, -6), D(-3, 0), D(-1, 1), D(0, 2), D(1, 1), D(3, 0), U(4, 0)},
    /* 72h r */ {U(0, -4), D(0, 4), U(0, -3), D(1, -1), D(2, 0), D(1, 1), U(4, 3)},
    /* 73h s */ {U(4, -3), D(-1, -1), D(-2, 0), D(-1, 1), D(1, 1), D(2, 0), D(1, 1), D(-1, 1),
                 D(-2, 0), D(-1, -1), U(8, 1)},
    /* 74h t */ {U(1, -6), D(0, 5), D(1, 1), D(1, 0), D(1, -1), U(-4, -3), D(3, 0), U(5, 4)},
    /* 75h u */ {U(0, -4), D(0, 3), D(1, 1), D(2, 0), D(1, -1), U(0, -3), D(0, 4), U(4, 0)},
    /* 76h v */ {U(0, -4), D(2, 4), D(2, -4), U(4, 4)},
    /* 77h w */ {U(0, -4), D(1, 4), D(1, -3), D(1, 3), D(1, -4), U(4, 4)},
    /* 78h x */ {U(0, -4), D(4, 4), U(-4, 0), D(4, -4), U(4, 4)},
    /* 79h y */ {U(0, -4), D(0, 3), D(1, 1), D(2, 0), D(1, -1), U(0, -3), D(0, 5), D(-1, 1),
                 D(-2, 0), D(-1, -1), U(8, -1)},
    /* 7Ah z */ {U(0, -4), D(4, 0), D(-4, 4), D(4, 0), U(4, 0)},
    /* 7Bh { */ {U(3, -7), D(-1, 1), D(0, 1), D(-1, 1), D(1, 1), D(0, 2), D(1, 1), U(5, 0)},
    /* 7Ch | */ {U(2, -7), D(0, 7), U(6, 0)},
    /* 7Dh } */ {U(1, -7), D(1, 1), D(0, 1), D(1, 1), D(-1, 1), D(0, 2), D(-1, 1), U(7, 0)},
    /* 7Eh ~ */ {U(0, -3), D(1, -1), D(2, 2), D(1, -1), U(4, 3)},
    /* 7Fh block */ {D(6, 0), D(0, -7), D(-6, 0), D(0, 7), U(1, -1), D(4, 0), D(0, -5), D(-4, 0),
                     D(0, 5), U(1, -1), D(2, 0), D(0, -3), D(-2, 0), D(0, 3), U(1, -1), D(0, -1),
                     U(5, 4)},
}};

// Codes 00h–15h: larger versions of the primary symbols; 16h–1Ah: signs of their own.
constexpr Array<GlyphMoves, kAlternateGlyphCount> AlternateMoves = {{
    // 00h triangle, right angle at the left
    {D(12, 0), D(-12, -6), D(0, 6)},
    // 01h triangle, right angle at the right
    {D(12, 0), D(0, -6), D(-12, 6)},
    // 02h arrowhead pointing right, with shaft
    {D(12, -4), D(-12, -4), U(0, 4), D(12, 0)},
    // 03h arrowhead pointing left, with shaft
    {U(12, 0), D(-12, -4), D(12, -4), U(0, 4), D(-12, 0)},
    // 04h double arrowhead, with shaft
    {U(12, 0), D(-12, -4), D(12, -4), U(2, 0), D(12, 4), D(-12, 4), U(12, -4), D(-26, 0)},
    // 05h chevron pointing right
    {D(12, -4), D(-12, -4)},
    // 06h chevron pointing left
    {U(12, 0), D(-12, -4), D(12, -4)},
    // 07h cross
    {D(8, -8), U(-8, 0), D(8, 8)},
    // 08h arch
    {D(0, -6), D(2, -2), D(2, 0), D(2, 2), D(0, 6)},
    // 09h triangle pointing down
    {U(0, -8), D(8, 0), D(-4, 8), D(-4, -8)},
    // 0Ah triangle pointing right
    {D(0, -8), D(8, 4), D(-8, 4)},
    // 0Bh triangle pointing left
    {U(0, -4), D(8, -4), D(0, 8), D(-8, -4)},
    // 0Ch diamond on a base line, middle line
    {D(8, 0), U(-4, 0), D(-4, -4), D(4, -4), D(4, 4), D(-4, 4), U(-4, -4), D(8, 0)},
    // 0Dh diamond under a top line, middle line
    {U(0, -8), D(8, 0), U(-4, 8), D(-4, -4), D(4, -4), D(4, 4), D(-4, 4), U(-4, -4), D(8, 0)},
    // 0Eh diamond
    {U(4, 0), D(-4, -4), D(4, -4), D(4, 4), D(-4, 4)},
    // 0Fh diamond under a top line
    {U(0, -8), D(8, 0), U(-4, 8), D(-4, -4), D(4, -4), D(4, 4), D(-4, 4)},
    // 10h diamond on a base line
    {D(8, 0), U(-4, 0), D(-4, -4), D(4, -4), D(4, 4), D(-4, 4)},
    // 11h corner
    {U(0, -8), D(8, 0), D(0, 8)},
    // 12h two offset corners
    {D(12, 0), D(0, -8), U(-8, 8), D(0, -8), D(12, 0)},
    // 13h pulse
    {D(8, 0), D(0, -8), D(8, 0), D(0, 8), D(8, 0)},
    // 14h arrow pointing right
    {D(12, 0), D(-6, -2), D(0, 4), D(6, -2)},
    // 15h arrow pointing left
    {U(12, 0), D(-12, 0), D(6, -2), D(0, 4), D(-6, -2)},
    // 16h less than or equal
    {U(0, -1), D(4, 0), U(0, -1), D(-4, -2), D(4, -2)},
    // 17h greater than or equal
    {U(0, -1), D(4, 0), U(-4, -1), D(4, -2), D(-4, -2)},
    // 18h not equal
    {U(0, -2), D(6, 0), U(0, -2), D(-6, 0), U(5, -2), D(-4, 6)},
    // 19h capital sigma
    {U(7, -1), D(0, 1), D(-7, 0), D(3, -3), D(-3, -3), D(7, 0), D(0, 1)},
    // 1Ah capital pi
    {U(2, 0), D(0, -6), U(-2, 0), D(7, 0), D(-2, 0), D(0, 6)},
    kEmptyGlyph,  // 1Bh
    kEmptyGlyph,  // 1Ch
    kEmptyGlyph,  // 1Dh
    kEmptyGlyph,  // 1Eh
    kEmptyGlyph,  // 1Fh
}};

constexpr int kEmptyGlyphWords = 2;

constexpr int own_words(const GlyphMoves& g) { return g == kEmptyGlyph ? 0 : g.count + 1; }

constexpr int count_words() {
  int words = kEmptyGlyphWords;
  for (const GlyphMoves& g : PrimaryMoves) words += own_words(g);
  for (const GlyphMoves& g : AlternateMoves) words += own_words(g);
  return words;
}
constexpr int kStrokeWordCount = count_words();
static_assert(kStrokeWordCount <= 0xFFFF, "word indices are 16 bits");

struct CompiledFont {
  Array<uint16_t, kPrimaryGlyphCount> primary{};
  Array<uint16_t, kAlternateGlyphCount> alternate{};
  Array<uint16_t, kStrokeWordCount> words{};
};

// The empty glyph comes first, then each other glyph in table order.
constexpr CompiledFont compile_font() {
  CompiledFont font;
  int next = 0;
  auto append = [&](const GlyphMoves& g) {
    const auto start = static_cast<uint16_t>(next);
    for (int i = 0; i < g.count; ++i) font.words[next++] = stroke_word(g.moves[i]);
    font.words[next++] = kEndOfGlyph;
    return start;
  };
  append(kEmptyGlyph);
  auto place = [&](const GlyphMoves& g) { return g == kEmptyGlyph ? uint16_t{0} : append(g); };
  for (int c = 0; c < kPrimaryGlyphCount; ++c) font.primary[c] = place(PrimaryMoves[c]);
  for (int c = 0; c < kAlternateGlyphCount; ++c) font.alternate[c] = place(AlternateMoves[c]);
  return font;
}

constexpr CompiledFont kCompiled = compile_font();

// The glyphs the driver's users know by their stroke words.
template <size_t N>
constexpr bool compiles_to(const GlyphMoves& g, const Array<uint16_t, N>& words) {
  if (g.count + 1 != static_cast<int>(N)) return false;
  for (int i = 0; i < g.count; ++i) {
    if (stroke_word(g.moves[i]) != words[i]) return false;
  }
  return words[N - 1] == kEndOfGlyph;
}
static_assert(compiles_to(PrimaryMoves['A'], Array<uint16_t, 9>{
    0xFA00, 0xFF01, 0x8002, 0x8101, 0x8600, 0x7D00, 0x80FC, 0x0308, 0x0000}));
static_assert(compiles_to(PrimaryMoves['g'], Array<uint16_t, 11>{
    0x0201, 0x8002, 0xFF01, 0xFB00, 0x80FD, 0x81FF, 0x8200, 0x8101, 0x8003, 0x0004, 0x0000}));
static_assert(compiles_to(PrimaryMoves[','], Array<uint16_t, 6>{
    0x0002, 0xFE02, 0x80FF, 0x8100, 0x0106, 0x0000}));
static_assert(compiles_to(kEmptyGlyph, Array<uint16_t, 2>{0x0008, 0x0000}));

constexpr bool is_one_of(char c, StringView set) { return set.find(c) != StringView::npos; }

struct Extent {
  int left = 0, right = 0, top = 0, bottom = 0;  // of the pen-down moves' end points
  int end_x = 0, end_y = 0;                      // where the glyph leaves the pen
};

constexpr Extent extent_of(const GlyphMoves& g) {
  Extent e{1000, -1000, 1000, -1000, 0, 0};
  int x = 0, y = 0;
  for (int i = 0; i < g.count; ++i) {
    const Move m = g.moves[i];
    if (m.pen_down) {
      for (const Array<int, 2> p : Array{Array{x, y}, Array{x + m.dx, y + m.dy}}) {
        const int px = p[0], py = p[1];
        e.left = px < e.left ? px : e.left;
        e.right = px > e.right ? px : e.right;
        e.top = py < e.top ? py : e.top;
        e.bottom = py > e.bottom ? py : e.bottom;
      }
    }
    x += m.dx;
    y += m.dy;
  }
  e.end_x = x;
  e.end_y = y;
  return e;
}

// The printable glyphs' metrics: columns 0 to 4 ("_" 0 to 8, the block 0 to 6);
// capitals and digits from the baseline to y = −7; lower case to −4, ascenders to −7;
// only g j p q y and "_" below the baseline, to +2; advance 8, 9 for "," and ";".
constexpr bool printable_metrics_hold() {
  for (int c = 0x21; c < kPrimaryGlyphCount; ++c) {
    const char ch = static_cast<char>(c);
    const Extent e = extent_of(PrimaryMoves[c]);
    const int right = ch == '_' ? 8 : (c == 0x7F ? 6 : 4);
    if (e.left < 0 || e.right > right) return false;
    if (e.top < -7) return false;
    if (e.bottom > (is_one_of(ch, "gjpqy_") ? 2 : 0)) return false;
    if (is_one_of(ch, "gjpqy") && e.bottom != 2) return false;
    const bool capital_or_digit = (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
    if (capital_or_digit && (e.top != -7 || e.bottom != 0)) return false;
    if (is_one_of(ch, "acegmnopqrsuvwxyz") && e.top != -4) return false;
    if (is_one_of(ch, "bdfhkl") && e.top != -7) return false;
    if (e.end_x != (is_one_of(ch, ",;") ? 9 : 8) || e.end_y != 0) return false;
  }
  return true;
}
static_assert(printable_metrics_hold());

}  // namespace

constexpr StrokeFontTables StrokeFont = {kCompiled.primary, kCompiled.alternate, kCompiled.words};

Span<const uint16_t> primary_glyph(uint8_t code) {
  return StrokeFont.words.subspan(StrokeFont.primary[code & 0x7F]);
}

Span<const uint16_t> alternate_glyph(uint8_t code) {
  return StrokeFont.words.subspan(StrokeFont.alternate[code & 0x1F]);
}

}  // namespace planar16
