// The header and trailer packet sequences of an M2 job, built one packet at a time.
#include "jobheader/mrta_internal.h"

#include <cstring>

namespace orlw::mrta {
namespace {

// Ops of the packet head.
constexpr uint16_t kOpJobAttributes = 107;
constexpr uint16_t kOpAttr18 = 18;
constexpr uint16_t kOpTrailerEnd = 19;
constexpr uint16_t kOpZero20 = 20;
constexpr uint16_t kOpAttr21 = 21;
constexpr uint16_t kOpTrailer22 = 22;
constexpr uint16_t kOpZero23 = 23;
constexpr uint16_t kOpAttr24 = 24;
constexpr uint16_t kOpTrailer25 = 25;
constexpr uint16_t kOpSubAttr = 29;

// One packet in the making. Every payload of the header and trailer is far below this size
// (the largest, the job-attribute block, is at most 136 bytes).
class Packet {
 public:
  explicit Packet(uint16_t op) : op_(op) {}
  // Payload bytes are written after the 20-byte head space, so emit can fill the head in place in
  // the same buffer. No bound is checked here: the payload must stay within 236 bytes.
  void u8(unsigned v) { buf_[MRTALIB_HEAD_SIZE + len_++] = uint8_t(v); }
  void u16(unsigned v) {
    u8(v >> 8);
    u8(v);
  }
  // Big-endian: high half first, and each half high byte first.
  void u32(uint32_t v) {
    u16(v >> 16);
    u16(v & 0xFFFF);
  }
  void bytes(const void* p, size_t n) {
    std::memcpy(buf_ + MRTALIB_HEAD_SIZE + len_, p, n);
    len_ += n;
  }
  // A text with its selector: u16 selector, u8 length, the bytes.
  void text(int16_t selector, const unsigned char* field) {
    // text_length never exceeds 40, so the length fits the single byte.
    const size_t n = text_length(field, selector);
    u16(uint16_t(selector));
    u8(unsigned(n));
    bytes(field, n);
  }
  size_t length() const { return len_; }
  // Overwrites a u16 already written at payload offset `at`; it serves counts that are known only
  // after the entries are in.
  void patch_u16(size_t at, unsigned v) {
    buf_[MRTALIB_HEAD_SIZE + at] = uint8_t(v >> 8);
    buf_[MRTALIB_HEAD_SIZE + at + 1] = uint8_t(v);
  }
  // The head records the payload length only; the sink receives head and payload together.
  void emit(PacketSink& sink) {
    put_head(buf_, 0, op_, uint16_t(len_));
    sink.append(buf_, MRTALIB_HEAD_SIZE + len_);
  }

 private:
  uint8_t buf_[256] = {};
  uint16_t op_;
  size_t len_ = 0;
};

// An absent field (-1) sends nothing; otherwise only the low byte is sent, so 0x0102 goes out as
// 0x02.
void attr_u8(PacketSink& s, uint16_t op, uint16_t id, int16_t field) {
  if (field == -1) return;
  Packet p(op);
  p.u16(id);
  p.u8(uint16_t(field) & 0xFF);
  p.emit(s);
}

void attr_u16(PacketSink& s, uint16_t op, uint16_t id, uint16_t value) {
  Packet p(op);
  p.u16(id);
  p.u16(value);
  p.emit(s);
}

void attr_u32(PacketSink& s, uint16_t op, uint16_t id, uint32_t value) {
  Packet p(op);
  p.u16(id);
  p.u32(value);
  p.emit(s);
}

void zero_word(PacketSink& s, uint16_t op) {
  Packet p(op);
  p.u32(0);
  p.emit(s);
}

// A sub-attribute 0x4006 entry: a zero word, the code, 1, the item number and the value's low
// byte, 9 payload bytes in all.
void item(PacketSink& s, unsigned number, int16_t field) {
  if (field == -1) return;
  Packet p(kOpSubAttr);
  p.u32(0);
  p.u16(0x4006);
  p.u8(1);
  p.u8(number);
  p.u8(uint16_t(field) & 0xFF);
  p.emit(s);
}

void sub_u8(PacketSink& s, uint16_t code, int16_t field) {
  if (field == -1) return;
  Packet p(kOpSubAttr);
  p.u32(0);
  p.u16(code);
  p.u8(uint16_t(field) & 0xFF);
  p.emit(s);
}

// Each entry is an id, a u16 value length and the value; the count at offset 0 is patched at the
// end. With the defaults of MRTALib_Open, only 0x0004 is present, so the count is 1.
void job_attributes(const MRTALib_Attr& a, PacketSink& s) {
  Packet p(kOpJobAttributes);
  unsigned count = 0;
  p.u16(0);  // entry count, set once the entries are in
  if (a.job_00f0 != -1) {
    p.u16(0x00F0);
    p.u16(1);
    p.u8(uint16_t(a.job_00f0) & 0xFF);
    ++count;
  }
  if (a.job_0130_kind != -1) {
    p.u16(0x0130);
    // 3 covers the kind byte and the u16 count; each triple adds 4+2+4 = 10 bytes.
    p.u16(3 + 10u * a.job_0130_count);
    p.u8(uint16_t(a.job_0130_kind) & 0xFF);
    p.u16(a.job_0130_count);
    for (unsigned i = 0; i < a.job_0130_count; ++i) {
      p.u32(a.job_0130_a);
      p.u16(a.job_0130_b);
      p.u32(a.job_0130_c);
    }
    ++count;
  }
  p.u16(0x0004);
  // The 3 covers the u16 selector and the length byte that p.text writes ahead of the text.
  p.u16(unsigned(3 + text_length(a.job_0004_text, a.text_selector)));
  p.text(a.text_selector, a.job_0004_text);
  ++count;
  if (a.job_000d != -1) {
    p.u16(0x000D);
    p.u16(1);
    p.u8(uint16_t(a.job_000d) & 0xFF);
    ++count;
  }
  if (a.ident_flag == 1) {
    p.u16(0x0118);
    p.u16(sizeof a.ident_block);
    p.bytes(a.ident_block, sizeof a.ident_block);
    ++count;
  }
  p.patch_u16(0, count);
  p.emit(s);
}

}  // namespace

// Once one packet does not fit, short_ stays set and no later packet is copied, even a smaller
// one, so the buffer holds an unbroken run of leading packets. A zero capacity copies nothing and
// only counts bytes.
void PacketSink::append(const uint8_t* packet, size_t length) {
  if (cap_ != 0 && !short_ && total_ + length <= cap_) {
    std::memcpy(buf_ + total_, packet, length);
  } else {
    short_ = true;
  }
  total_ += unsigned(length);
}

// The head is fixed bytes, flags, op, a fixed 0x0001 and the payload length, all big-endian; the
// remaining ten bytes are zero.
void put_head(uint8_t* out, uint8_t flags, uint16_t op, uint16_t payload_length) {
  std::memset(out, 0, MRTALIB_HEAD_SIZE);
  out[0] = 0xCD;
  out[1] = 0xCA;
  out[2] = 0x10;
  out[3] = flags;
  out[4] = uint8_t(op >> 8);
  out[5] = uint8_t(op);
  out[6] = 0x00;
  out[7] = 0x01;
  out[8] = uint8_t(payload_length >> 8);
  out[9] = uint8_t(payload_length);
}

// UTF-16 is measured in byte pairs and stops at a zero pair or when no whole pair is left in the
// 40 bytes, so the result is even: 00 41 00 00 gives 2.
size_t text_length(const unsigned char* field, int16_t selector) {
  size_t n = 0;
  if (selector == kUtf16Selector) {
    while (n + 1 < kTextField && (field[n] != 0 || field[n + 1] != 0)) n += 2;
  } else {
    while (n < kTextField && field[n] != 0) ++n;
  }
  return n;
}

// The date is encoded before any packet reaches the sink, so a date failure leaves the caller's
// buffer untouched.
int build_header(const MRTALib_Attr& a, PacketSink& s) {
  uint8_t date[8];
  if (a.date_mode != -1) {
    const int rc = encode_date(a, date);
    if (rc != MRTALIB_OK) return rc;
  }

  job_attributes(a, s);
  // Only an empty UTF-16 owner is left out; a byte-string owner is sent even when it is empty.
  if (a.text_selector != kUtf16Selector || text_length(a.owner_name, a.text_selector) != 0) {
    Packet p(kOpAttr18);
    p.u16(6);
    p.text(a.text_selector, a.owner_name);
    p.emit(s);
  }
  if (a.date_mode != -1) {
    Packet p(kOpAttr18);
    p.u16(9);
    p.bytes(date, sizeof date);
    p.emit(s);
  }
  if (a.attr_2007 != 0) attr_u16(s, kOpAttr18, 2007, a.attr_2007);
  // All bits set marks the constant as absent, which is the default from MRTALib_Open.
  if (a.subattr_4011 != 0xFFFFFFFFu) {
    Packet p(kOpSubAttr);
    p.u32(0);
    p.u16(0x4011);
    p.u32(a.subattr_4011);
    p.emit(s);
  }
  zero_word(s, kOpZero20);
  attr_u16(s, kOpAttr21, 2007, 1);
  zero_word(s, kOpZero23);
  {
    Packet p(kOpAttr24);
    p.u16(2140);
    p.text(a.device_text_selector, a.attr_2140_text);
    p.emit(s);
  }
  {
    Packet p(kOpAttr24);
    p.u16(46);
    p.u8(0x7B);
    p.u8(0);
    p.u8(0);
    p.emit(s);
  }
  attr_u16(s, kOpAttr24, 2007, 1);
  attr_u8(s, kOpAttr24, 2042, a.attr_2042);
  attr_u8(s, kOpAttr24, 2217, a.attr_2217);
  if (a.attr_2158 != -1) {
    Packet p(kOpAttr24);
    p.u16(2158);
    p.u8(1);
    p.u8(uint16_t(a.attr_2158) & 0xFF);
    p.u8(0);
    p.u8(0);
    p.emit(s);
  }
  if (a.attr_2029 != -1) {
    static const uint8_t tail[12] = {0xFE, 0xFF, 0xFE, 0, 0, 0, 0, 0, 0, 0, 0, 0x01};
    Packet p(kOpAttr24);
    p.u16(2029);
    p.u8(uint16_t(a.attr_2029) & 0xFF);
    p.bytes(tail, sizeof tail);
    p.emit(s);
  }
  {
    // Attribute 2214 is always sent; MRTALib_Open sets it to 0xFFFE.
    Packet p(kOpAttr24);
    p.u16(2214);
    p.u8(1);
    p.u16(a.attr_2214);
    p.emit(s);
  }
  attr_u8(s, kOpAttr24, 2343, a.attr_2343);
  attr_u8(s, kOpAttr24, 2355, a.attr_2355);
  // Items are sent in the order 1, 2, 3, 7, 9, 4, not in numeric order.
  item(s, 1, a.item_1);
  item(s, 2, a.item_2);
  item(s, 3, a.item_3);
  item(s, 7, a.item_7);
  item(s, 9, a.item_9);
  item(s, 4, a.item_4);
  sub_u8(s, 0x400B, a.subattr_400b);
  sub_u8(s, 0x4014, a.subattr_4014);
  attr_u8(s, kOpAttr24, 2015, a.attr_2015);
  attr_u8(s, kOpAttr24, 2303, a.attr_2303);
  return MRTALIB_OK;
}

// The trailer is an empty op 25, an empty op 22, then the optional 275 and 2006 values, and
// finally op 19 with a single zero byte.
void build_trailer(const MRTALib_Attr& a, PacketSink& s) {
  Packet(kOpTrailer25).emit(s);
  Packet(kOpTrailer22).emit(s);
  // attr_275 is sent as the 32-bit pattern of its signed value.
  if (a.trailer_mode == 2) attr_u32(s, kOpAttr18, 275, uint32_t(a.attr_275));
  if (a.attr_2006 != 0) attr_u32(s, kOpAttr18, 2006, a.attr_2006);
  Packet end(kOpTrailerEnd);
  end.u8(0);
  end.emit(s);
}

}  // namespace orlw::mrta
