// Small job streams written by hand from the stream format, and their wrapping into job files
// through the job-header library with a fixed clock.
#pragma once

#include "hex_bytes.h"
#include "jobheader/mrtalib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace orlw::test {

// Builds a stream from text, escape commands and hex bytes, in order.
class StreamBuilder {
 public:
  StreamBuilder& text(std::string_view t) {
    out_.insert(out_.end(), t.begin(), t.end());
    return *this;
  }
  StreamBuilder& esc(std::string_view command) {
    out_.push_back(0x1B);
    return text(command);
  }
  StreamBuilder& bytes(std::string_view hex_text) { return raw(hex(hex_text)); }
  StreamBuilder& raw(const std::vector<uint8_t>& b) {
    out_.insert(out_.end(), b.begin(), b.end());
    return *this;
  }
  size_t size() const { return out_.size(); }
  std::vector<uint8_t> done() const { return out_; }

 private:
  std::vector<uint8_t> out_;
};

inline StreamBuilder& pjl_600_a4(StreamBuilder& s) {
  return s.esc("%-12345X")
      .text("@PJL\n@PJL RESET\n@PJL SET HRESOLUTION=600\n@PJL SET VRESOLUTION=600\n")
      .text("@PJL SET PAPER=ISO_A4\n@PJL SET PAPERORIENT=SHORTEDGE\n")
      .text(
          "@PJL SET TOPMARGIN=30\n@PJL SET BOTTOMMARGIN=230\n@PJL SET LEFTMARGIN=42\n"
          "@PJL SET RIGHTMARGIN=-5\n")
      .esc("%0A")
      .esc("E");
}

inline StreamBuilder& page_end(StreamBuilder& s) { return s.esc("*rC").esc("$E").esc("%-12345X"); }

// A colour page of 4-pixel rows: two embedded tables, two white rows, then two printed rows.
//   row 2: planes 0A 14 1E 28 | 80 80 80 80 | FF FF FF 00
//   row 3: planes 00 00 00 00 | 01 02 03 03 | 7F 7F 7F 7F
inline std::vector<uint8_t> colour_stream() {
  StreamBuilder s;
  pjl_600_a4(s)
      .esc("$b3W")
      .bytes("01 02 03")
      .esc("$b2W")
      .bytes("AA BB")
      .esc("&a1N")
      .esc("*v6W")
      .bytes("02 03 00 08 08 08")
      .esc("*t600R")
      .esc("*p0x0Y")
      .esc("*r1A")
      .esc("*b2M")
      .esc("*b2Y")
      .esc("*b5V")
      .bytes("03 0A 14 1E 28")
      .esc("*b2V")
      .bytes("FD 80")
      .esc("*b4W")
      .bytes("FE FF 00 00")
      .esc("*b2V")
      .bytes("FD 00")
      .esc("*b5V")
      .bytes("03 01 02 03 03")
      .esc("*b2W")
      .bytes("FD 7F");
  return page_end(s).done();
}

// A grey page on CUSTOM paper: one printed row of 3 pixels 00 80 FF, one white row, another.
inline std::vector<uint8_t> grey_stream() {
  StreamBuilder s;
  s.esc("%-12345X")
      .text("@PJL\n@PJL RESET\n@PJL SET HRESOLUTION=300\n@PJL SET VRESOLUTION=300\n")
      .text("@PJL SET PAPER=CUSTOM\n@PJL SET PAPERLENGTH=4200\n@PJL SET PAPERWIDTH=2970\n")
      .text(
          "@PJL SET TOPMARGIN=30\n@PJL SET BOTTOMMARGIN=30\n@PJL SET LEFTMARGIN=30\n"
          "@PJL SET RIGHTMARGIN=30\n")
      .esc("%0A")
      .esc("E")
      .esc("$b1W")
      .bytes("55")
      .esc("&a1N")
      .esc("*v10W")
      .bytes("02 01 00 00 00 00 08 00 00 00")
      .esc("*t300R")
      .esc("*p0x0Y")
      .esc("*r1A")
      .esc("*b2M")
      .esc("*b4W")
      .bytes("02 00 80 FF")
      .esc("*b1Y")
      .esc("*b2W")
      .bytes("FE 40");
  return page_end(s).done();
}

// A bitonal page of a mono job, scale 2 x 2 at 600 dpi (raster 1200 x 1200): one source row
// of 8 pixels 1,0,0,0,0,0,0,1 (bytes C0 03) sent twice, then 2 white device rows, then a
// source row of pixel 0 only (C0 00) sent twice.
inline std::vector<uint8_t> bitonal_stream(std::string_view second_copy_of_first_row = "01 C0 03") {
  StreamBuilder s;
  s.esc("%-12345X")
      .text("@PJL\n@PJL RESET\n@PJL SET HRESOLUTION=1200\n@PJL SET VRESOLUTION=1200\n")
      .text("@PJL SET PAPER=\n@PJL SET PAPERORIENT=LONGEDGE\n")
      .text(
          "@PJL SET TOPMARGIN=30\n@PJL SET BOTTOMMARGIN=30\n@PJL SET LEFTMARGIN=30\n"
          "@PJL SET RIGHTMARGIN=30\n")
      .esc("%0A")
      .esc("E")
      .esc("&a1N")
      .esc("*v10W")
      .bytes("05 01 00 00 00 00 01 00 00 00")
      .esc("*t1200R")
      .esc("*p0x0Y")
      .esc("*r1A")
      .esc("*b2M")
      .esc("*b3W")
      .bytes("01 C0 03")
      .esc("*b3W")
      .bytes(second_copy_of_first_row)
      .esc("*b2Y")
      .esc("*b3W")
      .bytes("01 C0 00")
      .esc("*b3W")
      .bytes("01 C0 00");
  return page_end(s).done();
}

// 2000-02-29 13:45:30 UTC.
inline std::time_t fixture_clock() { return 951831930; }

// Wraps a stream as the driver does: a record filled like the driver's, the stream read in
// pieces of 655340 bytes, each cut into packets of at most 65534 data bytes. With
// last_by_position false the last flag is never raised, as when a reader misses the end of a
// stream whose size is a multiple of the piece.
inline std::vector<uint8_t> wrap_job(const std::vector<uint8_t>& stream, bool last_by_position = true) {
  const MRTALib_ClockFn before = mrtalib_set_clock(fixture_clock);
  MRTALib_Attr rec;
  EXPECT_EQ(MRTALib_Open(&rec), MRTALIB_OK);
  rec.text_selector = 3;
  std::memcpy(rec.job_0004_text, "LPR300", 6);
  std::memcpy(rec.owner_name, "LPR300 owner", 12);
  std::memcpy(rec.attr_2140_text, "LPR300", 6);
  rec.attr_2158 = 201;
  rec.attr_2217 = 1;
  rec.attr_2029 = 0x21;
  rec.attr_2214 = 0x0105;
  rec.attr_2042 = 3;
  rec.attr_2343 = 3;
  rec.item_1 = 0;
  rec.item_2 = 1;
  rec.item_3 = 2;
  rec.item_9 = 3;
  rec.item_4 = 19;
  rec.subattr_4011 = 0x00010203;
  rec.job_00f0 = 1;
  rec.job_0130_kind = 2;
  rec.trailer_mode = 2;
  rec.ident_flag = 1;
  for (int i = 0; i < 16; ++i) rec.ident_block[i] = uint8_t(0xA0 + i);
  std::memcpy(rec.ident_block + 32, "buildhost", 9);
  std::memcpy(rec.ident_block + 48, "buildhost", 9);

  std::vector<uint8_t> job;
  auto append = [&](int (*fn)(const MRTALib_Attr*, void*, unsigned*)) {
    unsigned size = 0;
    EXPECT_EQ(fn(&rec, nullptr, &size), MRTALIB_BUFFER_TOO_SMALL);
    const size_t at = job.size();
    job.resize(at + size);
    EXPECT_EQ(fn(&rec, job.data() + at, &size), MRTALIB_OK);
  };
  append(MRTALib_CreateHeader);
  std::vector<uint8_t> packet(MRTALIB_MAX_DATA_PACKET);
  const size_t piece = 655340;
  for (size_t at = 0; at < stream.size(); at += piece) {
    const unsigned char* cursor = stream.data() + at;
    unsigned left = unsigned(std::min(piece, stream.size() - at));
    const bool last = last_by_position && at + left == stream.size();
    int rc;
    do {
      unsigned size = MRTALIB_MAX_DATA_PACKET;
      rc = MRTALib_GetData(&cursor, &left, packet.data(), &size, last);
      job.insert(job.end(), packet.begin(), packet.begin() + size);
    } while (rc == MRTALIB_MORE_DATA);
    EXPECT_EQ(rc, MRTALIB_OK);
  }
  append(MRTALib_CreateTrailer);
  MRTALib_Close();
  mrtalib_set_clock(before);
  return job;
}

}  // namespace orlw::test
