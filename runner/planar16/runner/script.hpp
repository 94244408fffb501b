#pragma once
// Call-script lines: the tokens of one line and the line they make.
//
//   line 10 20 -5 0x1F            a call: operation name, then its arguments
//   .peek @9C00:0000 16           a directive: "." and its name, then its arguments
//
// Argument tokens are integers (-5, 42, 0x1F, 1Fh), "text" literals, {HH HH} bytes,
// [w w] little-endian words, @SSSS:OOOO far addresses, `scratch`, and bare words (file
// names of directives). Tokens are separated by blanks; "#" outside a string literal
// starts a comment.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "planar16/platform/far_address.hpp"

namespace planar16::runner {

// A line that cannot be run; the message names what is wrong.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TokenKind : uint8_t {
  integer,      // value in `integer`
  text,         // "..." with its escapes resolved, in `text`
  bytes,        // {HH HH}, in `bytes`
  words,        // [w w], in `words` (each already reduced modulo 65536)
  far_address,  // @SSSS:OOOO, in `far`
  scratch,      // the word `scratch`
  bare,         // any other blank-delimited word, in `spelling`
};

struct Token {
  TokenKind kind = TokenKind::bare;
  std::string spelling;  // as written in the line
  int64_t integer = 0;   // saturated far beyond any range a script accepts
  std::string text;
  std::vector<uint8_t> bytes;
  std::vector<uint16_t> words;
  FarAddress far;
};

struct ScriptLine {
  bool directive = false;  // ".name"
  std::string command;     // operation or directive name (without the ".")
  std::vector<Token> arguments;
  bool more_arguments = false;  // more than kMostArguments followed, left unread
};

// No operation or directive takes more arguments, so a line stops being read after
// one more: a line of millions of arguments costs no more than one of nine.
inline constexpr size_t kMostArguments = 8;

// The most bytes a "text", {..} or [..] literal may hold: all that a far address
// reaches. The record area a call's literals go to is smaller still.
inline constexpr size_t kMostLiteralBytes = 0x10000;

// `.png FILE`: its argument is a file name, so a word such as 1.png is not a bad integer.
inline constexpr std::string_view kPngDirective = "png";

// Words, as the script's integers and as the contract gives their range.
inline constexpr int64_t kWordMin = -32768;
inline constexpr int64_t kWordMax = 65535;

// The parsed line; nothing for a blank or comment-only line. Throws ScriptError. Its
// memory stays within a small multiple of the line's length.
std::optional<ScriptLine> parse_line(std::string_view line);

// The file a `.png` line names; nothing for another line, or for a `.png` line whose
// arguments are wrong (running it says why).
std::optional<std::string> png_line_file(const ScriptLine& line);

// The lines of a script as editors write them: each ends at LF, CR LF or a lone CR (the
// last may end at the end of the text), and a UTF-8 byte-order mark before the first
// is skipped.
class ScriptLines {
 public:
  explicit ScriptLines(std::string_view text);
  // The next line, without its end; false after the last.
  bool next(std::string_view& line);
  // The number of the line `next` gave last, from 1.
  int number() const { return number_; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
  int number_ = 0;
};

// An integer in the script's syntax (optional sign; decimal, 0x1F or 1Fh); nothing if
// `spelling` is not one. Magnitudes beyond 2^40 saturate there.
std::optional<int64_t> parse_integer(std::string_view spelling);

// For a word with a comma, " (arguments are separated by spaces, not commas)"; else
// empty.
std::string separator_hint(std::string_view spelling);

// What a word meant as an integer and not one is told: the separator hint; for a
// letter-led word that reads as a number with a leading 0 (FFh), " (a hexadecimal
// number starts with a digit: 0FFh)"; for hexadecimal digits without their mark (0F,
// A55A), " (hexadecimal is written 0x0F or 0Fh)"; for any other word that starts like
// a number, the forms there are. Empty for other words (names).
std::string integer_hint(std::string_view spelling);

// The name among `names` nearest to `word` (the fewest letters added, dropped, changed
// or swapped with the next), if near enough to be what was meant: " (did you mean
// set_colour?)"; else empty.
std::string suggestion(std::string_view word, std::span<const std::string_view> names);

// How an argument is named in messages: 'spelling' for integers and bare words, the
// kind of literal for the others.
std::string describe(const Token& token);

// Text from a script or a command line as a message shows it: each byte outside
// 20h..7Eh as \xHH (so a NUL or an ESC neither cuts the message nor reaches the
// terminal), a backslash as \\ (so that it cannot be taken for such an escape), and
// cut with "..." after kShownCharacters characters.
inline constexpr size_t kShownCharacters = 80;
std::string shown(std::string_view text);
// The same between single quotes.
std::string quoted(std::string_view text);

}  // namespace planar16::runner
