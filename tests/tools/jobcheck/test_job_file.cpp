// jobinspect on the packet level: a good job's attributes and summary, copies, and broken job
// files each reported at the byte where they go wrong.
#include "job_fixtures.h"
#include "tools/jobcheck/job_check.h"
#include "tools/jobcheck/report.h"

#include <functional>

using namespace orlw::test;
using jobinspect::inspect_job;
using jobinspect::Inspection;

namespace {

// Where one packet of a wrapped job starts and what its 20-byte head says, as packets_of reads
// them; the tests turn these offsets into the bytes they change.
struct PacketAt {
  size_t offset;
  uint16_t op;
  uint16_t key;  // attribute id or sub-attribute code, 0 for others
  // Payload bytes after the 20-byte head, read from head bytes 8-9 big-endian; the next packet
  // starts at offset + 20 + length.
  uint16_t length;
};

// The packets of one wrapped job, found from their heads.
std::vector<PacketAt> packets_of(const std::vector<uint8_t>& job) {
  std::vector<PacketAt> out;
  size_t at = 0;
  // Walks from head to head while a whole head remains, so a packet of length 5 at offset 0 puts
  // the next one at 25. Nothing checks that a payload fits, and a tail shorter than 20 bytes is
  // not listed.
  while (at + 20 <= job.size()) {
    const uint16_t op = uint16_t(job[at + 4] << 8 | job[at + 5]);
    const uint16_t len = uint16_t(job[at + 8] << 8 | job[at + 9]);
    uint16_t key = 0;
    // Ops 18, 21 and 24 carry their key in the first two payload bytes, op 29 in payload bytes
    // 4-5; every other op keeps key 0.
    if (op == 18 || op == 21 || op == 24) key = uint16_t(job[at + 20] << 8 | job[at + 21]);
    if (op == 29) key = uint16_t(job[at + 24] << 8 | job[at + 25]);
    out.push_back({at, op, key, len});
    at += 20 + len;
    // Op 19 ends the walk, so bytes after it, such as a further copy, are not listed.
    if (op == 19) break;
  }
  return out;
}

// Returns the first packet with this op and key, so a key of 0 finds only packets that carry none.
// It throws when there is none, so a fixture that lost a packet fails the test instead of yielding
// a wrong offset.
const PacketAt& find(const std::vector<PacketAt>& ps, uint16_t op, uint16_t key = 0) {
  for (const PacketAt& p : ps)
    if (p.op == op && p.key == key) return p;
  throw std::runtime_error("fixture packet missing");
}

// One line per finding, "offset: message", used in the failure output.
std::string findings_text(const Inspection& in) {
  std::string s;
  for (const auto& f : in.findings) s += std::to_string(f.file_offset) + ": " + f.message + "\n";
  return s;
}

TEST(JobFile, GoodJobGivesItsAttributesAndSummary) {
  const auto stream = colour_stream();
  const auto job = wrap_job(stream);
  const Inspection in = inspect_job(job.data(), job.size());
  ASSERT_TRUE(in.ok()) << findings_text(in);
  const auto& h = in.job.header;
  EXPECT_EQ(h.packets, 21u);
  EXPECT_EQ(h.bytes, 664u);
  EXPECT_EQ(jobinspect::text_as_utf8(h.job_0004_text), "LPR300");
  ASSERT_TRUE(h.owner_name);
  EXPECT_EQ(jobinspect::text_as_utf8(*h.owner_name), "LPR300 owner");
  ASSERT_TRUE(h.date);
  EXPECT_EQ(h.date->year, 2000u);
  EXPECT_EQ(h.date->month, 2u);
  EXPECT_EQ(h.date->day, 29u);
  EXPECT_EQ(h.date->weekday, 2u);
  EXPECT_EQ(h.date->millis, 30000u);
  EXPECT_EQ(h.attr_2158, 201u);
  EXPECT_EQ(h.attr_2214, 0x0105u);
  EXPECT_EQ(h.subattr_4011, 0x00010203u);
  ASSERT_TRUE(h.ident_block);
  EXPECT_EQ((*h.ident_block)[0], 0xA0);
  EXPECT_EQ((*h.ident_block)[48], 'b');
  // The pairs are kept in the order the header holds them, and the JSON below must keep that order
  // too, with 9 before 4.
  EXPECT_EQ(h.items, (std::vector<std::pair<unsigned, unsigned>>{{1, 0}, {2, 1}, {3, 2}, {9, 3}, {4, 19}}));
  EXPECT_FALSE(h.attr_2355);
  EXPECT_EQ(in.job.data_packets, 1u);
  EXPECT_EQ(in.job.stream, stream);
  EXPECT_EQ(in.job.trailer.bytes, 87u);
  EXPECT_EQ(in.job.trailer.attr_275, 1u);
  EXPECT_EQ(in.job.copies, 1u);
  // The 664 header bytes and the 87 trailer bytes make 751; the data packet adds its 20-byte head
  // and one more byte before the stream, which gives the 21.
  EXPECT_EQ(in.job.copy_size, 751u + stream.size() + 21u);

  const std::string json = jobinspect::json_report(in, {});
  for (const char* want : {"\"ok\": true", "\"copies\": 1", "\"text\": \"LPR300 owner\"",
                           "\"items\": {\"1\": 0, \"2\": 1, \"3\": 2, \"9\": 3, \"4\": 19}", "\"kind\": \"colour\"",
                           "\"height\": 4", "\"skipped_rows\": 2"})
    EXPECT_NE(json.find(want), std::string::npos) << want << "\n" << json;
  std::string ident = "\"ident_block\": \"";
  // Writes each byte as two lowercase hex digits; matching "\",\n" right after it requires the
  // whole block as one unbroken string that ends the field.
  for (uint8_t b : *h.ident_block) ident += "0123456789abcdef"[b >> 4], ident += "0123456789abcdef"[b & 15];
  EXPECT_NE(json.find(ident + "\",\n"), std::string::npos) << json;
}

TEST(JobFile, CopiesMustRepeatTheJobByteForByte) {
  const auto one = wrap_job(grey_stream());
  // Three copies one after another count as 3 only while each repeats the first byte for byte.
  const auto three = one + one + one;
  Inspection in = inspect_job(three.data(), three.size());
  EXPECT_TRUE(in.ok()) << findings_text(in);
  EXPECT_EQ(in.job.copies, 3u);

  auto changed = three;
  // One bit flipped 100 bytes into the third copy must give a single finding at that file offset.
  changed[one.size() * 2 + 100] ^= 1;
  in = inspect_job(changed.data(), changed.size());
  ASSERT_EQ(in.findings.size(), 1u);
  EXPECT_EQ(in.findings[0].file_offset, one.size() * 2 + 100);

  // With five bytes cut off, the single finding falls at the end of what is left.
  const auto cut = std::vector<uint8_t>(three.begin(), three.end() - 5);
  in = inspect_job(cut.data(), cut.size());
  ASSERT_EQ(in.findings.size(), 1u);
  EXPECT_EQ(in.findings[0].file_offset, cut.size());
  EXPECT_NE(in.findings[0].message.find("cut short"), std::string::npos);
}

TEST(JobFile, BrokenPacketsAreReportedWhereTheyGoWrong) {
  const auto good = wrap_job(colour_stream());
  const auto ps = packets_of(good);
  // These offsets come from walking the good job, so they follow the fixture if its packets move.
  const size_t data = find(ps, 26).offset;
  const size_t trailer = find(ps, 25).offset;
  const size_t date = find(ps, 18, 9).offset;
  const size_t a46 = find(ps, 24, 46).offset;
  const size_t a2042 = find(ps, 24, 2042).offset;
  const size_t a2217 = find(ps, 24, 2217).offset;

  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> mutate;
    size_t offset;
    const char* message;
  };
  // Each case changes one copy of the good job, and the expected offset can differ from the byte
  // changed. Attribute 46's value is reported from its payload start (+20). A missing last flag is
  // reported where the trailer starts. The last packet's head lies 21 bytes before the end, so its
  // length's low byte is at -12 and it is reported at head + 8. The weekday case packs weekday 3
  // under day 29, where the good job has 2.
  const Case cases[] = {
      {"signature", [&](auto& j) { j[a46 + 1] = 0xCB; }, a46, "signature"},
      {"bytes 6-7", [&](auto& j) { j[a46 + 7] = 0x02; }, a46 + 6, "6-7"},
      {"reserved byte", [&](auto& j) { j[a46 + 15] = 0x01; }, a46 + 15, "byte 15"},
      {"flags on a header packet", [&](auto& j) { j[a46 + 3] = 0x02; }, a46 + 3, "flags"},
      {"attribute 46 value", [&](auto& j) { j[a46 + 22] = 0x7C; }, a46 + 20, "attribute 46"},
      {"attribute 46 missing", [&](auto& j) { j.erase(j.begin() + a46, j.begin() + a46 + 25); }, a46,
       "needs attribute 46"},
      {"optional packets swapped",
       [&](auto& j) { std::swap_ranges(j.begin() + a2042, j.begin() + a2042 + 23, j.begin() + a2217); }, a2217,
       "where the header needs"},
      {"weekday", [&](auto& j) { j[date + 24] = uint8_t((29 << 3) | 3); }, date + 24, "weekday"},
      {"last flag missing", [&](auto& j) { j[data + 3] = 0x02; }, trailer, "last flag"},
      {"data flag", [&](auto& j) { j[data + 3] = 0x01; }, data + 3, "flags 1"},
      {"data marker", [&](auto& j) { j[data + 20] = 0x00; }, data + 20, "01"},
      {"payload past the end", [&](auto& j) { j[j.size() - 12] = 0x09; }, good.size() - 21 + 8, "past the end"},
      {"trailer cut", [&](auto& j) { j.erase(j.end() - 10, j.end()); }, good.size() - 21, "inside a packet head"},
      {"trailer op 22 missing", [&](auto& j) { j.erase(j.begin() + trailer + 20, j.begin() + trailer + 40); },
       trailer + 20, "needs op 22"},
      {"empty file", [&](auto& j) { j.clear(); }, 0, "empty"},
  };
  // Only the first finding is checked; a broken byte can bring more findings after it.
  for (const Case& c : cases) {
    auto job = good;
    c.mutate(job);
    const Inspection in = inspect_job(job.data(), job.size());
    EXPECT_FALSE(in.ok()) << c.name;
    ASSERT_FALSE(in.findings.empty()) << c.name;
    EXPECT_EQ(in.findings[0].file_offset, c.offset) << c.name << "\n" << findings_text(in);
    EXPECT_NE(in.findings[0].message.find(c.message), std::string::npos) << c.name << "\n" << findings_text(in);
  }
}

}  // namespace
