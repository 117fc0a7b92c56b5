// csc1 record check, object sizing and build: node decoders, axes, index and step tables.
#include <cmath>
#include <cstring>

#include "colour/colour.h"
#include "colour/csc1_object.h"
#include "colour/hbc_common.h"
#include "common/byte_reader.h"

namespace {

using orlw::load_u16be;
using orlw::load_u32be;

constexpr uint32_t kMagic = 0x63736331;       // "csc1"
constexpr uint32_t kKindGray = 0x67726179;    // "gray"
constexpr uint32_t kKindThru = 0x74687268;    // "thrh"
constexpr uint32_t kKindBlack = 0x626C636B;   // "blck"
constexpr uint32_t kVersionMax = 0x3030317A;  // "001z"
constexpr uint32_t kAxesAt = 12;

struct Checked {
  csc1::Kind kind = csc1::kGrid;
  uint32_t version = 0;
  uint32_t n = 0;
  uint8_t coding = 0;
  uint32_t size = 0;  // object size
};

uint32_t normalise_flags(uint32_t flags) {
  flags &= ~hbc::kFlagFold;
  if (flags & (hbc::kFlagIn16 | hbc::kFlagOut16)) flags |= hbc::kFlagHighPrec;
  return flags;
}

bool high_grid(uint32_t flags) { return flags & hbc::kFlagHighPrec; }

// Bytes of node data a record of N points and a coding must hold. Coding 7 is a stream of
// its own length; its reader starts with two words, so it needs at least those.
uint64_t node_bytes(uint64_t n, uint8_t coding) {
  const uint64_t count = n * n * n;
  switch (coding) {
    case 0: return 6 * count;
    case 1: return 9 * (count / 2) + (count % 2 ? 6 : 0);
    case 2: return 15 * (count / 4) + 4 * (count % 4);
    case 3: return 3 * count;
    default: return 8;
  }
}

uint64_t object_size(uint64_t n, bool hi) {
  const uint64_t w = hi ? 2 : 1, levels = hi ? 16384 : 256;
  return 3 * levels + n * (3 * w + 4 * w * n * n + 12) + 622;
}

bool csc1_check(uint32_t size, const uint8_t* rec, uint32_t flags, Checked& c) {
  if (!rec || size < 8 || load_u32be(rec) != kMagic) return false;
  const uint32_t word = load_u32be(rec + 4);
  if (word == kKindGray || word == kKindThru || word == kKindBlack) {
    c.kind = word == kKindGray ? csc1::kGray : word == kKindThru ? csc1::kThru : csc1::kBlack;
    c.size = csc1::kFixedPart;
    return true;
  }
  c.version = word;
  if (c.version > kVersionMax) return false;
  if (size < 12 || rec[8] != 3 || rec[9] != 3) return false;
  c.n = rec[10];
  c.coding = rec[11];
  if (c.coding > 3 && c.coding != 7) return false;
  if (size <= 12) return false;
  // A grid needs two points per axis, and the record must hold its axes and nodes.
  if (c.n < 2) return false;
  if (uint64_t(size) < kAxesAt + 6ull * c.n + node_bytes(c.n, c.coding)) return false;
  c.size = uint32_t(object_size(c.n, high_grid(flags)));
  return true;
}

// Most-significant-bit-first reader over node data whose length was checked beforehand.
class PackedBits {
 public:
  explicit PackedBits(const uint8_t* p) : p_(p) {}
  uint32_t read(unsigned n) {
    while (have_ < n) {
      acc_ = (acc_ << 8) | *p_++;
      have_ += 8;
    }
    have_ -= n;
    return uint32_t(acc_ >> have_) & ((1u << n) - 1);
  }

 private:
  const uint8_t* p_;
  uint64_t acc_ = 0;
  unsigned have_ = 0;
};

// The coding-7 stream: a window of two big-endian words that slides only while the next word
// lies inside the record and, before a delta, ends within the node data's start plus the
// record size minus 108 bytes.
class DeltaBits {
 public:
  DeltaBits(const uint8_t* rec, uint32_t size, uint32_t start)
      : rec_(rec), size_(size), cursor_(start), delta_limit_(int64_t(start) + size - 108) {
    w0_ = load_u32be(rec + cursor_);
    w1_ = load_u32be(rec + cursor_ + 4);
    cursor_ += 8;
  }
  uint32_t first() {
    slide(false);
    return bits(8);
  }
  int delta() {
    slide(true);
    if (bits(1)) return int(bits(5)) - 16;
    if (bits(1)) {
      const int v = int(bits(6));
      return v < 48 ? v - 64 : v - 32;
    }
    if (bits(1)) return int(bits(9)) - 256;
    return 0;
  }

 private:
  void slide(bool before_delta) {
    if (pos_ < 32) return;
    w0_ = w1_;
    const uint64_t end = uint64_t(cursor_) + 4;
    if (end <= size_ && (!before_delta || int64_t(end) <= delta_limit_)) {
      w1_ = load_u32be(rec_ + cursor_);
      cursor_ += 4;
    }
    pos_ -= 32;
  }
  uint32_t bits(unsigned n) {
    const uint64_t window = (uint64_t(w0_) << 32) | w1_;
    const uint32_t v = uint32_t(window >> (64 - pos_ - n)) & ((1u << n) - 1);
    pos_ += n;
    return v;
  }
  const uint8_t* rec_;
  uint32_t size_, cursor_;
  int64_t delta_limit_;
  uint32_t w0_ = 0, w1_ = 0;
  unsigned pos_ = 0;
};

// Stored value to grid value, per coding, for the 8-bit and the 14-bit grid.
uint32_t grid_value8(uint8_t coding, uint32_t v) {
  switch (coding) {
    case 0: return v >> 8;
    case 1: return v >> 4;
    case 2: return v >> 2;
    default: return v & 0xFF;
  }
}
uint32_t grid_value14(uint8_t coding, uint32_t v) {
  switch (coding) {
    case 0: return v >> 2;
    case 1: return (v << 2) | (v >> 10);
    case 2: return (v << 4) | (v >> 6);
    case 3: return (v << 6) | (v >> 2);
    default: return ((v << 6) | ((v & 0xFFFF) >> 2)) & 0xFFFF;  // coding 7: running value kept whole
  }
}

template <class Slot>
void decode_nodes(const uint8_t* rec, uint32_t size, uint32_t n, uint8_t coding, bool hi, Slot* nodes) {
  const uint32_t start = kAxesAt + 6 * n;
  const uint8_t* data = rec + start;
  const uint32_t count = n * n * n;
  auto put = [&](uint32_t node, int ch, uint32_t stored) {
    nodes[4 * size_t(node) + ch] = Slot(hi ? grid_value14(coding, stored) : grid_value8(coding, stored));
  };
  if (coding == 7) {
    DeltaBits bits(rec, size, start);
    for (int ch = 0; ch < 3; ++ch) {
      uint32_t v = bits.first();
      put(0, ch, v);
      for (uint32_t node = 1; node < count; ++node) {
        v -= uint32_t(bits.delta());
        put(node, ch, v);
      }
    }
    return;
  }
  if (coding == 0 || coding == 3) {
    const uint32_t width = coding == 0 ? 2 : 1;
    for (uint32_t node = 0; node < count; ++node)
      for (int ch = 0; ch < 3; ++ch) {
        const uint8_t* p = data + width * (3 * size_t(node) + ch);
        put(node, ch, width == 2 ? load_u16be(p) : *p);
      }
    return;
  }
  // Codings 1 and 2: 12- or 10-bit values back to back; the groups of 2 or 4 nodes and the
  // short last group all continue the same bit sequence.
  PackedBits bits(data);
  const unsigned width = coding == 1 ? 12 : 10;
  for (uint32_t node = 0; node < count; ++node)
    for (int ch = 0; ch < 3; ++ch) put(node, ch, bits.read(width));
}

uintptr_t align32(uintptr_t a) { return (a + 31) & ~uintptr_t(31); }

struct Placement {
  uint32_t axis[3], nodes, index[3], step[3];
  uint64_t end;
};

// Places the ten tables after the fixed part, each at a multiple of 32 of the absolute
// address, before anything is written.
Placement place_tables(const void* block, uint32_t n, bool hi) {
  const uintptr_t base = reinterpret_cast<uintptr_t>(block);
  const uint32_t w = hi ? 2 : 1, levels = hi ? 16384 : 256;
  Placement p{};
  uintptr_t cur = base + csc1::kFixedPart;
  auto take = [&](uint32_t& at, uint64_t bytes) {
    cur = align32(cur);
    at = uint32_t(cur - base);
    cur += bytes;
  };
  for (int a = 0; a < 3; ++a) take(p.axis[a], uint64_t(n) * w);
  take(p.nodes, 4ull * w * n * n * n);
  for (int a = 0; a < 3; ++a) take(p.index[a], levels);
  for (int a = 0; a < 3; ++a) take(p.step[a], 4ull * (n - 1));
  p.end = cur - base;
  return p;
}

template <class Point>
bool build_axes(uint8_t* block, const uint8_t* rec, const csc1::Header& h, bool hi) {
  const uint32_t n = h.grid, levels = hi ? 16384 : 256;
  const double numerator = hi ? 4194304.0 : 65536.0;
  for (int a = 0; a < 3; ++a) {
    Point* axis = reinterpret_cast<Point*>(block + h.axis[a]);
    for (uint32_t k = 0; k < n; ++k) {
      const uint32_t p = load_u16be(rec + kAxesAt + 2 * (a * n + k));
      axis[k] = Point(hi ? p >> 2 : p >> 8);
    }
    for (uint32_t k = 1; k < n; ++k)
      if (axis[k] <= axis[k - 1]) return false;

    // Entry x: the cell whose lower point is the last one at or below x, at most N - 2.
    uint8_t* index = block + h.index[a];
    uint32_t cell = 0;
    for (uint32_t x = 0; x < levels; ++x) {
      while (cell + 2 < n && axis[cell + 1] <= x) ++cell;
      index[x] = uint8_t(cell);
    }
    int32_t* step = reinterpret_cast<int32_t*>(block + h.step[a]);
    for (uint32_t k = 0; k + 1 < n; ++k) step[k] = int32_t(std::trunc(numerator / double(axis[k + 1] - axis[k])));
  }
  return true;
}

uint32_t csc1_build(const Checked& c, uint32_t size, const uint8_t* rec, uint32_t flags, void* block) {
  csc1::Header h{};
  h.flags = flags;
  h.magic = kMagic;
  h.inputs = 3;
  h.kind = c.kind;
  if (c.kind != csc1::kGrid) {
    std::memset(block, 0, csc1::kFixedPart);
    h.outputs = h.out_channels = c.kind == csc1::kThru ? 3 : 1;
    h.line = csc1_select_kernels(h);
    csc1::store_header(block, h);
    return csc1::kFixedPart;
  }

  const bool hi = high_grid(flags);
  const Placement p = place_tables(block, c.n, hi);
  if (p.end > c.size) return 0;
  std::memset(block, 0, c.size);
  uint8_t* b = static_cast<uint8_t*>(block);

  h.version = c.version;
  h.outputs = rec[9];
  h.out_channels = 3;
  h.grid = uint8_t(c.n);
  h.coding = c.coding;
  for (int a = 0; a < 3; ++a) {
    h.axis[a] = p.axis[a];
    h.index[a] = p.index[a];
    h.step[a] = p.step[a];
  }
  h.nodes = p.nodes;

  const bool axes_ok = hi ? build_axes<uint16_t>(b, rec, h, true) : build_axes<uint8_t>(b, rec, h, false);
  if (!axes_ok) return 0;

  const size_t last = 4 * (size_t(c.n) * c.n * c.n - 1);
  if (hi) {
    uint16_t* nodes = reinterpret_cast<uint16_t*>(b + h.nodes);
    decode_nodes(rec, size, c.n, c.coding, true, nodes);
    const bool out16 = flags & hbc::kFlagOut16;
    for (int ch = 0; ch < 3; ++ch) {
      const uint32_t v = nodes[last + ch];
      h.white[ch] = uint16_t(out16 ? hbc::w14_to_16(v) : hbc::w14_to_8(v));
    }
  } else {
    uint8_t* nodes = b + h.nodes;
    decode_nodes(rec, size, c.n, c.coding, false, nodes);
    for (int ch = 0; ch < 3; ++ch) h.white[ch] = nodes[last + ch];
  }
  h.line = csc1_select_kernels(h);
  csc1::store_header(block, h);
  return uint32_t(p.end) <= c.size ? c.size : 0;
}

}  // namespace

uint32_t hbc2_create_csc1(uint32_t size, const uint8_t* record, uint32_t flags, void* block) {
  flags = normalise_flags(flags);
  Checked c;
  if (!csc1_check(size, record, flags, c)) return 0;
  if (!block) return c.size;
  return csc1_build(c, size, record, flags, block);
}

void hbc2_destroy_csc1(void*) {}

uint32_t hbc2_get_csc1_flags(const void* object) { return csc1::load_header(object).flags; }

void hbc2_set_csc1_format(void* object, uint32_t layout) {
  csc1::Header h = csc1::load_header(object);
  h.layout = csc1::layout_code(layout);
  h.line = csc1_select_kernels(h);
  csc1::store_header(object, h);
}

int hbc2_xform_csc1(void* object, const void* in, const uint8_t* mask, uint32_t count, void* out) {
  return csc1::load_header(object).line(object, in, mask, count, out);
}
