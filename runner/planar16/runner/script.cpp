/*
 * Turns call-script text into lines and typed tokens, and words the hints and quoted text used in
 * error messages. ScriptLines cuts the script at its line ends; parse_line then runs a Lexer over
 * one line, taking the command first and arguments until the end or a "#". The Lexer keeps one
 * cursor, and at_token must have returned true before a read, because the readers index the
 * current character unchecked. Malformed input leaves as a ScriptError, with script text passed
 * through quoted or shown.
 */
#include "planar16/runner/script.hpp"

#include <algorithm>
#include <vector>

namespace planar16::runner {
namespace {

// Clamping here keeps the arithmetic in digits_value far from overflow: the largest intermediate
// is 2^40 * 16 + 15, about 2^44. The clamped value is still far outside the word range, so a later
// range check rejects it as it would the true number.
constexpr int64_t kSaturation = int64_t{1} << 40;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// Gives -1 for a character that is no hex digit; callers test for a negative result before using
// the value.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_identifier(std::string_view s) {
  if (s.empty() || !is_letter(s[0])) return false;
  for (char c : s) {
    if (!is_letter(c) && !is_digit(c)) return false;
  }
  return true;
}

// An empty digit string is no number, which is how "0x" and a lone "-" come to be rejected by
// parse_integer.
std::optional<int64_t> digits_value(std::string_view digits, int base) {
  if (digits.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : digits) {
    const int d = base == 16 ? hex_value(c) : (is_digit(c) ? c - '0' : -1);
    if (d < 0) return std::nullopt;
    // Clamping does not end the loop, so a bad character after a very long run of digits still
    // makes the whole word invalid.
    value = std::min(value * base + d, kSaturation);
  }
  return value;
}

// Reads the tokens of one line from left to right.
class Lexer {
 public:
  explicit Lexer(std::string_view line) : line_(line) {}

  // False at the end of the line or at a comment.
  bool at_token() {
    while (pos_ < line_.size() && is_blank(line_[pos_])) ++pos_;
    return pos_ < line_.size() && line_[pos_] != '#';
  }

  // The first word of the line: an operation name or ".directive".
  void read_command(ScriptLine& out) {
    // A lone "." leaves an empty command, which is_identifier refuses, so it is reported as a bad
    // directive name.
    const std::string_view word = read_bare();
    out.directive = word.starts_with('.');
    out.command = std::string(out.directive ? word.substr(1) : word);
    if (!is_identifier(out.command)) {
      throw ScriptError(out.directive ? "bad directive name " + quoted(word)
                                      : "a line starts with an operation name or a directive, not " + quoted(word));
    }
  }

  // The first character alone picks the kind of token; a quote or bracket later in a bare word is
  // an ordinary character of it.
  Token read_argument() {
    switch (line_[pos_]) {
      case '"': return read_text();
      case '{': return read_bytes();
      case '[': return read_words();
      case '@': return read_far_address();
      default: return classify_bare(read_bare());
    }
  }

  // As read_argument, but a word that starts like a number and is not one ("1.png",
  // "-.png") is a file name, not a bad integer.
  Token read_file_name() {
    // A quote is the one special opener here, so names starting with "{", "[" or "@" are read as
    // bare words.
    if (line_[pos_] == '"') return read_text();
    return classify_bare(read_bare(), true);
  }

 private:
  std::string_view read_bare() {
    const size_t start = pos_;
    while (pos_ < line_.size() && !is_blank(line_[pos_]) && line_[pos_] != '#') ++pos_;
    return line_.substr(start, pos_ - start);
  }

  // A literal that is closed must be followed by a blank, a comment or the end.
  void expect_separator(std::string_view literal) {
    // Without this check "ab"cd would silently split into a string and a bare word.
    if (pos_ < line_.size() && !is_blank(line_[pos_]) && line_[pos_] != '#') {
      throw ScriptError("expected a blank after the " + std::string(literal) + " literal, got " +
                        quoted(line_.substr(pos_, 1)));
    }
  }

  static ScriptError too_long(std::string_view literal) {
    return ScriptError(std::string(literal) + " literal holds more than " + std::to_string(kMostLiteralBytes) +
                       " bytes, all that a far address reaches");
  }

  // Call this once the cursor is past the closing delimiter: the spelling runs from `start` up to
  // the cursor, delimiters included.
  Token finish(Token token, size_t start) {
    token.spelling = std::string(line_.substr(start, pos_ - start));
    return token;
  }

  Token read_text() {
    const size_t start = pos_++;
    Token token;
    token.kind = TokenKind::text;
    for (;;) {
      if (pos_ >= line_.size()) throw ScriptError("string literal is not closed");
      const char c = line_[pos_++];
      if (c == '"') break;
      // The closing quote is tested first, so a string of exactly kMostLiteralBytes can still
      // close; one more character throws. An escape counts as the single byte it yields.
      if (token.text.size() == kMostLiteralBytes) throw too_long("a string");
      token.text.push_back(c == '\\' ? read_escape() : c);
    }
    expect_separator("string");
    return finish(std::move(token), start);
  }

  char read_escape() {
    if (pos_ >= line_.size()) throw ScriptError("string literal is not closed");
    const char c = line_[pos_++];
    switch (c) {
      case '\\': return '\\';
      case '"': return '"';
      case 'n': return '\n';
      case 'r': return '\r';
      case 't': return '\t';
      case 'x': {
        // Both positions are bounds-checked before the cursor moves, so \x at the end of the line
        // is an error and not a read past it. For \x41 the result is 4 * 16 + 1 = 65.
        const int high = pos_ < line_.size() ? hex_value(line_[pos_]) : -1;
        const int low = pos_ + 1 < line_.size() ? hex_value(line_[pos_ + 1]) : -1;
        if (high < 0 || low < 0) throw ScriptError("\\x in a string literal takes two hex digits");
        pos_ += 2;
        return static_cast<char>(high * 16 + low);
      }
      default: throw ScriptError("unknown escape " + quoted("\\" + std::string(1, c)) + " in a string literal");
    }
  }

  // The text between `open` and `close`; "#" ends the line, so it leaves it open.
  std::string_view read_enclosed(char close, std::string_view literal) {
    const size_t start = ++pos_;
    while (pos_ < line_.size() && line_[pos_] != close && line_[pos_] != '#') ++pos_;
    if (pos_ >= line_.size() || line_[pos_] != close) {
      throw ScriptError(std::string(literal) + " literal is not closed");
    }
    // The post-increment uses the position of the closing character for the length and then steps
    // over it, so the view excludes both delimiters while the cursor ends up behind them.
    return line_.substr(start, pos_++ - start);
  }

  Token read_bytes() {
    const size_t start = pos_;
    Token token;
    token.kind = TokenKind::bytes;
    // A second Lexer walks the enclosed text with its own cursor; this one already stands after
    // the brace. The enclosed text holds no "#", so the inner loop ends just at its end.
    Lexer inner(read_enclosed('}', "{..}"));
    while (inner.at_token()) {
      const std::string_view run = inner.read_bare();
      for (char c : run) {
        if (hex_value(c) < 0) throw ScriptError("{..} holds hex byte pairs, not " + quoted(std::string(1, c)));
      }
      // Pairs may not straddle a blank: "C381" gives the bytes C3 and 81, while "C 3" is refused.
      if (run.size() % 2 != 0) {
        throw ScriptError("{..} holds hex byte pairs: " + quoted(run) + " has an odd number of digits");
      }
      // Checked before the run is appended, and by subtraction: the byte count never exceeds the
      // limit, so the difference cannot wrap.
      if (run.size() / 2 > kMostLiteralBytes - token.bytes.size()) throw too_long("a {..}");
      for (size_t i = 0; i < run.size(); i += 2) {
        token.bytes.push_back(static_cast<uint8_t>(hex_value(run[i]) * 16 + hex_value(run[i + 1])));
      }
    }
    expect_separator("{..}");
    return finish(std::move(token), start);
  }

  Token read_words() {
    const size_t start = pos_;
    Token token;
    token.kind = TokenKind::words;
    Lexer inner(read_enclosed(']', "[..]"));
    while (inner.at_token()) {
      const std::string_view word = inner.read_bare();
      const std::optional<int64_t> value = parse_integer(word);
      if (!value) throw ScriptError("[..] holds integers, not " + quoted(word) + integer_hint(word));
      // Signed and unsigned spellings share one range, and the cast below maps negatives modulo
      // 65536: -1 is stored as FFFFh and -32768 as 8000h.
      if (*value < kWordMin || *value > kWordMax) {
        throw ScriptError("word " + quoted(word) + " in [..] is out of range -32768..65535");
      }
      // A word takes two bytes, so the limit is 32768 words.
      if (token.words.size() == kMostLiteralBytes / 2) throw too_long("a [..]");
      token.words.push_back(static_cast<uint16_t>(*value));
    }
    expect_separator("[..]");
    return finish(std::move(token), start);
  }

  Token read_far_address() {
    const std::string_view word = read_bare();
    const size_t colon = word.find(':');
    const auto part = [&](std::string_view digits) -> std::optional<uint16_t> {
      // With at most four hex digits the value fits 16 bits and the cast drops nothing. Shorter
      // parts are accepted, so @0:10 is valid; a second colon lands in the offset and fails as a
      // digit.
      if (digits.size() > 4) return std::nullopt;
      const std::optional<int64_t> v = digits_value(digits, 16);
      if (!v) return std::nullopt;
      return static_cast<uint16_t>(*v);
    };
    // The word starts with "@", so a colon is at index 1 or later and `colon - 1` cannot wrap. In
    // @9C00:0000 the colon is at 5, giving the four characters from index 1.
    const std::optional<uint16_t> segment =
        colon == std::string_view::npos ? std::nullopt : part(word.substr(1, colon - 1));
    const std::optional<uint16_t> offset =
        colon == std::string_view::npos ? std::nullopt : part(word.substr(colon + 1));
    if (!segment || !offset) {
      throw ScriptError("bad far address " + quoted(word) + ": write @SSSS:OOOO in hexadecimal");
    }
    Token token;
    token.kind = TokenKind::far_address;
    token.spelling = std::string(word);
    token.far = {*segment, *offset};
    return token;
  }

  // Needs a non-empty word. A word that matches no case keeps the default kind, bare; FFh is one
  // of these, since it starts with a letter and is not tried as a number.
  static Token classify_bare(std::string_view word, bool names_allowed = false) {
    Token token;
    token.spelling = std::string(word);
    const bool numeric = is_digit(word[0]) || word[0] == '-' || word[0] == '+';
    const std::optional<int64_t> value = numeric ? parse_integer(word) : std::nullopt;
    if (value) {
      token.kind = TokenKind::integer;
      token.integer = *value;
    } else if (numeric && !names_allowed) {
      throw ScriptError("bad integer " + quoted(word) + integer_hint(word));
    } else if (word == "scratch") {
      token.kind = TokenKind::scratch;
    }
    return token;
  }

  std::string_view line_;
  size_t pos_ = 0;
};

}  // namespace

// The sign comes off first, then the prefix is tested before the suffix: "-1Fh" becomes "1F" in
// base 16, 31, and returns -31. "0x1h" takes the prefix branch, where "h" is no digit, so it is
// nothing.
std::optional<int64_t> parse_integer(std::string_view spelling) {
  bool negative = false;
  if (!spelling.empty() && (spelling[0] == '-' || spelling[0] == '+')) {
    negative = spelling[0] == '-';
    spelling.remove_prefix(1);
  }
  std::optional<int64_t> magnitude;
  if (spelling.starts_with("0x") || spelling.starts_with("0X")) {
    magnitude = digits_value(spelling.substr(2), 16);
  } else if (spelling.ends_with('h') || spelling.ends_with('H')) {
    // A leading digit tells 0FFh from a name.
    if (!spelling.empty() && is_digit(spelling[0])) {
      magnitude = digits_value(spelling.substr(0, spelling.size() - 1), 16);
    }
  } else {
    magnitude = digits_value(spelling, 10);
  }
  if (!magnitude) return std::nullopt;
  return negative ? -*magnitude : *magnitude;
}

std::optional<ScriptLine> parse_line(std::string_view line) {
  Lexer lexer(line);
  if (!lexer.at_token()) return std::nullopt;
  ScriptLine out;
  lexer.read_command(out);
  const bool file_names = out.directive && out.command == kPngDirective;
  while (lexer.at_token()) {
    // Tested before the next token is read, so a malformed ninth argument sets more_arguments and
    // does not throw.
    if (out.arguments.size() == kMostArguments) {
      out.more_arguments = true;
      break;
    }
    out.arguments.push_back(file_names ? lexer.read_file_name() : lexer.read_argument());
  }
  return out;
}

// `.png 123` also gives nothing, because the lexer makes 123 an integer and `scratch` its own
// kind; quoting such a name makes it text.
std::optional<std::string> png_line_file(const ScriptLine& line) {
  if (!line.directive || line.command != kPngDirective || line.arguments.size() != 1) return std::nullopt;
  const Token& file = line.arguments[0];
  if (file.kind == TokenKind::text) return file.text;
  if (file.kind == TokenKind::bare) return file.spelling;
  return std::nullopt;
}

// Holds a view, so the script text must outlive this object and the lines it hands out.
ScriptLines::ScriptLines(std::string_view text) : text_(text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text_.starts_with(kByteOrderMark)) pos_ = kByteOrderMark.size();
}

bool ScriptLines::next(std::string_view& line) {
  if (pos_ >= text_.size()) return false;
  // When no line end is left, find_first_of gives npos and the minimum turns it into the end of
  // the text.
  const size_t end = std::min(text_.find_first_of("\r\n", pos_), text_.size());
  line = text_.substr(pos_, end - pos_);
  // This may land one past the size, which the test at the top accepts. A final line end therefore
  // adds no empty line: "a\n" gives one line.
  pos_ = end + 1;
  // CR LF counts as one end, or the line numbers would double. LF followed by CR is two ends, with
  // an empty line between.
  if (end + 1 < text_.size() && text_[end] == '\r' && text_[end + 1] == '\n') ++pos_;
  ++number_;
  return true;
}

std::string separator_hint(std::string_view spelling) {
  return spelling.find(',') == std::string_view::npos ? "" : " (arguments are separated by spaces, not commas)";
}

// Ordered from the most specific cause to the least; the first hint that fits is returned. A comma
// wins over the rest, since it explains the word whatever its digits are.
std::string integer_hint(std::string_view spelling) {
  if (std::string hint = separator_hint(spelling); !hint.empty()) return hint;
  if (spelling.empty()) return "";
  if (is_letter(spelling[0])) {
    std::string padded = "0";
    padded += spelling;
    // The length test keeps a lone "h" out, as "0h" would parse as zero.
    if (spelling.size() >= 2 && parse_integer(padded)) {
      return " (a hexadecimal number starts with a digit: " + shown(padded) + ")";
    }
  }
  const std::string_view sign = spelling[0] == '-' || spelling[0] == '+' ? spelling.substr(0, 1) : "";
  const std::string_view digits = spelling.substr(sign.size());
  const bool hexadecimal =
      !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return hex_value(c) >= 0; });
  if (hexadecimal) {
    // The suffixed form needs a leading digit to parse, so A55A is shown as 0xA55A or 0A55Ah, and
    // -FF as -0xFF or -0FFh.
    const std::string lead = is_digit(digits[0]) ? "" : "0";
    const std::string marked = std::string(sign) + "0x" + std::string(digits);
    const std::string suffixed = std::string(sign) + lead + std::string(digits) + "h";
    return " (hexadecimal is written " + shown(marked) + " or " + shown(suffixed) + ")";
  }
  if (!sign.empty() || is_digit(spelling[0])) return " (integers are written -5, 42, 0x1F or 1Fh)";
  return "";
}

namespace {

// Letters added, dropped, changed, or swapped with the next, that make `a` into `b`.
size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // A swap of neighbours costs one edit instead of two: "lien" is 1 away from "line". The
      // index guards keep i - 2 and j - 2 from wrapping.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// Short words are near only one edit away; longer ones up to three.
size_t nearness_for(std::string_view word) { return word.size() <= 4 ? 1 : word.size() <= 8 ? 2 : 3; }

// Longer than any name: a word this long is no slip of the keyboard.
constexpr size_t kLongestSuggested = 40;

}  // namespace

std::string suggestion(std::string_view word, std::span<const std::string_view> names) {
  // This also bounds the table that edit_distance allocates for a word from a script.
  if (word.size() > kLongestSuggested) return "";
  std::string_view best;
  // Starting one above the allowed distance lets the strict comparison below reject names that are
  // too far. On a tie the earlier name stays.
  size_t best_distance = nearness_for(word) + 1;
  for (const std::string_view name : names) {
    const size_t distance = edit_distance(word, name);
    if (distance < best_distance) best = name, best_distance = distance;
  }
  return best.empty() ? "" : " (did you mean " + std::string(best) + "?)";
}

std::string describe(const Token& token) {
  switch (token.kind) {
    case TokenKind::integer:
    case TokenKind::bare: return quoted(token.spelling);
    case TokenKind::text: return "a string literal";
    case TokenKind::bytes: return "a {..} literal";
    case TokenKind::words: return "a [..] literal";
    // The spelling needs no quoting: a far address token got through the lexer with just "@", hex
    // digits and a colon.
    case TokenKind::far_address: return "the far address " + token.spelling;
    case TokenKind::scratch: return "scratch";
  }
  return {};
}

std::string shown(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // Tested between characters, so an escape is not cut in half; the output can therefore run up
    // to three characters past the limit before the dots.
    if (out.size() >= kShownCharacters) return out + "...";
    // Plain char may be signed; the unsigned byte keeps the range test and the digit indexes below
    // correct for values from 80h up.
    const auto byte = static_cast<uint8_t>(c);
    if (c == '\\') {
      out += "\\\\";  // so that a backslash in the text never reads as an escape
    } else if (byte >= 0x20 && byte <= 0x7E) {
      out += c;
    } else {
      constexpr char kDigits[] = "0123456789ABCDEF";
      out += {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 15]};
    }
  }
  return out;
}

std::string quoted(std::string_view text) {
  std::string out(1, '\'');
  out += shown(text);
  out += '\'';
  return out;
}

}  // namespace planar16::runner
