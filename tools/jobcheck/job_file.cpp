// Walks a job file packet by packet: every head, the order of the header and trailer packets,
// every attribute value, the data packets and their last flag, and the copies that follow.
#include "tools/jobcheck/job_file.h"

#include "common/byte_reader.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace jobinspect {
namespace {

// Every packet has a 20-byte head before its payload; op 26 marks data packets, and 0x4006 is the
// sub-attribute code of item packets.
constexpr size_t kHead = 20;
constexpr uint16_t kOpData = 26;
constexpr uint16_t kSubItem = 0x4006;

// Thrown by fatal() to stop the walk; run() catches it, so the issues recorded up to that point
// remain in the JobFile.
struct Fatal {};

struct Packet {
  uint64_t offset = 0;  // of the head
  uint8_t flags = 0;
  uint16_t op = 0;
  const uint8_t* payload = nullptr;
  uint16_t length = 0;
  uint32_t key = 0;  // attribute id, sub-attribute code, or item key
  uint64_t payload_offset() const { return offset + kHead; }
};

// Folds the item number into the key so each item matches its own header step: item 3 gives
// 0x400603. describe() recognises items by key >> 8 being 0x4006.
constexpr uint32_t item_key(unsigned item) { return (uint32_t(kSubItem) << 8) | item; }

// One packet the header or trailer may hold at that point: its op and key, whether match() may
// pass over it, and the name used in messages.
struct Step {
  uint16_t op;
  uint32_t key;
  bool required;
  const char* name;
};

// The header of an M2 job in its order; optional packets may be left out.
constexpr Step kHeaderSteps[] = {
    {107, 0, true, "job attributes (op 107)"},
    {18, 6, false, "attribute 6"},
    {18, 9, false, "attribute 9"},
    {18, 2007, false, "attribute 2007 (op 18)"},
    {29, 0x4011, false, "sub-attribute 0x4011"},
    {20, 0, true, "op 20"},
    {21, 2007, true, "attribute 2007 (op 21)"},
    {23, 0, true, "op 23"},
    {24, 2140, true, "attribute 2140"},
    {24, 46, true, "attribute 46"},
    {24, 2007, true, "attribute 2007 (op 24)"},
    {24, 2042, false, "attribute 2042"},
    {24, 2217, false, "attribute 2217"},
    {24, 2158, false, "attribute 2158"},
    {24, 2029, false, "attribute 2029"},
    {24, 2214, true, "attribute 2214"},
    {24, 2343, false, "attribute 2343"},
    {24, 2355, false, "attribute 2355"},
    {29, item_key(1), false, "item 1"},
    {29, item_key(2), false, "item 2"},
    {29, item_key(3), false, "item 3"},
    {29, item_key(7), false, "item 7"},
    {29, item_key(9), false, "item 9"},
    {29, item_key(4), false, "item 4"},
    {29, 0x400B, false, "sub-attribute 0x400B"},
    {29, 0x4014, false, "sub-attribute 0x4014"},
    {24, 2015, false, "attribute 2015"},
    {24, 2303, false, "attribute 2303"},
};

// The trailer in its order; op 19 is last, and walk_trailer stops once it is read.
constexpr Step kTrailerSteps[] = {
    {25, 0, true, "op 25"},
    {22, 0, true, "op 22"},
    {18, 275, false, "attribute 275"},
    {18, 2006, false, "attribute 2006"},
    {19, 0, true, "op 19"},
};

// Multiples of 100 are leap years only when they are also multiples of 400.
bool leap(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned days_in_month(unsigned y, unsigned m) {
  static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must be 1 to 12; date() returns before calling this when the month is outside that range, so
  // the table index m - 1 stays valid.
  return m == 2 && leap(y) ? 29 : days[m - 1];
}

// ISO weekday (1 = Monday) of a date of the proleptic Gregorian calendar.
unsigned iso_weekday(unsigned y, unsigned m, unsigned d) {
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count toward the previous year, and a result of 0 (Sunday) becomes 7, so
  // the range is 1 to 7 with Monday as 1.
  int yy = int(y) - (m < 3 ? 1 : 0);
  int sunday_based = (yy + yy / 4 - yy / 100 + yy / 400 + t[m - 1] + int(d)) % 7;  // 0 = Sunday
  return sunday_based == 0 ? 7 : unsigned(sunday_based);
}

// Holds one cursor, pos_, over the file and writes all results into the JobFile. Header, data and
// trailer are read in turn, and the header and data walks rewind pos_ to the packet that ends them
// so the next walk reads it again.
class Walker {
 public:
  Walker(const uint8_t* data, size_t size, JobFile& job) : data_(data), size_(size), job_(job) {}

  // complete is set only when header, data and trailer all pass. copy_size is the cursor at the
  // end of the first trailer. A fatal in check_copies still leaves complete true.
  void run() {
    job_.file_size = size_;
    try {
      walk_header();
      walk_data();
      walk_trailer();
      job_.complete = true;
      job_.copy_size = pos_;
      check_copies();
    } catch (const Fatal&) {
    }
  }

 private:
  void issue(uint64_t offset, std::string message) { job_.issues.push_back({offset, std::move(message)}); }
  [[noreturn]] void fatal(uint64_t offset, std::string message) {
    issue(offset, std::move(message));
    throw Fatal{};
  }

  // Reads the next packet head and payload; false at the end of the file.
  bool next(Packet& p) {
    // Returns false only exactly at the end of the file; each caller turns that into its own
    // message, such as "empty file".
    if (pos_ == size_) return false;
    orlw::ByteReader r(data_ + pos_, size_ - pos_);
    p.offset = pos_;
    const uint8_t* head = r.take(kHead);
    if (!head) fatal(pos_, "file ends inside a packet head (" + std::to_string(size_ - pos_) + " bytes left)");
    // Head layout: bytes 0-2 the signature, 3 flags, 4-5 op, 6-7 the fixed 00 01, 8-9 the
    // big-endian payload length, 10-19 zero. Each error points at the byte that fails.
    if (head[0] != 0xCD || head[1] != 0xCA || head[2] != 0x10) fatal(pos_, "packet signature is not CD CA 10");
    p.flags = head[3];
    p.op = orlw::load_u16be(head + 4);
    if (head[6] != 0x00 || head[7] != 0x01) fatal(pos_ + 6, "packet head bytes 6-7 are not 00 01");
    p.length = orlw::load_u16be(head + 8);
    for (size_t i = 10; i < kHead; ++i)
      if (head[i] != 0) fatal(pos_ + i, "packet head byte " + std::to_string(i) + " is not zero");
    p.payload = r.take(p.length);
    if (!p.payload) fatal(pos_ + 8, "payload of " + std::to_string(p.length) + " bytes runs past the end of the file");
    // Flags are expected only on data packets; elsewhere they are an issue, not a fatal.
    if (p.op != kOpData && p.flags != 0)
      issue(pos_ + 3, "flags byte " + std::to_string(p.flags) + " on a packet of op " + std::to_string(p.op));
    p.key = 0;
    // Ops 18, 21 and 24 take the first two payload bytes as the attribute id. Op 29 takes bytes
    // 4-5 after four zero bytes, and an item packet takes byte 7 as its item. The length checks
    // guarantee those bytes exist before they are read.
    if (p.op == 18 || p.op == 21 || p.op == 24) {
      if (p.length < 2) fatal(p.offset + 8, "attribute packet without an attribute id");
      p.key = orlw::load_u16be(p.payload);
    } else if (p.op == 29) {
      if (p.length < 6) fatal(p.offset + 8, "sub-attribute packet shorter than 6 bytes");
      if (orlw::load_u32be(p.payload) != 0)
        issue(p.payload_offset(), "sub-attribute packet does not start with four zero bytes");
      p.key = orlw::load_u16be(p.payload + 4);
      if (p.key == kSubItem) {
        if (p.length < 8) fatal(p.offset + 8, "item sub-attribute shorter than 8 bytes");
        p.key = item_key(p.payload[7]);
      }
    }
    // The cursor moves past a packet only once it has been read whole.
    pos_ += kHead + p.length;
    return true;
  }

  std::string describe(const Packet& p) const {
    // For example "op 24 attribute 46", "op 29 item 3" or "op 29 sub-attribute 0x4011".
    std::string s = "op " + std::to_string(p.op);
    if (p.op == 18 || p.op == 21 || p.op == 24) s += " attribute " + std::to_string(p.key);
    if (p.op == 29) {
      char buf[32];
      if ((p.key >> 8) == kSubItem) std::snprintf(buf, sizeof buf, " item %u", p.key & 0xFF);
      else std::snprintf(buf, sizeof buf, " sub-attribute 0x%04X", p.key);
      s += buf;
    }
    return s;
  }

  // Finds the step a packet takes, at or after `at`, passing over optional steps only.
  template <size_t N>
  size_t match(const Step (&steps)[N], size_t at, const Packet& p, const char* part) {
    // Returns the first step at or after `at` whose op and key match. Passing a required step is
    // fatal and names that step; running off the end is "out of place". The caller continues from
    // the returned step + 1, so a repeated packet can never match its step again.
    for (size_t j = at; j < N; ++j) {
      if (steps[j].op == p.op && steps[j].key == p.key) return j;
      if (steps[j].required) fatal(p.offset, describe(p) + " where the " + part + " needs " + steps[j].name);
    }
    fatal(p.offset, describe(p) + " out of place in the " + part);
  }

  void expect_length(const Packet& p, size_t n, const char* what) {
    // A wrong length is fatal and points at the length field, since the later reads depend on it.
    if (p.length != n)
      fatal(p.offset + 8,
            std::string(what) + ": payload of " + std::to_string(p.length) + " bytes, expected " + std::to_string(n));
  }

  // Reads a big-endian selector, a one-byte length and that many bytes; offsets point at the
  // selector. Only running past the value is fatal: over 32 bytes, an odd length under selector
  // 1000, or an embedded zero are issues.
  SelectorText text(orlw::ByteReader& r, uint64_t base, const char* what) {
    SelectorText t;
    const size_t at = r.pos();
    t.selector = r.u16be();
    const unsigned n = r.u8();
    const uint8_t* p = r.take(n);
    if (!p) fatal(base + at, std::string(what) + ": text runs past its value");
    t.bytes.assign(p, p + n);
    if (n > 32) issue(base + at, std::string(what) + ": text of " + std::to_string(n) + " bytes, at most 32");
    if (t.selector == 1000) {
      if (n % 2) issue(base + at, std::string(what) + ": UTF-16 text of an odd length");
      // Under selector 1000 the text is read as UTF-16, so only a zero pair at an even position
      // counts.
      for (size_t i = 0; i + 1 < n; i += 2)
        if (p[i] == 0 && p[i + 1] == 0) {
          issue(base + at, std::string(what) + ": zero code unit inside the text");
          break;
        }
    } else if (std::memchr(p, 0, n)) {
      issue(base + at, std::string(what) + ": zero byte inside the text");
    }
    return t;
  }

  SelectorText text_attribute(const Packet& p, const char* what) {
    // Skips the two-byte attribute id; next() has already required at least two payload bytes for
    // these ops.
    orlw::ByteReader r(p.payload + 2, p.length - 2u);
    SelectorText t = text(r, p.payload_offset() + 2, what);
    if (r.remaining()) fatal(p.payload_offset(), std::string(what) + ": bytes after the text");
    return t;
  }

  unsigned one_byte(const Packet& p, const char* what) {
    // The payload is the two-byte attribute id followed by one value byte.
    expect_length(p, 3, what);
    return p.payload[2];
  }

  void job_attributes(const Packet& p) {
    const uint64_t base = p.payload_offset();
    orlw::ByteReader r(p.payload, p.length);
    // The block is a big-endian entry count followed by entries of id, length and value.
    const unsigned count = r.u16be();
    if (!r.ok()) fatal(base, "job-attribute block without an entry count");
    // Entries must follow this order, each at most once, and any may be left out except 0x0004.
    // 0x000D and 0x0118 are fatal if 0x0004 has not come before them.
    static const uint16_t order[] = {0x00F0, 0x0130, 0x0004, 0x000D, 0x0118};
    size_t next = 0;
    unsigned entries = 0;
    bool have_0004 = false;
    HeaderInfo& h = job_.header;
    while (r.remaining()) {
      const size_t at = r.pos();
      const uint16_t id = r.u16be();
      const uint16_t len = r.u16be();
      orlw::ByteReader v = r.sub(len);
      if (!r.ok()) fatal(base + at, "job attribute entry runs past the block");
      size_t j = next;
      while (j < std::size(order) && order[j] != id) ++j;
      if (j == std::size(order)) fatal(base + at, "job attribute " + hex4(id) + " unknown or out of order");
      if (j > 2 && !have_0004) fatal(base + at, "job attribute 0x0004 missing");
      next = j + 1;
      ++entries;
      auto want = [&](size_t n) {
        if (len != n)
          fatal(base + at,
                "job attribute " + hex4(id) + ": " + std::to_string(len) + " bytes, expected " + std::to_string(n));
      };
      switch (id) {
        case 0x00F0:
          want(1);
          h.job_00f0 = v.u8();
          break;
        case 0x000D:
          want(1);
          h.job_000d = v.u8();
          break;
        case 0x0118:
          want(64);
          h.ident_block.emplace();
          v.bytes(h.ident_block->data(), 64);
          break;
        case 0x0004:
          have_0004 = true;
          h.job_0004_text = text(v, base + at + 4, "job attribute 0x0004");
          if (v.remaining()) fatal(base + at, "job attribute 0x0004: bytes after the text");
          break;
        case 0x0130: {
          Job0130 j130;
          j130.kind = v.u8();
          const unsigned triples = v.u16be();
          // A kind byte, a triple count, then 10 bytes per triple: 2 triples need 3 + 20 = 23
          // bytes.
          if (!v.ok() || len != 3 + 10u * triples)
            fatal(base + at, "job attribute 0x0130: length does not match its triple count");
          for (unsigned i = 0; i < triples; ++i) {
            Job0130::Triple t;
            t.a = v.u32be();
            t.b = v.u16be();
            t.c = v.u32be();
            j130.triples.push_back(t);
          }
          h.job_0130 = j130;
          break;
        }
      }
    }
    if (!have_0004) fatal(base, "job attribute 0x0004 missing");
    // A wrong count is only an issue, since the entries were already walked by their lengths.
    if (count != entries)
      issue(base, "job-attribute count " + std::to_string(count) + " for " + std::to_string(entries) + " entries");
  }

  void date(const Packet& p) {
    expect_length(p, 10, "attribute 9");
    const uint8_t* b = p.payload + 2;
    const uint64_t at = p.payload_offset() + 2;
    DateTime d;
    // The 8 value bytes pack a 12-bit year, a 4-bit month, a 5-bit day over a 3-bit weekday, a
    // zero byte, hour, minute and big-endian milliseconds. For example, b[2] = 0x4B gives day 9
    // and weekday 3.
    d.year = (unsigned(b[0]) << 4) | (b[1] >> 4);
    d.month = b[1] & 0x0F;
    d.day = b[2] >> 3;
    d.weekday = b[2] & 7;
    d.hour = b[4];
    d.minute = b[5];
    d.millis = orlw::load_u16be(b + 6);
    // The date is stored before it is checked, so even a rejected date is kept.
    job_.header.date = d;
    // An impossible month or day ends the checks after one issue, since the weekday cannot be
    // computed for it.
    if (d.month < 1 || d.month > 12) return issue(at, "date: month " + std::to_string(d.month));
    if (d.day < 1 || d.day > days_in_month(d.year, d.month)) return issue(at, "date: day " + std::to_string(d.day));
    if (d.weekday != iso_weekday(d.year, d.month, d.day))
      issue(at + 2, "date: weekday " + std::to_string(d.weekday) + " does not match the date");
    if (b[3] != 0) issue(at + 3, "date: byte 3 is not zero");
    if (d.hour > 23) issue(at + 4, "date: hour " + std::to_string(d.hour));
    if (d.minute > 59) issue(at + 5, "date: minute " + std::to_string(d.minute));
    // Milliseconds must be whole seconds up to 59000: 42000 passes, 42500 does not.
    if (d.millis > 59000 || d.millis % 1000) issue(at + 6, "date: milliseconds " + std::to_string(d.millis));
  }

  void fixed(const Packet& p, const std::vector<uint8_t>& value, const char* what) {
    expect_length(p, value.size(), what);
    // A wrong length is fatal; a wrong value is only an issue at the payload's start.
    if (!std::equal(value.begin(), value.end(), p.payload))
      issue(p.payload_offset(), std::string(what) + ": unexpected value");
  }

  void header_value(const Packet& p) {
    HeaderInfo& h = job_.header;
    const uint8_t* v = p.payload;
    // match() has already tied op and key to a header step. So an op 18 packet that is neither 6
    // nor 9 is attribute 2007, and an op 29 packet with another key is an item.
    switch (p.op) {
      case 107: return job_attributes(p);
      case 20: return fixed(p, {0, 0, 0, 0}, "op 20");
      case 23: return fixed(p, {0, 0, 0, 0}, "op 23");
      case 21: return fixed(p, {0x07, 0xD7, 0x00, 0x01}, "attribute 2007 (op 21)");
      case 18:
        if (p.key == 6) {
          h.owner_name = text_attribute(p, "attribute 6");
          return;
        }
        if (p.key == 9) return date(p);
        expect_length(p, 4, "attribute 2007 (op 18)");
        h.attr_2007 = orlw::load_u16be(v + 2);
        if (*h.attr_2007 == 0) issue(p.payload_offset() + 2, "attribute 2007 (op 18) of value 0");
        return;
      case 29:
        if (p.key == 0x4011) {
          expect_length(p, 10, "sub-attribute 0x4011");
          h.subattr_4011 = orlw::load_u32be(v + 6);
          if (*h.subattr_4011 == 0xFFFFFFFFu) issue(p.payload_offset() + 6, "sub-attribute 0x4011 of value 0xFFFFFFFF");
          return;
        }
        if (p.key == 0x400B || p.key == 0x4014) {
          expect_length(p, 7, "sub-attribute");
          (p.key == 0x400B ? h.subattr_400b : h.subattr_4014) = v[6];
          return;
        }
        // An item carries four zero bytes, 0x4006, 01, the item number and its value; the (item,
        // value) pair is kept.
        expect_length(p, 9, "item sub-attribute");
        if (v[6] != 0x01) issue(p.payload_offset() + 6, "item sub-attribute does not carry 01 before the item");
        h.items.emplace_back(v[7], v[8]);
        return;
      case 24:
        switch (p.key) {
          case 2140: h.attr_2140_text = text_attribute(p, "attribute 2140"); return;
          case 46: return fixed(p, {0x00, 0x2E, 0x7B, 0x00, 0x00}, "attribute 46");
          case 2007: return fixed(p, {0x07, 0xD7, 0x00, 0x01}, "attribute 2007 (op 24)");
          case 2042: h.attr_2042 = one_byte(p, "attribute 2042"); return;
          case 2217: h.attr_2217 = one_byte(p, "attribute 2217"); return;
          case 2343: h.attr_2343 = one_byte(p, "attribute 2343"); return;
          case 2355: h.attr_2355 = one_byte(p, "attribute 2355"); return;
          case 2015: h.attr_2015 = one_byte(p, "attribute 2015"); return;
          case 2303: h.attr_2303 = one_byte(p, "attribute 2303"); return;
          case 2158:
            expect_length(p, 6, "attribute 2158");
            h.attr_2158 = v[3];
            // Only the second value byte is kept; the others must read 01 xx 00 00.
            if (v[2] != 1 || v[4] || v[5]) issue(p.payload_offset() + 2, "attribute 2158 is not 01 xx 00 00");
            return;
          case 2029: {
            static const uint8_t tail[12] = {0xFE, 0xFF, 0xFE, 0, 0, 0, 0, 0, 0, 0, 0, 0x01};
            expect_length(p, 15, "attribute 2029");
            h.attr_2029 = v[2];
            if (std::memcmp(v + 3, tail, sizeof tail))
              issue(p.payload_offset() + 3, "attribute 2029 is not xx FE FF FE, eight zero bytes, 01");
            return;
          }
          case 2214:
            expect_length(p, 5, "attribute 2214");
            if (v[2] != 1) issue(p.payload_offset() + 2, "attribute 2214 does not start with 01");
            h.attr_2214 = orlw::load_u16be(v + 3);
            return;
        }
    }
  }

  void walk_header() {
    Packet p;
    size_t step = 0;
    bool any = false;
    while (true) {
      const uint64_t at = pos_;
      // Running out before any data packet is fatal, reported as "empty file" when no packet at
      // all was read.
      if (!next(p)) fatal(at, any ? "file ends inside the header" : "empty file");
      if (p.op == kOpData) {
        // A data packet ends the header only if no required step is left.
        for (size_t j = step; j < std::size(kHeaderSteps); ++j)
          if (kHeaderSteps[j].required)
            fatal(p.offset, std::string("data packet where the header needs ") + kHeaderSteps[j].name);
        // Rewinding leaves the data packet for walk_data to read again.
        pos_ = p.offset;  // the data walk reads it again
        break;
      }
      // The second packet's offset is where a missing attribute 6 is reported.
      if (any && !second_packet_) second_packet_ = p.offset;
      any = true;
      step = match(kHeaderSteps, step, p, "header") + 1;
      ++job_.header.packets;
      job_.header.bytes += kHead + p.length;
      header_value(p);
    }
    const HeaderInfo& h = job_.header;
    // job_0004_text is always set here, since op 107 is required and job_attributes is fatal
    // without 0x0004.
    if (!h.owner_name && h.job_0004_text.selector != 1000)
      issue(second_packet_, "attribute 6 left out although the text selector is not 1000");
  }

  void walk_data() {
    Packet p;
    bool last_seen = false;
    while (true) {
      const uint64_t at = pos_;
      if (!next(p)) fatal(at, "file ends inside the data packets");
      // The first packet that is not a data packet ends this walk and is rewound for walk_trailer.
      if (p.op != kOpData) {
        pos_ = p.offset;
        break;
      }
      ++job_.data_packets;
      if (last_seen) issue(p.offset, "data packet after the last data packet of the job");
      // Flags 02 mean more follows and 00 marks the last packet. Data after the last packet is
      // only an issue and is still collected.
      if (p.flags == 0x00) last_seen = true;
      else if (p.flags != 0x02)
        issue(p.offset + 3, "data packet flags " + std::to_string(p.flags) + ", expected 02 or 00");
      if (p.length < 1) fatal(p.offset + 8, "data packet without its 01 byte");
      if (p.payload[0] != 0x01) issue(p.payload_offset(), "data packet does not start with 01");
      const uint32_t n = p.length - 1u;
      if (n) {
        // Each non-empty payload after its leading 01 is recorded as a segment (stream offset,
        // file offset, length) for file_offset_of.
        job_.segments.push_back({job_.stream.size(), p.payload_offset() + 1, n});
        job_.stream.insert(job_.stream.end(), p.payload + 1, p.payload + p.length);
      }
    }
    if (job_.data_packets == 0) issue(pos_, "no data packets");
    else if (!last_seen) issue(pos_, "no data packet carries the last flag (00): the job never ends");
  }

  void walk_trailer() {
    Packet p;
    size_t step = 0;
    TrailerInfo& t = job_.trailer;
    while (true) {
      const uint64_t at = pos_;
      if (!next(p)) fatal(at, "file ends inside the trailer");
      step = match(kTrailerSteps, step, p, "trailer") + 1;
      ++t.packets;
      t.bytes += kHead + p.length;
      switch (p.op) {
        case 25: expect_length(p, 0, "op 25"); break;
        case 22: expect_length(p, 0, "op 22"); break;
        // Op 19 ends the trailer, so pos_ is now the end of the first copy.
        case 19: fixed(p, {0x00}, "op 19"); return;
        case 18:
          expect_length(p, 6, p.key == 275 ? "attribute 275" : "attribute 2006");
          (p.key == 275 ? t.attr_275 : t.attr_2006) = orlw::load_u32be(p.payload + 2);
          if (p.key == 2006 && *t.attr_2006 == 0) issue(p.payload_offset() + 2, "attribute 2006 of value 0");
          break;
      }
    }
  }

  // Further copies must repeat the first byte for byte.
  void check_copies() {
    // The file is compared, copy_size bytes at a time, with its own start. With a copy_size of
    // 1000 and 2500 bytes in the file, the second copy matches and the last 500 bytes, if equal,
    // are reported as cut short at offset 2500. copies counts the first copy and each complete
    // repeat.
    job_.copies = 1;
    const uint64_t n = job_.copy_size;
    while (pos_ < size_) {
      const uint64_t left = size_ - pos_;
      // same is the number of leading bytes equal to the first copy, so a mismatch is reported at
      // its first differing byte.
      const uint64_t same = std::mismatch(data_ + pos_, data_ + pos_ + std::min(n, left), data_).first - (data_ + pos_);
      if (same < std::min(n, left))
        fatal(pos_ + same, "copy " + std::to_string(job_.copies + 1) + " differs from the first copy");
      if (left < n)
        fatal(size_,
              "copy " + std::to_string(job_.copies + 1) + " is cut short after " + std::to_string(left) + " bytes");
      pos_ += n;
      ++job_.copies;
    }
  }

  // Keeps the low 16 bits: 0x118 gives "0x0118".
  static std::string hex4(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%04X", v & 0xFFFF);
    return buf;
  }

  const uint8_t* data_;
  size_t size_;
  JobFile& job_;
  // Offset of the next packet head to read.
  uint64_t pos_ = 0;
  // Zero until the header's second packet is read; it can never be at offset 0.
  uint64_t second_packet_ = 0;
};

}  // namespace

uint64_t JobFile::file_offset_of(uint64_t stream_offset) const {
  // upper_bound finds the first segment starting after the offset, so the one before holds it.
  // With segments {0, 120, 50} and {50, 200, 30}, stream offset 60 maps to 210.
  auto it = std::upper_bound(segments.begin(), segments.end(), stream_offset,
                             [](uint64_t o, const Segment& s) { return o < s.stream_offset; });
  // The first segment starts at stream offset 0, so this is reached only when there are no
  // segments.
  if (it == segments.begin()) return 0;
  --it;
  // Clamping maps an offset past the end of the last segment to that segment's end.
  return it->file_offset + std::min<uint64_t>(stream_offset - it->stream_offset, it->length);
}

JobFile parse_job_file(const uint8_t* data, size_t size) {
  JobFile job;
  // run() catches its own fatals, so every result and issue comes back in the JobFile.
  Walker(data, size, job).run();
  return job;
}

}  // namespace jobinspect
