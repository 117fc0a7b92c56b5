// jobinspect on the stream level: good pages decode to the planes that were written, broken
// streams are reported at their stream and file offsets.
#include "job_fixtures.h"
#include "tools/jobcheck/job_check.h"

#include <functional>

using namespace orlw::test;
using jobinspect::DecodedPage;
using jobinspect::inspect_job;
using jobinspect::Inspection;
using jobinspect::PageKind;

namespace {

// File offset, then the stream offset in brackets, or "-" for a finding that has none.
std::string findings_text(const Inspection& in) {
  std::string s;
  for (const auto& f : in.findings)
    s += std::to_string(f.file_offset) + " (" + (f.stream_offset ? std::to_string(*f.stream_offset) : "-") +
         "): " + f.message + "\n";
  return s;
}

// Checks that the job is clean and then decodes it. On failure the EXPECTs record the error and an
// empty page is returned, so the caller's comparisons fail instead of reading an empty optional.
DecodedPage decoded(const std::vector<uint8_t>& stream, jobinspect::ZemoOptions options = {}) {
  const auto job = wrap_job(stream);
  const Inspection in = inspect_job(job.data(), job.size(), options);
  EXPECT_TRUE(in.ok()) << findings_text(in);
  const auto page = jobinspect::decode_page(in);
  EXPECT_TRUE(page.has_value());
  return page.value_or(DecodedPage{});
}

TEST(Stream, ColourPageDecodesToItsPlanes) {
  const auto job = wrap_job(colour_stream());
  const Inspection in = inspect_job(job.data(), job.size());
  ASSERT_TRUE(in.ok()) << findings_text(in);
  const auto& z = *in.stream;
  EXPECT_EQ(z.pjl.hresolution, 600);
  EXPECT_EQ(z.pjl.paper, "ISO_A4");
  EXPECT_EQ(z.pjl.orientation, "SHORTEDGE");
  EXPECT_EQ(z.pjl.bottom_margin, 230);
  EXPECT_EQ(z.pjl.right_margin, -5);
  ASSERT_EQ(z.tables.size(), 2u);
  EXPECT_EQ(z.tables[0].size, 3u);
  EXPECT_EQ(z.tables[1].size, 2u);
  // Counts skip commands: this one command covers the 2 skipped rows.
  EXPECT_EQ(z.skips, 1u);

  const DecodedPage page = decoded(colour_stream());
  EXPECT_EQ(page.kind, PageKind::colour);
  EXPECT_EQ(page.row_bytes, 4u);
  EXPECT_EQ(page.height, 4u);
  // Rows of 4 bytes and 4 rows per plane, the 2 skipped rows included; those read 0xFF, the white
  // of a skip, in every plane.
  EXPECT_EQ(page.plane[0], hex("FFFFFFFF FFFFFFFF 0A141E28 00000000"));
  EXPECT_EQ(page.plane[1], hex("FFFFFFFF FFFFFFFF 80808080 01020303"));
  EXPECT_EQ(page.plane[2], hex("FFFFFFFF FFFFFFFF FFFFFF00 7F7F7F7F"));
}

TEST(Stream, GreyPageOnCustomPaper) {
  const DecodedPage page = decoded(grey_stream());
  EXPECT_EQ(page.kind, PageKind::grey);
  EXPECT_EQ(page.planes, 1u);
  // One plane, 3 bytes a row, 3 rows.
  EXPECT_EQ(page.plane[0], hex("0080FF FFFFFF 404040"));
  const auto job = wrap_job(grey_stream());
  const Inspection in = inspect_job(job.data(), job.size());
  EXPECT_EQ(in.stream->pjl.paper_length, 4200);
  EXPECT_EQ(in.stream->pjl.paper_width, 2970);
}

TEST(Stream, BitonalRowsAndScaleGroups) {
  // With scale factors 2 by 2, each row appears twice and each bit in pairs: C0 and 03 are
  // 11000000 and 00000011.
  const DecodedPage page = decoded(bitonal_stream(), {2, 2});
  EXPECT_EQ(page.kind, PageKind::bitonal);
  EXPECT_EQ(page.plane[0], hex("C003 C003 0000 0000 C000 C000"));

  struct Case {
    std::vector<uint8_t> stream;
    unsigned h, v;
    const char* message;
  };
  // "01 C0 0C" keeps every bit pair equal (11000000 00001100), but its row differs from the one it
  // should repeat. "01 80 03" starts with 10, a pair of unequal bits under h = 2, and it passes
  // when no factors are given.
  const Case cases[] = {
      {bitonal_stream("01 C0 0C"), 2, 2, "differs from the row it repeats"},
      {bitonal_stream("01 80 03"), 0, 0, nullptr},  // without scale factors nothing to group
      {bitonal_stream("01 80 03"), 2, 1, "not 2 equal bits"},
      {bitonal_stream(), 2, 4, "groups of 4"},
      {bitonal_stream(), 1, 3, "not a multiple of 3"},
  };
  // A case with a message only needs that text somewhere among the findings, not in the first one.
  for (const Case& c : cases) {
    const auto job = wrap_job(c.stream);
    const Inspection in = inspect_job(job.data(), job.size(), {c.h, c.v});
    if (!c.message) {
      EXPECT_TRUE(in.ok()) << findings_text(in);
      continue;
    }
    EXPECT_NE(findings_text(in).find(c.message), std::string::npos) << findings_text(in);
  }
}

// Replaces the first occurrence of `from` in the stream by `to`.
std::vector<uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Only the first occurrence is replaced. It throws when from_text is absent, so a changed fixture
// cannot leave a case testing the unchanged stream.
std::vector<uint8_t> edit(std::vector<uint8_t> s, std::string_view from_text, std::string_view to) {
  const auto from = bytes_of(from_text);
  auto it = std::search(s.begin(), s.end(), from.begin(), from.end());
  if (it == s.end()) throw std::runtime_error("fixture text missing");
  const size_t at = size_t(it - s.begin());
  s.erase(it, it + ptrdiff_t(from.size()));
  s.insert(s.begin() + ptrdiff_t(at), to.begin(), to.end());
  return s;
}

// Gives the index of the first occurrence. It is taken on the unchanged stream, so the expected
// offsets name where each edit lands; throws when the text is absent.
size_t offset_of(const std::vector<uint8_t>& s, std::string_view text_view) {
  const auto text = bytes_of(text_view);
  auto it = std::search(s.begin(), s.end(), text.begin(), text.end());
  if (it == s.end()) throw std::runtime_error("fixture text missing");
  return size_t(it - s.begin());
}

TEST(Stream, BrokenStreamsAreReportedAtTheirOffsets) {
  const auto good = colour_stream();
  const std::string row0 = "\x1B*b5V\x03\x0A";  // first plane of the first printed row
  struct Case {
    const char* name;
    std::vector<uint8_t> stream;
    size_t offset;  // stream offset of the first finding
    const char* message;
  };
  // Offsets count from the command's ESC, and +5 is the byte after "ESC *b2V", the PackBits head.
  // FD repeats 0x80 257 - 253 = 4 times, filling the 4-byte row. FE gives 3 bytes (too short,
  // reported at the command) and FC gives 5 (an overrun, reported at the head byte). +3 is the
  // number in "ESC *b02Y", +4 the command letter of "ESC *b5W", and +21 the value after "@PJL SET
  // RIGHTMARGIN=".
  const Case cases[] = {
      {"PackBits 0x80", edit(good, "\x1B*b2V\xFD\x80", std::string("\x1B*b2V\x80\x80", 7)),
       offset_of(good, "\x1B*b2V\xFD\x80") + 5, "0x80"},
      {"two-byte repeat", edit(good, "\x1B*b2W\xFD\x7F", "\x1B*b2W\xFF\x7F"), offset_of(good, "\x1B*b2W\xFD\x7F") + 5,
       "0xFF"},
      {"row too short", edit(good, "\x1B*b2V\xFD\x80", "\x1B*b2V\xFE\x80"), offset_of(good, "\x1B*b2V\xFD\x80"),
       "decodes to 3 bytes"},
      {"row overrun", edit(good, "\x1B*b2V\xFD\x80", "\x1B*b2V\xFC\x80"), offset_of(good, "\x1B*b2V\xFD\x80") + 5,
       "overruns"},
      {"plane order", edit(good, row0, "\x1B*b5W\x03\x0A"), offset_of(good, row0) + 4, "ESC *bV"},
      {"two skips", edit(good, "\x1B*b2Y", "\x1B*b1Y\x1B*b1Y"), offset_of(good, "\x1B*b2Y") + 5, "two skips"},
      {"skip of 0", edit(good, "\x1B*b2Y", "\x1B*b0Y"), offset_of(good, "\x1B*b2Y"), "skip of 0"},
      {"trailing skip", edit(good, "\x1B*rC", "\x1B*b3Y\x1B*rC"), offset_of(good, "\x1B*rC"), "white rows at the end"},
      {"leading zero", edit(good, "\x1B*b2Y", "\x1B*b02Y"), offset_of(good, "\x1B*b2Y") + 3, "bad number"},
      {"resolution", edit(good, "\x1B*t600R", "\x1B*t300R"), offset_of(good, "\x1B*t600R"), "differs from the PJL"},
      {"separate resolutions", edit(good, "\x1B*t600R", "\x1B$r600X\x1B$r600Y"), offset_of(good, "\x1B*t600R"),
       "equal raster resolutions"},
      {"configure-image-data", edit(good, "\x1B*v6W\x02\x03", "\x1B*v6W\x02\x04"), offset_of(good, "\x1B*v6W") + 5,
       "02 03 00 08 08 08"},
      {"PJL order", edit(good, "@PJL SET HRES", "@PJL SET VRES"), offset_of(good, "@PJL SET HRES"), "HRESOLUTION"},
      {"orientation", edit(good, "SHORTEDGE", "SIDEWAYS"), offset_of(good, "@PJL SET PAPERORIENT"), "orientation"},
      {"margin range", edit(good, "RIGHTMARGIN=-5", "RIGHTMARGIN=40000"), offset_of(good, "@PJL SET RIGHTMARGIN") + 21,
       "RIGHTMARGIN"},
      {"table past the end", edit(good, "\x1B$b2W", "\x1B$b9999W"), offset_of(good, "\x1B$b2W"), "runs past"},
      {"missing page end", edit(good, "\x1B$E", ""), offset_of(good, "\x1B$E"), "ESC $E"},
      {"bytes after the end", good + hex("00"), good.size(), "after the final exit"},
      {"no line feed", std::vector<uint8_t>(good.begin(), good.begin() + 20), 14, "line feed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto job = wrap_job(c.stream);
    const Inspection in = inspect_job(job.data(), job.size());
    EXPECT_FALSE(in.ok()) << c.name;
    ASSERT_FALSE(in.findings.empty()) << c.name;
    const auto& f = in.findings[0];
    ASSERT_TRUE(f.stream_offset) << c.name << "\n" << findings_text(in);
    EXPECT_EQ(*f.stream_offset, c.offset) << c.name << "\n" << findings_text(in);
    // The stream fits in one data packet, so its bytes start after the 664-byte header and that
    // packet's 21 bytes.
    EXPECT_EQ(f.file_offset, 664 + 21 + c.offset) << c.name;  // one data packet after the header
    EXPECT_NE(f.message.find(c.message), std::string::npos) << c.name << "\n" << findings_text(in);
  }
}

TEST(Stream, BitonalPageCarriesNoTables) {
  // A one-byte table placed before the bitonal page's ESC &a1N must give exactly one finding.
  const auto s = edit(bitonal_stream(), "\x1B&a1N", "\x1B$b1W\x01\x1B&a1N");
  const auto job = wrap_job(s);
  const Inspection in = inspect_job(job.data(), job.size());
  ASSERT_EQ(in.findings.size(), 1u) << findings_text(in);
  EXPECT_NE(in.findings[0].message.find("bitonal page with embedded tables"), std::string::npos);
}

// A stream long enough for several data packets: offsets behind the first packet map to the
// file through every packet head in between; a stream of exactly one read piece must still
// end with the last flag.
TEST(Stream, LongStreamsAcrossPackets) {
  // The 200000-byte table makes the stream span several data packets.
  StreamBuilder s;
  pjl_600_a4(s)
      .esc("$b200000W")
      .raw(std::vector<uint8_t>(200000, 0x5A))
      .esc("&a1N")
      .esc("*v6W")
      .bytes("02 03 00 08 08 08")
      .esc("*t600R")
      .esc("*p0x0Y")
      .esc("*r1A")
      .esc("*b2M")
      .esc("*b2V")
      .bytes("FE 11")
      .esc("*b2V")
      .bytes("FE 22")
      .esc("*b2W")
      .bytes("FE 33");
  // Stream offset of the "ESC *b2V" whose head byte at +5, 0x80, is the fault.
  const size_t bad_at = s.size();
  s.esc("*b2V").bytes("80 11");
  const auto stream = page_end(s).done();
  const auto job = wrap_job(stream);
  const Inspection in = inspect_job(job.data(), job.size());
  EXPECT_EQ(in.job.data_packets, 4u);
  ASSERT_FALSE(in.findings.empty());
  EXPECT_EQ(in.findings[0].stream_offset, bad_at + 5);
  // Each data packet carries 65534 stream bytes, and each packet up to the one holding the finding
  // adds 21 bytes. For an offset of about 200000, 200000 / 65534 = 3, so 4 packets' 21 bytes lie
  // before it.
  EXPECT_EQ(in.findings[0].file_offset, 664 + 21 * ((bad_at + 5) / 65534 + 1) + bad_at + 5);
  // The mapped file offset must land on the broken 0x80 head byte itself.
  EXPECT_EQ(job[in.findings[0].file_offset], 0x80);

  // Pad the grey page's table so the stream is exactly one read piece of 655340 bytes.
  auto exact = grey_stream();
  const size_t table_at = offset_of(exact, "\x1B$b1W\x55");
  exact.erase(exact.begin() + ptrdiff_t(table_at), exact.begin() + ptrdiff_t(table_at + 6));
  // Bytes left for the table once the rest of the stream and the 10-byte command (ESC $ b W and 6
  // digits, asserted next) are counted, so the stream comes to 655340 = 10 x 65534.
  const size_t table = 655340 - exact.size() - 4 - 6;
  const std::string command = "\x1B$b" + std::to_string(table) + "W";
  ASSERT_EQ(command.size(), 10u);
  std::vector<uint8_t> embedded(command.begin(), command.end());
  embedded.resize(embedded.size() + table, 0x55);
  exact.insert(exact.begin() + ptrdiff_t(table_at), embedded.begin(), embedded.end());
  ASSERT_EQ(exact.size(), 655340u);
  // With true, the exact stream must be accepted as 10 data packets.
  const auto right = wrap_job(exact, true);
  const Inspection ok = inspect_job(right.data(), right.size());
  EXPECT_TRUE(ok.ok()) << findings_text(ok);
  EXPECT_EQ(ok.job.data_packets, 10u);
  // The same stream wrapped with false must give a single finding, about the last flag.
  const auto wrong = wrap_job(exact, false);
  const Inspection bad = inspect_job(wrong.data(), wrong.size());
  ASSERT_EQ(bad.findings.size(), 1u) << findings_text(bad);
  EXPECT_NE(bad.findings[0].message.find("last flag"), std::string::npos);
}

}  // namespace
