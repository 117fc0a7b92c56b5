// Command-by-command check of the job stream: the exact literals, the PJL lines, the embedded
// tables, the configure-image-data and resolution commands and every row of the page.
#include "tools/jobcheck/zemo_stream.h"

#include "common/byte_reader.h"
#include "tools/jobcheck/packbits.h"

#include <cstring>
#include <string_view>

namespace jobinspect {
namespace {

using namespace std::string_view_literals;

// The universal exit command must open the stream and close it again after the page.
constexpr std::string_view kUel = "\x1B%-12345X"sv;
constexpr size_t kMaxRow = size_t(1) << 24;  // far above the widest roll at the highest resolution
constexpr size_t kMaxTables = 6;
constexpr uint32_t kMaxHeight = uint32_t(1) << 24;  // device rows: over 170 m of roll at 2400 dpi

// Thrown only by fatal and caught only in run, so one unrecoverable deviation ends the whole
// parse.
struct Fatal {};

// Walks the stream once, front to back, through r_ and fills the ZemoStream it was given. issue
// records a deviation and carries on, while fatal records one and stops the parse.
class Parser {
 public:
  Parser(const uint8_t* data, size_t size, const ZemoOptions& options, ZemoStream& z)
      : r_(data, size), z_(z), opt_(options) {}

  // The steps must come in this order because each expect or sub-parser starts where the previous
  // one stopped. complete is set only if every step passed.
  void run() {
    try {
      expect(kUel, "universal exit command");
      pjl();
      expect("\x1B%0A"sv, "ESC %0A");
      expect(
          "\x1B"
          "E"sv,
          "ESC E");
      tables();
      expect("\x1B&a1N"sv, "ESC &a1N");
      page();
      expect("\x1B$E"sv, "page end ESC $E");
      expect(kUel, "final universal exit command");
      // Trailing bytes are only reported; the stream still counts as complete.
      if (r_.remaining()) issue(r_.pos(), std::to_string(r_.remaining()) + " bytes after the final exit command");
      z_.complete = true;
    } catch (const Fatal&) {
    }
  }

 private:
  void issue(uint64_t at, std::string message) { z_.issues.push_back({at, std::move(message)}); }
  [[noreturn]] void fatal(uint64_t at, std::string message) {
    issue(at, std::move(message));
    throw Fatal{};
  }

  // Compares without consuming anything, and is false when fewer bytes remain than the literal
  // has.
  bool peek(std::string_view lit) const {
    return r_.has(lit.size()) && std::memcmp(r_.data() + r_.pos(), lit.data(), lit.size()) == 0;
  }
  void expect(std::string_view lit, const char* what) {
    if (!peek(lit)) fatal(r_.pos(), std::string(what) + " expected");
    r_.skip(lit.size());
  }

  // A decimal number as "%d" writes it: optional '-', no leading zeros.
  static bool parse_decimal(std::string_view s, bool allow_negative, int64_t& out) {
    // Accepts at most 10 digits, so 9999999999 still fits an int64_t. It rejects "", "-", "007"
    // and "-0", and rejects "-5" when negatives are not allowed.
    bool negative = false;
    if (!s.empty() && s[0] == '-') {
      if (!allow_negative) return false;
      negative = true;
      s.remove_prefix(1);
    }
    if (s.empty() || s.size() > 10 || (s[0] == '0' && (s.size() > 1 || negative))) return false;
    int64_t v = 0;
    for (char c : s) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    out = negative ? -v : v;
    return true;
  }

  // A number inside an escape command, up to its terminating letter.
  uint32_t command_number(const char* what) {
    // Counts the run of digits without consuming it. An empty run fails in parse_decimal and
    // becomes fatal.
    const size_t at = r_.pos();
    size_t n = 0;
    while (r_.has(n + 1) && r_.data()[at + n] >= '0' && r_.data()[at + n] <= '9') ++n;
    int64_t v;
    // Values above INT32_MAX are fatal, so the cast to uint32_t below never wraps.
    if (!parse_decimal(std::string_view(reinterpret_cast<const char*>(r_.data() + at), n), false, v) || v > INT32_MAX)
      fatal(at, std::string("bad number in ") + what);
    r_.skip(n);
    return uint32_t(v);
  }

  // Consumes the byte after a command's number. Callers compare it and, on a mismatch, report the
  // offset r_.pos() - 1 of that byte.
  char letter(const char* what) {
    if (!r_.has(1)) fatal(r_.pos(), std::string("stream ends inside ") + what);
    return char(r_.u8());
  }

  // One PJL line "prefix value\n"; answers the value.
  std::string_view pjl_line(std::string_view prefix) {
    // Searches for the line feed only within the remaining bytes. The line feed is consumed but
    // not part of the returned value.
    const size_t at = r_.pos();
    const uint8_t* start = r_.data() + at;
    const void* nl = std::memchr(start, '\n', r_.remaining());
    if (!nl) fatal(at, "PJL line without its line feed");
    const size_t len = static_cast<const uint8_t*>(nl) - start;
    std::string_view line(reinterpret_cast<const char*>(start), len);
    if (line.substr(0, prefix.size()) != prefix) fatal(at, "PJL line \"" + std::string(prefix) + "\" expected");
    r_.skip(len + 1);
    // line_at_ keeps the start of the last line read, so later messages about its value can point
    // at it.
    line_at_ = at;
    return line.substr(prefix.size());
  }

  int pjl_number(std::string_view prefix, bool allow_negative, int64_t min, int64_t max) {
    const std::string_view v = pjl_line(prefix);
    int64_t n;
    if (!parse_decimal(v, allow_negative, n) || n < min || n > max)
      fatal(line_at_ + prefix.size(), "bad value in \"" + std::string(prefix) + "\"");
    return int(n);
  }

  void pjl() {
    PjlSettings& p = z_.pjl;
    // The prefix check alone would accept "@PJL RESET" here, so the rest of the line must also be
    // empty.
    if (!pjl_line("@PJL"sv).empty()) fatal(line_at_, "\"@PJL\" line expected");
    if (!pjl_line("@PJL RESET"sv).empty()) fatal(line_at_, "\"@PJL RESET\" line expected");
    p.hresolution = pjl_number("@PJL SET HRESOLUTION="sv, false, 1, INT32_MAX);
    p.vresolution = pjl_number("@PJL SET VRESOLUTION="sv, false, 1, INT32_MAX);
    const std::string_view paper = pjl_line("@PJL SET PAPER="sv);
    if (paper.size() > 31) issue(line_at_, "paper name longer than 31 bytes");
    p.paper = std::string(paper);
    if (paper == "CUSTOM") {
      p.paper_length = pjl_number("@PJL SET PAPERLENGTH="sv, false, 0, INT32_MAX);
      // Saved because reading the width line overwrites line_at_.
      const uint64_t length_at = line_at_;
      p.paper_width = pjl_number("@PJL SET PAPERWIDTH="sv, false, 0, INT32_MAX);
      // Values are in tenths of a millimetre, so 2970 passes and 2975 is reported.
      if (*p.paper_length % 10) issue(length_at, "paper length is not whole millimetres");
      if (*p.paper_width % 10) issue(line_at_, "paper width is not whole millimetres");
    } else {
      const std::string_view o = pjl_line("@PJL SET PAPERORIENT="sv);
      if (o != "SHORTEDGE" && o != "LONGEDGE") fatal(line_at_, "paper orientation is neither SHORTEDGE nor LONGEDGE");
      p.orientation = std::string(o);
    }
    p.top_margin = pjl_number("@PJL SET TOPMARGIN="sv, true, INT16_MIN, INT16_MAX);
    p.bottom_margin = pjl_number("@PJL SET BOTTOMMARGIN="sv, true, INT16_MIN, INT16_MAX);
    p.left_margin = pjl_number("@PJL SET LEFTMARGIN="sv, true, INT16_MIN, INT16_MAX);
    p.right_margin = pjl_number("@PJL SET RIGHTMARGIN="sv, true, INT16_MIN, INT16_MAX);
  }

  void tables() {
    // Tables are optional and may repeat. Each one is ESC $b, a byte count, W, then that many raw
    // bytes, which are skipped unread.
    while (peek("\x1B$b"sv)) {
      const size_t at = r_.pos();
      r_.skip(3);
      const uint32_t n = command_number("ESC $b");
      if (letter("ESC $b") != 'W') fatal(r_.pos() - 1, "ESC $b must end with W");
      if (n == 0) issue(at, "embedded table of 0 bytes");
      if (!r_.has(n)) fatal(at, "embedded table of " + std::to_string(n) + " bytes runs past the stream");
      // The recorded offset is that of the first table byte, just after the W.
      z_.tables.push_back({r_.pos(), n});
      // Compares for equality, so exceeding the limit is reported once, at the seventh table,
      // however many follow.
      if (z_.tables.size() == kMaxTables + 1) issue(at, "more than six embedded tables");
      r_.skip(n);
    }
  }

  void page() {
    const size_t cid_at = r_.pos();
    static const uint8_t colour[] = {0x02, 0x03, 0x00, 0x08, 0x08, 0x08};
    static const uint8_t grey[] = {0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00};
    static const uint8_t bitonal[] = {0x05, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
    auto body_is = [&](const uint8_t* b, size_t n) {
      return r_.has(n) && std::memcmp(r_.data() + r_.pos(), b, n) == 0;
    };
    // Only these two command lengths are accepted. Each body must match one of the fixed byte
    // arrays exactly, and the match decides the page kind and its plane count.
    if (peek("\x1B*v6W"sv)) {
      r_.skip(5);
      if (!body_is(colour, 6)) fatal(r_.pos(), "configure-image-data is not 02 03 00 08 08 08");
      r_.skip(6);
      z_.kind = PageKind::colour;
      z_.planes = 3;
    } else if (peek("\x1B*v10W"sv)) {
      r_.skip(6);
      if (body_is(grey, 10)) z_.kind = PageKind::grey;
      else if (body_is(bitonal, 10)) z_.kind = PageKind::bitonal;
      else fatal(r_.pos(), "configure-image-data is neither the grey nor the bitonal form");
      r_.skip(10);
      z_.planes = 1;
    } else {
      fatal(cid_at, "configure-image-data ESC *v expected");
    }
    // Reported, not fatal, since the tables have already been read by then.
    if (z_.kind == PageKind::bitonal && !z_.tables.empty()) issue(cid_at, "bitonal page with embedded tables");

    const size_t res_at = r_.pos();
    if (peek("\x1B*t"sv)) {
      r_.skip(3);
      // ESC *t sets one resolution for both axes, while ESC $r sends X and Y as two commands.
      z_.resolution_x = z_.resolution_y = command_number("ESC *t");
      if (letter("ESC *t") != 'R') fatal(r_.pos() - 1, "ESC *t must end with R");
    } else if (peek("\x1B$r"sv)) {
      r_.skip(3);
      z_.resolution_x = command_number("ESC $r");
      if (letter("ESC $r") != 'X') fatal(r_.pos() - 1, "ESC $r X expected");
      expect("\x1B$r"sv, "ESC $r Y");
      z_.resolution_y = command_number("ESC $r");
      if (letter("ESC $r") != 'Y') fatal(r_.pos() - 1, "ESC $r Y expected");
      if (z_.resolution_x == z_.resolution_y) issue(res_at, "equal raster resolutions sent as ESC $r X and Y");
      if (z_.kind != PageKind::bitonal) issue(res_at, "colour and grey pages carry one resolution (ESC *t)");
    } else {
      fatal(res_at, "raster resolution expected");
    }
    if (z_.resolution_x == 0 || z_.resolution_y == 0) issue(res_at, "raster resolution of 0");
    // A mismatch with the PJL lines is only reported.
    if (int64_t(z_.resolution_x) != z_.pjl.hresolution || int64_t(z_.resolution_y) != z_.pjl.vresolution)
      issue(res_at, "raster resolution differs from the PJL resolution");

    expect("\x1B*p0x0Y"sv, "position ESC *p0x0Y");
    expect("\x1B*r1A"sv, "raster start ESC *r1A");
    expect("\x1B*b2M"sv, "PackBits mode ESC *b2M");
    rows();
    expect("\x1B*rC"sv, "raster end ESC *rC");
  }

  // One plane of a row: ESC *b n <letter>, then n compressed bytes that decode to the row length.
  void plane(char want, RowData& row, unsigned index) {
    const size_t at = r_.pos();
    expect("\x1B*b"sv, "row command ESC *b");
    const uint32_t n = command_number("ESC *b");
    const char c = letter("ESC *b");
    if (c != want) fatal(r_.pos() - 1, std::string("row plane command ESC *b") + want + " expected");
    if (!r_.has(n)) fatal(at, "row data of " + std::to_string(n) + " bytes runs past the stream");
    // The offset and length of the compressed bytes are stored so that decode_rows and same_bytes
    // can read them again later.
    row.offset[index] = r_.pos();
    row.length[index] = n;
    UnpackError e;
    // The first decoded row sets row_bytes for the page, and every later plane must decode to that
    // length. Until then the decoder is capped at kMaxRow.
    const size_t cap = z_.row_bytes ? z_.row_bytes : kMaxRow;
    if (!unpack_row(r_.data() + r_.pos(), n, scratch_, cap, &e))
      fatal(r_.pos() + e.at, e.message + (z_.row_bytes ? "" : " (or longer than 16 MiB)"));
    if (scratch_.empty()) fatal(at, "row of no bytes");
    if (z_.row_bytes == 0) z_.row_bytes = uint32_t(scratch_.size());
    else if (scratch_.size() != z_.row_bytes)
      fatal(at, "row decodes to " + std::to_string(scratch_.size()) + " bytes, the page's rows have " +
                    std::to_string(z_.row_bytes));
    r_.skip(n);
    // The pixel check runs only for bitonal pages and only when scale_h is above 1.
    if (z_.kind == PageKind::bitonal && opt_.scale_h > 1) check_pixel_bits(at);
  }

  // Each source pixel is scale_h equal bits; bits after the last whole pixel are clear.
  void check_pixel_bits(size_t at) {
    const size_t bits = scratch_.size() * 8;
    auto bit = [&](size_t i) { return (scratch_[i / 8] >> (7 - i % 8)) & 1; };
    // Only whole pixels are compared. For scale_h 3 and a 1-byte row, bits 0–2 and 3–5 must each
    // be equal, and bits 6 and 7 must be clear.
    const size_t whole = bits / opt_.scale_h * opt_.scale_h;
    for (size_t g = 0; g < whole; g += opt_.scale_h)
      for (size_t i = g + 1; i < g + opt_.scale_h; ++i)
        if (bit(i) != bit(g)) {
          issue(at, "bitonal pixel at bit " + std::to_string(g) + " is not " + std::to_string(opt_.scale_h) +
                        " equal bits");
          return;
        }
    for (size_t i = whole; i < bits; ++i)
      if (bit(i)) {
        issue(at, "bit set after the last whole pixel");
        return;
      }
  }

  // Compares the compressed bytes of plane 0 only, which covers a whole bitonal row since it has
  // one plane.
  bool same_bytes(const RowData& a, const RowData& b) const {
    return a.length[0] == b.length[0] &&
           std::memcmp(r_.data() + a.offset[0], r_.data() + b.offset[0], a.length[0]) == 0;
  }

  void rows() {
    uint32_t y = 0;
    bool after_skip = false;
    size_t skip_at = 0;
    // sv is forced to 0 off bitonal pages, so every sv > 1 check below stays off for colour and
    // grey.
    const unsigned sv = z_.kind == PageKind::bitonal ? opt_.scale_v : 0;
    uint32_t stretch = 0;  // bitonal rows since the last skip
    // Runs at each skip and at the raster end, checking that the rows printed since the last skip
    // fill whole groups of sv.
    auto end_stretch = [&](size_t at) {
      if (sv > 1 && stretch % sv) issue(at, "bitonal rows do not come in groups of " + std::to_string(sv));
      stretch = 0;
    };
    while (!peek("\x1B*rC"sv)) {
      const size_t at = r_.pos();
      if (!peek("\x1B*b"sv)) fatal(at, "row command ESC *b or raster end ESC *rC expected");
      // Look ahead at the command letter to tell a skip from row data.
      size_t k = 3;
      while (r_.has(k + 1) && r_.data()[at + k] >= '0' && r_.data()[at + k] <= '9') ++k;
      // A skip is ESC *b, a number, then Y. Any other letter is left to plane, which reports it.
      if (r_.has(k + 1) && r_.data()[at + k] == 'Y') {
        r_.skip(3);
        const uint32_t count = command_number("ESC *b Y");
        // Consumes the Y that the look-ahead has already confirmed.
        r_.skip(1);
        if (count == 0) issue(at, "skip of 0 rows");
        if (after_skip) issue(at, "two skips in a row");
        if (sv > 1 && count % sv)
          issue(at, "skip of " + std::to_string(count) + " rows is not a multiple of " + std::to_string(sv));
        end_stretch(at);
        // The check is done in 64 bits so that y + count cannot wrap before it is compared.
        if (uint64_t(y) + count > kMaxHeight) fatal(at, "page taller than 2^24 rows");
        y += count;
        z_.skipped_rows += count;
        ++z_.skips;
        after_skip = true;
        skip_at = at;
        continue;
      }
      RowData row{};
      row.y = y;
      if (z_.kind == PageKind::colour) {
        plane('V', row, 0);
        plane('V', row, 1);
        plane('W', row, 2);
      } else {
        plane('W', row, 0);
      }
      // With sv 2, a row that arrives when stretch is odd must repeat the previous row byte for
      // byte. The first row after a skip starts a new group, since stretch is then 0.
      if (sv > 1) {
        if (stretch % sv && !same_bytes(row, z_.rows.back())) issue(at, "bitonal row differs from the row it repeats");
        ++stretch;
      }
      z_.rows.push_back(row);
      // Checked before the increment, so y stops at 2^24 and the uint32_t height cannot wrap.
      if (y == kMaxHeight) fatal(at, "page taller than 2^24 rows");
      ++y;
      after_skip = false;
    }
    end_stretch(r_.pos());
    if (after_skip) issue(skip_at, "skip before the raster end: white rows at the end are never sent");
    // height counts every device row reached, including rows from a skip at the very end.
    z_.height = y;
  }

  orlw::ByteReader r_;
  ZemoStream& z_;
  ZemoOptions opt_;
  // Reused for every plane so that each row decodes into the same buffer.
  std::vector<uint8_t> scratch_;
  uint64_t line_at_ = 0;
};

}  // namespace

// Deviations are returned in z.issues rather than thrown; a fatal one leaves complete false.
ZemoStream parse_zemo(const uint8_t* data, size_t size, const ZemoOptions& options) {
  ZemoStream z;
  Parser(data, size, options, z).run();
  return z;
}

bool decode_rows(const uint8_t* data, const ZemoStream& z,
                 const std::function<void(uint32_t, const std::vector<uint8_t>*)>& row) {
  std::vector<uint8_t> planes[3];
  // Skipped rows are filled with 0x00 on a bitonal page and 0xFF on colour and grey pages.
  const uint8_t white = z.kind == PageKind::bitonal ? 0x00 : 0xFF;
  size_t next = 0;
  for (uint32_t y = 0; y < z.height; ++y) {
    // rows are stored in increasing y, so one forward index finds each printed row as y reaches
    // it.
    if (next < z.rows.size() && z.rows[next].y == y) {
      const RowData& r = z.rows[next++];
      for (unsigned p = 0; p < z.planes; ++p) {
        if (!unpack_row(data + r.offset[p], r.length[p], planes[p], z.row_bytes, nullptr) ||
            planes[p].size() != z.row_bytes)
          return false;
      }
    } else {
      for (unsigned p = 0; p < z.planes; ++p) planes[p].assign(z.row_bytes, white);
    }
    // planes decays to a pointer to its first element; only the first z.planes entries hold this
    // row.
    row(y, planes);
  }
  return true;
}

}  // namespace jobinspect
