/*
 * Checks csc2 records and unpacks them into one of two fixed device layouts. check_record reads
 * the header fields in order, each only after the size covers it. It takes the trailer by version,
 * maps the layout key through csc2_layout_map and works out the unpacked size, and unpack then
 * relies on that Header. unpack zeroes the output and writes a 16-byte head and one header per
 * block. It then writes the rescaled first axis and its step words into every block, and decodes
 * each plane's 4096 nodes from the bit stream into the node areas. Every store goes through
 * Output, so a store out of range turns into a false result instead of a write.
 */
#include "colour/csc2_unpack.h"

#include <cmath>
#include <cstring>

#include "common/byte_reader.h"

namespace csc2 {
namespace {

using orlw::load_u16be;
using orlw::load_u32be;

constexpr uint32_t kMagic = 0x63736332;      // "csc2"
constexpr uint32_t kVersion11 = 0x30303131;  // "0011": coding 6, layout-1 sized
constexpr uint32_t kVersion12 = 0x30303132;  // "0012": coding 8, layout-2 sized
constexpr uint32_t kGrid = 16;
constexpr uint32_t kNodes = kGrid * kGrid * kGrid;
// Three axes of 16 big-endian 16-bit points follow the 12-byte head, so the node stream begins at
// 12 + 96 = 108.
constexpr uint32_t kStreamStart = 12 + 2 * 3 * kGrid;  // byte 108
// Bytes before the first block: the layout key at 1, the output size at 4 and the block count at
// 8.
constexpr uint32_t kHeadSize = 16;

struct LayoutGeometry {
  uint32_t block_size;
  uint32_t axis_at;   // axis area within a block
  uint32_t axis_max;  // full scale of the rescaled axis
};
// Per block, the node areas run from byte 96 up to axis_at (96 + 2 × 16384 = 32864, and 96 + 4 ×
// 16384 = 65632), and the 16 axis words and 15 step words take the 124 bytes after it.
constexpr LayoutGeometry kLayout1{32988, 32864, 1023};
constexpr LayoutGeometry kLayout2{65760, 65632, 4095};

struct KeyRow {
  uint8_t key;
  uint8_t layout;
  uint32_t valid;
};
// csc2_layout_map: 20 keys, ended by a row whose valid word is 0.
constexpr KeyRow csc2_layout_map[] = {
    {0x25, 1, 1}, {0x26, 1, 1}, {0x30, 2, 1}, {0x31, 2, 1}, {0x32, 2, 1}, {0x33, 2, 1}, {0x34, 2, 1},
    {0x35, 2, 1}, {0x36, 2, 1}, {0x48, 1, 1}, {0x49, 1, 1}, {0x50, 2, 1}, {0x51, 2, 1}, {0x52, 2, 1},
    {0x53, 2, 1}, {0x54, 2, 1}, {0x55, 2, 1}, {0x56, 2, 1}, {0x57, 2, 1}, {0x58, 2, 1}, {0, 0, 0},
};

// Every store into the unpacked table goes through here, checked against the output's size.
class Output {
 public:
  Output(uint8_t* p, uint32_t size) : p_(p), size_(size) {}
  bool ok() const { return ok_; }
  void u32(uint64_t at, uint32_t v) {
    if (fits(at, 4)) orlw::store_u32be(p_ + at, v);
  }
  void or_u32(uint64_t at, uint32_t v) {
    if (fits(at, 4)) orlw::store_u32be(p_ + at, load_u32be(p_ + at) | v);
  }
  void u16(uint64_t at, uint16_t v) {
    if (fits(at, 2)) orlw::store_u16be(p_ + at, v);
  }
  void u8(uint64_t at, uint8_t v) {
    if (fits(at, 1)) p_[at] = v;
  }

 private:
  // Once a store fails, ok_ stays false and every later store is skipped, so unpack can test ok()
  // once after a run of writes.
  bool fits(uint64_t at, uint64_t n) {
    if (ok_ && orlw::range_fits(at, n, size_)) return true;
    ok_ = false;
    return false;
  }
  uint8_t* p_;
  uint32_t size_;
  bool ok_ = true;
};

// The node bit stream: a 64-bit window of two big-endian words over the record, most
// significant bit first. It never reads past the record; a stream that runs short repeats
// its last word, as the format's reader does.
class NodeReader {
 public:
  // False when the record cannot hold the two words of the first window.
  bool start(const Header& h) {
    rec_ = h.record;
    size_ = h.record_size;
    cursor_ = kStreamStart;
    // Needs bytes 108..115 for the two words and, because of >=, at least one byte past them.
    if (uint64_t(cursor_) + 8 >= size_) return false;
    w0_ = load_u32be(rec_ + cursor_);
    w1_ = load_u32be(rec_ + cursor_ + 4);
    cursor_ += 8;
    pos_ = 0;
    coding_ = h.coding;
    return true;
  }
  // prev_ = -1 marks that the next read is a plane's absolute first value rather than a delta.
  void new_plane() { prev_ = -1; }

  uint16_t next() {
    if (prev_ < 0) {
      // The first value of a plane is 10 bits for coding 6 and 12 bits for coding 8.
      prev_ = int(bits(coding_ == 6 ? 10 : 12));
      return uint16_t(prev_);
    }
    int delta;
    if (coding_ == 6) {
      // Coding 6 prefixes: 1 gives a 7-bit value minus 32 (−32..95), 01 gives 0, 001 maps an 8-bit
      // v to −192..−33 or 96..191, and 000 gives an 11-bit value minus 1024. The delta is
      // subtracted: prefix 1 then 37 gives delta 5, so 300 becomes 295.
      if (bits(1)) {
        delta = int(bits(7)) - 32;
      } else if (bits(1)) {
        delta = 0;
      } else if (bits(1)) {
        const int v = int(bits(8));
        delta = v < 160 ? v - 192 : v - 64;
      } else {
        delta = int(bits(11)) - 1024;
      }
      // The mask wraps the running value into 16 bits, so going below 0 yields a large value
      // rather than a negative one.
      prev_ = (prev_ - delta) & 0xFFFF;
    } else {
      // Coding 8 prefixes: 1 gives 0, 01 gives −128..127, 001 maps a 9-bit v to −384..−129 or
      // 128..383, and 000 gives a 13-bit value minus 4096. Here the delta is added. The longest
      // code is 3 + 13 = 16 bits.
      if (bits(1)) {
        delta = 0;
      } else if (bits(1)) {
        delta = int(bits(8)) - 128;
      } else if (bits(1)) {
        const int v = int(bits(9));
        delta = v < 256 ? v - 384 : v - 128;
      } else {
        delta = int(bits(13)) - 4096;
      }
      prev_ = (prev_ + delta) & 0xFFFF;
    }
    // The window slides only after a whole value, once the first word is used up. If the record
    // holds no further word, w1_ keeps its value, which gives the repetition described above.
    if (pos_ >= 32) {
      w0_ = w1_;
      if (orlw::range_fits(cursor_, 4, size_)) {
        w1_ = load_u32be(rec_ + cursor_);
        cursor_ += 4;
      }
      pos_ -= 32;
    }
    return uint16_t(prev_);
  }

 private:
  // A plane's first value starts below bit 32 and every value takes at most 16 bits, so a
  // read never runs past the window.
  uint32_t bits(unsigned n) {
    const uint64_t window = (uint64_t(w0_) << 32) | w1_;
    const uint32_t v = uint32_t(window >> (64 - pos_ - n)) & ((1u << n) - 1);
    pos_ += n;
    return v;
  }
  const uint8_t* rec_ = nullptr;
  uint32_t size_ = 0, cursor_ = 0;
  uint32_t w0_ = 0, w1_ = 0;
  unsigned pos_ = 0;
  uint8_t coding_ = 8;
  int prev_ = -1;
};

// The first axis rescaled to 0..max; false when it cannot be read or its last point is 0.
bool csc2_scale_axis(const Header& h, uint32_t max, uint32_t axis[kGrid]) {
  // All 16 points of the first axis, bytes 12..43, must be present.
  if (h.record_size <= 12 + 2 * kGrid) return false;
  const uint32_t last = load_u16be(h.record + 12 + 2 * (kGrid - 1));
  if (last == 0) return false;
  for (uint32_t k = 0; k < kGrid; ++k) {
    const double x = load_u16be(h.record + 12 + 2 * k);
    // Rounds to nearest: with max 1023 and last 4000, a point of 2000 gives trunc(511.5 + 0.5) =
    // 512.
    axis[k] = uint32_t(std::trunc(double(max) * x / double(last) + 0.5));
  }
  return true;
}

// Rounds 65536 / d to the nearest integer via tenths: d = 68 gives (9637 + 5) / 10 = 964.
bool step1(int64_t d, uint32_t& step) {
  if (d <= 0) return false;
  step = uint32_t((655360 / d + 5) / 10);
  return true;
}

// Each range of d carries a tag in bits 16..17 and a rounded 2^22/d scaled into that range, so the
// low part stays within about 4096..8066; for example d = 128 gives 0x30000 | 4096. A d outside
// 65..1024 fails.
bool step2(int64_t d, uint32_t& step) {
  auto round_div = [](double k, int64_t d) { return uint32_t(std::trunc(k / double(d) + 0.5)); };
  if (d >= 65 && d <= 128) step = 0x30000u | round_div(524288, d);
  else if (d >= 129 && d <= 256) step = 0x20000u | round_div(1048576, d);
  else if (d >= 257 && d <= 512) step = 0x10000u | round_div(2097152, d);
  else if (d >= 513 && d <= 1024) step = round_div(4194304, d);
  else return false;
  return true;
}

void write_block_header(Output& o, const Header& h, const LayoutGeometry& g, uint32_t b) {
  const uint64_t at = kHeadSize + uint64_t(b) * g.block_size;
  o.u32(at + 0, 18);
  o.u32(at + 4, h.trailer_word);
  o.u32(at + 8, g.block_size);
  o.u32(at + 16, 1);
  o.u32(at + 20, b + 1);
  if (h.layout == 1) {
    o.u32(at + 24, 0xE0000000u);
  } else {
    o.u32(at + 24, 0xC8000000u);
    o.u32(at + 28, h.flag_byte ? 0x27000002u : 0x05A00000u);
    o.u32(at + 32, 0x8000FFFFu);
    o.u32(at + 36, 0x8000FFFFu);
    o.u32(at + 52, 0x8000FFFFu);
  }
}

}  // namespace

// Linear scan up to the row whose valid word is 0.
uint8_t layout_of_key(uint8_t key) {
  for (const KeyRow* row = csc2_layout_map; row->valid; ++row)
    if (row->key == key) return row->layout;
  return 0;
}

// A field that the size does not yet cover answers kTruncated, and a present but unlisted value
// answers kUnsupported. No byte is read past size.
Check check_record(const uint8_t* rec, uint32_t size, Header& h) {
  h = Header{};
  h.record = rec;
  h.record_size = size;
  if (size < 4 || load_u32be(rec) != kMagic) return Check::kNotCsc2;

  if (size < 8) return Check::kTruncated;
  h.version = load_u32be(rec + 4);
  if (h.version != kVersion11 && h.version != kVersion12) return Check::kUnsupported;
  if (size <= 8) return Check::kTruncated;
  h.inputs = rec[8];
  if (h.inputs != 3) return Check::kUnsupported;
  if (size <= 9) return Check::kTruncated;
  h.planes = rec[9];
  if (h.planes < 4 || h.planes > 12) return Check::kUnsupported;
  // Six planes per block: 4..6 planes need one block, 7..12 need two.
  h.blocks = uint8_t((h.planes - 1) / 6 + 1);
  if (size <= 10) return Check::kTruncated;
  h.grid = rec[10];
  if (h.grid != kGrid) return Check::kUnsupported;
  if (size <= 11) return Check::kTruncated;
  h.coding = rec[11];
  if (h.coding != (h.version == kVersion12 ? 8 : 6)) return Check::kUnsupported;

  if (size <= 12) return Check::kTruncated;
  // Version 0012 ends with the trailer word, the key and the flag byte in its last six bytes;
  // version 0011 ends with the key, then the trailer word in its last four.
  if (h.version == kVersion12) {
    h.trailer_word = load_u32be(rec + size - 6);
    h.layout_key = rec[size - 2];
    h.flag_byte = rec[size - 1];
  } else {
    h.layout_key = rec[size - 5];
    h.trailer_word = load_u32be(rec + size - 4);
    h.flag_byte = 0;
  }
  h.layout = layout_of_key(h.layout_key);
  if (h.layout == 0) return Check::kUnsupported;

  const uint32_t block = h.version == kVersion12 ? kLayout2.block_size : kLayout1.block_size;
  // For example, version 0012 with 8 planes gives 2 × 65760 + 16 = 131536 bytes.
  h.unpacked_size = h.blocks * block + kHeadSize;
  return Check::kOk;
}

bool unpack(const Header& h, uint8_t* out, uint32_t out_size) {
  const LayoutGeometry& g = h.layout == 1 ? kLayout1 : kLayout2;
  // Zeroing first matters because layout 1 ORs three planes into each word.
  std::memset(out, 0, out_size);
  Output o(out, out_size);

  o.u8(1, h.layout_key);
  o.u32(4, out_size);
  o.u32(8, h.blocks);
  for (uint32_t b = 0; b < h.blocks; ++b) write_block_header(o, h, g, b);

  uint32_t axis[kGrid];
  if (!csc2_scale_axis(h, g.axis_max, axis)) return false;
  uint32_t steps[kGrid - 1];
  for (uint32_t k = 0; k + 1 < kGrid; ++k) {
    const int64_t d = int64_t(axis[k + 1]) - int64_t(axis[k]);
    // Any step outside its range fails the whole unpack before a single node is decoded.
    if (!(h.layout == 1 ? step1(d, steps[k]) : step2(d, steps[k]))) return false;
  }
  for (uint32_t b = 0; b < h.blocks; ++b) {
    const uint64_t at = kHeadSize + uint64_t(b) * g.block_size + g.axis_at;
    for (uint32_t k = 0; k < kGrid; ++k) o.u32(at + 4 * k, axis[k]);
    for (uint32_t k = 0; k + 1 < kGrid; ++k) o.u32(at + 4 * kGrid + 4 * k, steps[k]);
  }
  if (!o.ok()) return false;

  NodeReader reader;
  if (!reader.start(h)) return false;

  // With layout 2 and a nonzero flag byte, eight planes are decoded, all into block 0's four
  // areas. Otherwise the planes fill six per block.
  const bool eight_in_first = h.layout == 2 && h.flag_byte != 0;
  const uint32_t planes = eight_in_first ? 8 : h.planes;
  for (uint32_t c = 0; c < planes && o.ok(); ++c) {
    reader.new_plane();
    if (h.layout == 1) {
      // Layout 1 has two 16384-byte areas per block. Planes 0..2 of a block share area 0 and
      // planes 3..5 share area 1, as 10-bit fields at shifts 20, 10 and 0. For example, plane 7
      // goes to block 1, area 0, shift 10.
      const uint64_t area = kHeadSize + uint64_t(c / 6) * g.block_size + 96 + 4ull * 4096 * ((c % 6) / 3);
      const unsigned shift = 10 * (2 - c % 3);
      for (uint32_t n = 0; n < kNodes; ++n) o.or_u32(area + 4 * n, uint32_t(reader.next()) << shift);
    } else {
      const uint32_t d = eight_in_first ? c : c % 6;
      const uint64_t block = eight_in_first ? 0 : c / 6;
      // Layout 2 puts plane d in area d/2: even d in the high half (offset 0) of each big-endian
      // word, odd d in the low half (offset 2). For example, plane 5 lands in area 2 at offset 2.
      const uint64_t area = kHeadSize + block * g.block_size + 96 + 4ull * 4096 * (d / 2) + 2 * (d % 2);
      for (uint32_t n = 0; n < kNodes; ++n) o.u16(area + 4 * n, reader.next());
    }
  }
  return o.ok();
}

}  // namespace csc2
