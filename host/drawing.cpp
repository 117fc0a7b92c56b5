/*
 * Reads the line-based drawing text into a Drawing. Each line is split into words and quoted
 * strings; the first statement must be "drawing 1", and each later keyword becomes a Statement
 * whose argument count, number form and range are checked before it is added. The first mistake
 * stops parsing and leaves "line N: reason" in the caller's error string, and load_drawing puts
 * the file name in front. Parser holds references to the caller's drawing and error and the
 * current line number that fail uses. load_drawing reads the file under a size cap and records its
 * folder for resolving image paths.
 */
#include "host/drawing.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "host/text_file.h"

namespace plothost {

namespace {

// Every parsed number must lie within ±kMaxCoordinate. kMaxPoints caps the x, y pairs in one point
// statement, and kMaxFileBytes (16 MiB) caps the file load_drawing reads.
constexpr double kMaxCoordinate = 1e6;  // millimetres: a kilometre of paper
constexpr size_t kMaxPoints = 100000;
constexpr size_t kMaxFileBytes = 16u << 20;

// `quoted` keeps "1" apart from 1: a quoted token is never taken as a number or a keyword.
struct Token {
  std::string text;
  bool quoted = false;
};

// Splits a line into words and quoted strings; a '#' outside quotes ends the line.
bool tokenize(std::string_view line, std::vector<Token>& tokens, std::string& error) {
  // Spaces, tabs and CRs separate words. A word also ends at '#' or '"', so a"b" gives two tokens.
  // Inside quotes, a backslash escapes only a quote or another backslash; any other backslash
  // stays as text.
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      Token t{"", true};
      for (++i;; ++i) {
        if (i >= line.size()) {
          error = "a quoted text has no closing quote";
          return false;
        }
        if (line[i] == '"') break;
        if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) ++i;
        t.text += line[i];
      }
      // Steps past the closing quote.
      ++i;
      tokens.push_back(std::move(t));
    } else {
      size_t start = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#' &&
             line[i] != '"')
        ++i;
      tokens.push_back({std::string(line.substr(start, i - start)), false});
    }
  }
  return true;
}

// A decimal number: an optional sign, digits with an optional fraction (at least one digit),
// an optional exponent. strtod alone would also take hexadecimal, "inf" and "nan".
bool is_decimal(const std::string& text) {
  // Examples: "1." and ".5" pass, "." fails because it has no digits, "1e" fails because its
  // exponent has no digits, and "0x10" fails at the 'x'.
  size_t i = 0, digits = 0;
  auto skip_digits = [&] {
    size_t from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - from;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  digits += skip_digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    digits += skip_digits();
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (skip_digits() == 0) return false;
  }
  return i == text.size();
}

bool number_of(const Token& t, double& value) {
  if (t.quoted || !is_decimal(t.text)) return false;
  const char* begin = t.text.c_str();
  char* end = nullptr;
  errno = 0;
  value = std::strtod(begin, &end);
  // The end check also rejects any text strtod stops short of, even after is_decimal has passed
  // it.
  if (end != begin + t.text.size()) return false;
  // A number too small for a double (5e-324, 1e-400) is as good as 0 at any scale a drawing has.
  if (errno == ERANGE && std::fabs(value) < DBL_MIN) {
    value = 0;
    return true;
  }
  return errno == 0 && std::isfinite(value);
}

class Parser {
 public:
  Parser(Drawing& drawing, std::string& error) : m_drawing(drawing), m_error(error) {}

  // Lines that are blank or hold only a comment are accepted even before the header, because an
  // empty token list returns before the version check. "drawing 1.0" is accepted because its value
  // equals 1, while "drawing 2" is reported as an unsupported format.
  bool line(std::string_view text, int number) {
    m_line = number;
    std::vector<Token> tokens;
    std::string why;
    if (!tokenize(text, tokens, why)) return fail(why);
    if (tokens.empty()) return true;
    if (tokens[0].quoted) return fail("a statement starts with a keyword");
    const std::string& keyword = tokens[0].text;
    std::vector<Token> args(tokens.begin() + 1, tokens.end());
    if (m_drawing.version == 0) {
      double v;
      if (keyword != "drawing" || args.size() != 1 || !number_of(args[0], v))
        return fail("a drawing starts with \"drawing 1\"");
      if (v != 1)
        return fail("drawing format " + printable(args[0].text) + " is not supported (plothost reads format 1)");
      m_drawing.version = 1;
      return true;
    }
    Statement s;
    s.line = number;
    // A size statement needs two positive numbers. They are stored as the drawing's width and
    // height, and the statement is not added to the list.
    if (keyword == "size") return simple(s, Statement::kSize, args, 2, 2) && positive(s, 0, 2) && keep_size(s);
    if (keyword == "colour" || keyword == "color")
      return simple(s, Statement::kColour, args, 3, 3) && levels(s) && add(s);
    if (keyword == "weight") return simple(s, Statement::kWeight, args, 1, 1) && non_negative(s) && add(s);
    // A line needs at least 2 points, and a polygon or clip at least 3. A hatch takes 2 leading
    // numbers, the first above 0, then at least 3 points. A rect's width and height, the numbers
    // at indices 2 and 3, must be above 0.
    if (keyword == "line") return points(s, Statement::kLine, args, 0, 2) && add(s);
    if (keyword == "polygon") return points(s, Statement::kPolygon, args, 0, 3) && add(s);
    if (keyword == "clip") return points(s, Statement::kClip, args, 0, 3) && add(s);
    if (keyword == "hatch") return points(s, Statement::kHatch, args, 2, 3) && positive(s, 0, 1) && add(s);
    if (keyword == "rect") return simple(s, Statement::kRect, args, 4, 4) && positive(s, 2, 2) && add(s);
    if (keyword == "dot") return simple(s, Statement::kDot, args, 2, 2) && add(s);
    if (keyword == "noclip") return simple(s, Statement::kNoClip, args, 0, 0) && add(s);
    if (keyword == "clear") return simple(s, Statement::kClear, args, 0, 0) && add(s);
    if (keyword == "text") return text_statement(s, args) && add(s);
    if (keyword == "image") return image_statement(s, args) && add(s);
    return fail("unknown statement \"" + printable(keyword) + "\"");
  }

  // Input that is empty or holds only comments never sets the version, so it fails here, reported
  // at the last line number read.
  bool finish() {
    if (m_drawing.version == 0) return fail("a drawing starts with \"drawing 1\"");
    return true;
  }

 private:
  // Always returns false, so checks can be chained with && and the first failure ends the
  // statement.
  bool fail(const std::string& why) {
    m_error = "line " + std::to_string(m_line) + ": " + why;
    return false;
  }
  bool add(Statement& s) {
    m_drawing.statements.push_back(std::move(s));
    return true;
  }
  // Converts args [from, to) in order and stops at the first that is not a number or is out of
  // range.
  bool numbers(Statement& s, const std::vector<Token>& args, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      double v;
      if (!number_of(args[i], v)) return fail("\"" + printable(args[i].text) + "\" is not a number");
      if (std::fabs(v) > kMaxCoordinate) return fail("\"" + printable(args[i].text) + "\" is out of range");
      s.numbers.push_back(v);
    }
    return true;
  }
  bool simple(Statement& s, Statement::Kind kind, const std::vector<Token>& args, size_t min, size_t max) {
    s.kind = kind;
    if (args.size() < min || args.size() > max) {
      return fail(min == max ? "takes " + std::to_string(min) + " numbers"
                             : "takes " + std::to_string(min) + " to " + std::to_string(max) + " numbers");
    }
    return numbers(s, args, 0, args.size());
  }
  // `leading` numbers, then at least `min_points` x, y pairs.
  bool points(Statement& s, Statement::Kind kind, const std::vector<Token>& args, size_t leading, size_t min_points) {
    s.kind = kind;
    // For example, hatch with 6 args leaves 4 after the leading 2, which is 2 points, fewer than
    // 3, so it fails. With 8 args it has 3 points and passes. An odd count after the leading
    // numbers also fails.
    if (args.size() < leading + 2 * min_points || (args.size() - leading) % 2 != 0)
      return fail("takes " + (leading ? std::to_string(leading) + " numbers and " : std::string()) + "at least " +
                  std::to_string(min_points) + " points (x y pairs)");
    // The point limit is checked before any number is converted.
    if ((args.size() - leading) / 2 > kMaxPoints) return fail("too many points");
    return numbers(s, args, 0, args.size());
  }
  bool positive(const Statement& s, size_t from, size_t count) {
    for (size_t i = from; i < from + count; ++i)
      if (!(s.numbers[i] > 0)) return fail("needs a value above 0");
    return true;
  }
  bool non_negative(const Statement& s) {
    if (s.numbers[0] < 0) return fail("needs a value of 0 or more");
    return true;
  }
  // Rejects 12.5 because it is not whole and 256 because it is out of range; 0 and 255 pass.
  bool levels(const Statement& s) {
    for (double v : s.numbers)
      if (v < 0 || v > 255 || v != std::floor(v)) return fail("colour levels are whole numbers 0..255");
    return true;
  }
  bool keep_size(const Statement& s) {
    m_drawing.width_mm = s.numbers[0];
    m_drawing.height_mm = s.numbers[1];
    return true;
  }
  bool text_statement(Statement& s, const std::vector<Token>& args) {
    s.kind = Statement::kText;
    // The fourth argument must be quoted. x and y may be any number in range, but the height must
    // be above 0.
    if (args.size() != 4 || !args[3].quoted) return fail("takes x, y, height and a quoted text");
    if (!numbers(s, args, 0, 3) || !positive(s, 2, 1)) return false;
    s.text = args[3].text;
    return true;
  }
  bool image_statement(Statement& s, const std::vector<Token>& args) {
    s.kind = Statement::kImage;
    // The file may be a bare word or a quoted string, but it must not be empty. Without a sixth
    // argument, `mode` keeps the Statement's default.
    if (args.size() < 5 || args.size() > 6) return fail("takes x, y, width, height, a file and a mode");
    if (!numbers(s, args, 0, 4) || !positive(s, 2, 2)) return false;
    s.text = args[4].text;
    if (s.text.empty()) return fail("names no image file");
    if (args.size() == 6) {
      const std::string& m = args[5].text;
      if (m == "rgb") s.mode = ImageMode::kRgb;
      else if (m == "indexed") s.mode = ImageMode::kIndexed;
      else if (m == "bitonal") s.mode = ImageMode::kBitonal;
      else if (m == "streamed") s.mode = ImageMode::kStreamed;
      else return fail("image modes are rgb, indexed, bitonal and streamed");
    }
    return true;
  }

  Drawing& m_drawing;
  std::string& m_error;
  int m_line = 0;
};

}  // namespace

bool parse_drawing(std::string_view text, Drawing& drawing, std::string& error) {
  drawing = Drawing();
  Parser parser(drawing, error);
  int number = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (!parser.line(text.substr(start, end - start), ++number)) return false;
    start = end + 1;
  }
  return parser.finish();
}

// A relative image name is joined to the drawing's folder; an absolute one is used as it is.
std::filesystem::path picture_file(const Drawing& drawing, const Statement& image) {
  std::filesystem::path file(image.text);
  return file.is_relative() ? drawing.folder / file : file;
}

bool load_drawing(const std::filesystem::path& file, Drawing& drawing, std::string& error) {
  std::string text;
  int read_error = 0;
  const std::string name = printable(file.string());
  // Open and read failures report the saved errno text. A file over the cap is reported as too
  // large and is not parsed.
  switch (read_text_file(file.string(), kMaxFileBytes, text, read_error)) {
    case FileRead::Read: break;
    case FileRead::CannotOpen:
    case FileRead::ReadError: error = "cannot read " + name + ": " + std::strerror(read_error); return false;
    case FileRead::TooLarge: error = name + ": larger than a drawing may be"; return false;
  }
  if (!parse_drawing(text, drawing, error)) {
    error = name + ": " + error;
    return false;
  }
  // The folder is set only after parsing succeeds, because parse_drawing resets the whole drawing
  // first.
  drawing.folder = file.parent_path();
  return true;
}

}  // namespace plothost
