// The mpht tone correction: record check, table head and block headers, axis and step words,
// the plane factors from the triangulated brightness x contrast grid, and the grey-axis curves.
#include "colour/colour.h"

#include <cstddef>
#include <cstring>

#include "common/byte_reader.h"

namespace {

// Result codes of the steps.
constexpr int kOk = 0, kFailed = -1, kVersion = -2, kField = -3;

// Each block holds up to six planes. With the offsets below, the three curve areas end at byte
// 49248 of a block, and the 16 axis points plus 15 step words end at 65756, so everything fits
// inside the block.
constexpr uint32_t kBlockBytes = 65760;
constexpr uint32_t kHeadBytes = 16;
constexpr uint32_t kAxisAt = 65632;  // axis points and step words inside a block
constexpr uint32_t kNodesAt = 96;
constexpr uint32_t kPoints = 16;
constexpr uint32_t kPointsAt = 20;
constexpr uint32_t kMaxVersion = 0x30303130;  // "0010"

struct KindRow {
  uint8_t key, kind;
  uint32_t valid;
};
constexpr KindRow kKindMap[] = {
    {0x30, 1, 1}, {0x31, 1, 1}, {0x32, 1, 1}, {0x33, 1, 1}, {0x34, 1, 1}, {0x35, 1, 1},
    {0x36, 1, 1}, {0x50, 1, 1}, {0x51, 1, 1}, {0x52, 1, 1}, {0x53, 1, 1}, {0x54, 1, 1},
    {0x55, 1, 1}, {0x56, 1, 1}, {0x57, 1, 1}, {0x58, 1, 1}, {0, 0, 0},
};

// Walks the map until the row whose valid field is 0, and returns the kind of the first row with a
// matching key, or 0 when no row matches; check accepts only keys of kind 1.
uint8_t lookup_kind(uint8_t key) {
  for (const KindRow* row = kKindMap; row->valid; ++row)
    if (row->key == key) return row->kind;
  return 0;
}

struct Record {
  const uint8_t* bytes;
  uint32_t size;
  uint8_t planes, points, coding, key;
  int blocks;
  uint32_t table_size;
};

// True when the record holds `length` bytes from `offset` on.
bool holds(const Record& r, uint64_t offset, uint64_t length) { return orlw::range_fits(offset, length, r.size); }

// Reads only the header bytes 0..15 (planes at 8, points at 9, coding at 10, key at 15) and fills
// in the derived block count and table size. A wrong magic gives kFailed, a newer version
// kVersion, and any other problem kField.
int check(Record& r) {
  if (!holds(r, 0, 4)) return kField;
  if (std::memcmp(r.bytes, "mpht", 4) != 0) return kFailed;
  if (!holds(r, 4, 4)) return kField;
  if (orlw::load_u32be(r.bytes + 4) > kMaxVersion) return kVersion;
  if (!holds(r, 8, 3)) return kField;
  r.planes = r.bytes[8];
  r.points = r.bytes[9];
  r.coding = r.bytes[10];
  if (r.planes > 12 || r.points != kPoints || r.coding > 3) return kField;
  if (!holds(r, 15, 1)) return kField;
  r.key = r.bytes[15];
  if (lookup_kind(r.key) != 1) return kField;
  r.blocks = (int(r.planes) - 1) / 6 + 1;  // signed: a record of 0 planes still gets a block
  // For example, 6 planes give one block and a table of 65776 bytes, and 7 to 12 planes give two
  // blocks and 131536 bytes.
  r.table_size = uint32_t(r.blocks) * kBlockBytes + kHeadBytes;
  return kOk;
}

// Every store into the table goes through here; the offsets are already known to fit.
struct Table {
  // Stores are big-endian. A store that would not fit is dropped silently rather than reported.
  uint8_t* bytes;
  uint32_t size;
  void u32(uint32_t at, uint32_t v) {
    if (orlw::range_fits(at, 4, size)) orlw::store_u32be(bytes + at, v);
  }
  void u16(uint32_t at, uint16_t v) {
    if (orlw::range_fits(at, 2, size)) orlw::store_u16be(bytes + at, v);
  }
};

// The exact-size test is what makes the two-call protocol of mpht_correct binding. The head gets
// the key at byte 1, the size at 4 and the block count at 8. Each block header gets the same
// trailer word and its own ordinal (b + 1) at offset 20.
int init_table(const Record& r, Table& t) {
  if (t.size != r.table_size) return kFailed;
  // The check reads only bytes 0..15, so the size call answers for a record that ends before
  // the trailer word; it is first needed here, for the block headers.
  if (!holds(r, 16, 4)) return kField;
  const uint32_t trailer_word = orlw::load_u32be(r.bytes + 16);
  t.bytes[1] = r.key;
  t.u32(4, t.size);
  t.u32(8, uint32_t(r.blocks));
  for (int b = 0; b < r.blocks; ++b) {
    const uint32_t at = kHeadBytes + uint32_t(b) * kBlockBytes;
    t.u32(at + 0, 0x12);
    t.u32(at + 4, trailer_word);
    t.u32(at + 8, kBlockBytes);
    t.u32(at + 16, 1);
    t.u32(at + 20, uint32_t(b) + 1);
    t.u32(at + 24, 0xC8000000);
    t.u32(at + 28, 0x05A00000);
    t.u32(at + 32, 0x8000FFFF);
    t.u32(at + 36, 0x8000FFFF);
    t.u32(at + 52, 0x8000FFFF);
  }
  return kOk;
}

// Rescales the 16 axis points so the last one maps to 4095: with last 1000, a point of 500 becomes
// 4095 * 500 / 1000 = 2047. A last point of 0 is refused, because it would be a divisor.
int read_points(const Record& r, uint32_t scaled[kPoints]) {
  if (!holds(r, 0, uint64_t(kPointsAt) + 4 * kPoints + 1)) return kField;
  uint32_t p[kPoints];
  for (uint32_t i = 0; i < kPoints; ++i) p[i] = orlw::load_u16be(r.bytes + kPointsAt + 2 * i);
  const uint32_t last = p[kPoints - 1];
  if (last == 0) return kField;
  for (uint32_t i = 0; i < kPoints; ++i) scaled[i] = 4095 * p[i] / last;
  return kOk;
}

// Step word of two neighbouring axis points; 0 when their distance is out of range.
uint32_t step_word(int64_t d) {
  // Example: d = 256 gives (2097152 + 256) / 512 = 4096, plus 0x20000, so 0x21000. Negative gaps
  // and gaps outside 65..1024 give 0.
  auto rounded = [d](int64_t k) { return uint32_t((2 * k + d) / (2 * d)); };  // trunc(k / d + 0.5)
  if (d >= 65 && d <= 128) return rounded(524288) + 0x30000;
  if (d >= 129 && d <= 256) return rounded(1048576) + 0x20000;
  if (d >= 257 && d <= 512) return rounded(2097152) + 0x10000;
  if (d >= 513 && d <= 1024) return rounded(4194304);
  return 0;
}

// Every block gets the same points and steps. The first gap that yields 0 fails the build,
// possibly after some of these words are already written.
int write_steps(const Record& r, const uint32_t scaled[kPoints], Table& t) {
  for (int b = 0; b < r.blocks; ++b) {
    const uint32_t at = kHeadBytes + uint32_t(b) * kBlockBytes + kAxisAt;
    for (uint32_t i = 0; i < kPoints; ++i) t.u32(at + 4 * i, scaled[i]);
    for (uint32_t i = 0; i + 1 < kPoints; ++i) {
      const uint32_t word = step_word(int64_t(scaled[i + 1]) - int64_t(scaled[i]));
      if (!word) return kFailed;
      t.u32(at + 4 * kPoints + 4 * i, word);
    }
  }
  return kOk;
}

// Reads the next sample as a 12-bit value; fewer than two bytes left before the end fails.
struct SampleReader {
  const Record& r;
  size_t cursor;
  int read(uint16_t& v) {
    // Testing size < cursor first keeps size - cursor from wrapping as an unsigned value.
    if (r.size < cursor || r.size - cursor < 2) return kField;
    const uint8_t b0 = r.bytes[cursor], b1 = r.bytes[cursor + 1];
    switch (r.coding) {
      case 0:
        v = uint16_t(b0 << 4 | b1 >> 4);
        cursor += 2;
        break;
      case 1:
        v = uint16_t(b0 << 8 | b1);
        cursor += 2;
        break;
      case 2: {
        const uint32_t w = uint32_t(b0) << 8 | b1;
        v = uint16_t(w << 2 | w >> 8);
        cursor += 2;
        break;
      }
      default:
        // One byte is spread to 12 bits by repeating its high nibble, so 0xAB becomes 0xABA. Only
        // this coding consumes a single byte.
        v = uint16_t(b0 << 4 | b0 >> 4);
        cursor += 1;
        break;
    }
    return kOk;
  }
};

struct Triangle {
  double x0, y0, x1, y1;
  int i0, i1, i2;
};
// Even rows: corners (x0, y0), (x1, y0), (x0, y1); odd rows: (x0, y0), (x1, y0), (x1, y1).
constexpr Triangle kTriangles[16] = {
    {-100, 0, -36, 40, 3, 8, 0},   {-100, 40, -36, 0, 0, 10, 8}, {-36, 40, 0, 0, 10, 1, 8},
    {-36, 0, 0, 40, 8, 14, 1},     {0, 0, 36, 40, 14, 9, 1},     {0, 40, 36, 0, 1, 11, 9},
    {36, 40, 100, 0, 11, 2, 9},    {36, 0, 100, 40, 9, 4, 2},    {-100, 0, -36, -40, 3, 8, 5},
    {-100, -40, -36, 0, 5, 12, 8}, {-36, -40, 0, 0, 12, 6, 8},   {-36, 0, 0, -40, 8, 14, 6},
    {0, 0, 36, -40, 14, 9, 6},     {0, -40, 36, 0, 6, 13, 9},    {36, -40, 100, 0, 13, 7, 9},
    {36, 0, 100, -40, 9, 4, 7},
};

// Rows 0..7 cover contrast above 0 and rows 8..15 the rest. Each brightness column is split by a
// diagonal. Example: b = 0, c = 20 falls in the column 0..36, where the line is at 40 - 0 = 40;
// since 20 < 40, the answer is row 4.
int triangle_index(int b, int c) {
  auto pick = [c](double line, int below, int otherwise) { return c - line < 0 ? below : otherwise; };
  if (c > 0) {
    if (b < -36) return pick(40 - 0.625 * (b + 100), 0, 1);
    if (b < 0) return pick(1.1111111111111112 * (b + 36), 3, 2);
    if (b < 36) return pick(40 - 1.1111111111111112 * b, 4, 5);
    return pick(0.625 * (b - 36), 7, 6);
  }
  if (b < -36) return pick(0.625 * (b + 100) - 40, 9, 8);
  if (b < 0) return pick(-1.1111111111111112 * (b + 36), 10, 11);
  if (b < 36) return pick(1.1111111111111112 * b - 40, 13, 12);
  return pick(-0.625 * (b - 36), 14, 15);
}

// Interpolates along brightness on the row's bottom edge (vm) and on its slanted edge (ve, at
// height ye), then along contrast between them. For row 4 with b = 0 and c = 20: s = 0, vm =
// g[14], ve = g[1] and ye = 40, so the result is halfway between g[14] and g[1].
double interpolate(int row, const double g[15], int b, int c) {
  const Triangle& t = kTriangles[row];
  const double v0 = g[t.i0], v1 = g[t.i1], v2 = g[t.i2];
  const double s = (b - t.x0) / (t.x1 - t.x0);
  const double vm = v0 + s * (v1 - v0);
  const bool even = row % 2 == 0;
  const double ve = even ? v2 + s * (v1 - v2) : v0 + s * (v2 - v0);
  const double ye = even ? t.y1 + s * (t.y0 - t.y1) : t.y0 + s * (t.y1 - t.y0);
  // Where the triangle narrows to its corner, ye equals y0 and the contrast step would divide by
  // zero, so the corner value is returned instead.
  if (ye == t.y0) return even ? v1 : v0;
  return vm + (c - t.y0) / (ye - t.y0) * (ve - vm);
}

int plane_factors(const Record& r, int b, int c, double factor[12]) {
  // With 16 points this is 116 + 32 * planes, just past each plane's two-byte samples. The ten
  // grid values of all planes follow, interleaved by plane.
  const uint64_t base = kPointsAt + 6ull * r.points + 2ull * r.planes * r.points;
  const int row = triangle_index(b, c);
  for (uint32_t p = 0; p < r.planes; ++p) {
    double g[15];
    for (uint32_t k = 0; k < 10; ++k) {
      const uint64_t at = base + 4ull * (k * r.planes + p);
      if (!holds(r, at, 4)) return kField;
      // Grid values are big-endian fixed point with 2^20 = 1.0.
      g[k] = orlw::load_u32be(r.bytes + at) / 1048576.0;
    }
    // Extra nodes lie 64% and 36% of the way along two grid edges, for example g[10] = g[0] + 0.64
    // * (g[1] - g[0]).
    g[10] = g[0] + (g[1] - g[0]) * 0.01 * 64;
    g[11] = g[1] + (g[2] - g[1]) * 0.01 * 36;
    g[12] = g[5] + (g[6] - g[5]) * 0.01 * 64;
    g[13] = g[6] + (g[7] - g[6]) * 0.01 * 36;
    // Node 14 sits at brightness 0 and contrast 0, so the setting (0, 0) gives a factor of 1.0 and
    // leaves the curves unscaled.
    g[14] = 1.0;
    factor[p] = interpolate(row, g, b, c);
  }
  return kOk;
}

// Plane c goes to block c / 6, to curve area (c % 6) / 2, and to 16-bit slot (c % 6) % 2, with
// nodes 1092 bytes apart. Example: c = 7 gives block 1 and area 16 + 65760 + 96 = 65872, slot
// offset 2.
int write_curves(const Record& r, const double factor[12], Table& t) {
  SampleReader reader{r, kPointsAt + 6u * r.points};
  for (uint32_t c = 0; c < r.planes; ++c) {
    const uint32_t d = c % 6;
    const uint32_t area = kHeadBytes + (c / 6) * kBlockBytes + kNodesAt + 4 * 4096 * (d / 2);
    for (uint32_t n = 0; n < r.points; ++n) {
      uint16_t sample;
      if (reader.read(sample) != kOk) return kFailed;
      double v = sample * factor[c];
      if (v > 4095) v = 4095;
      t.u16(area + 4 * 273 * n + 2 * (d % 2), uint16_t(int32_t(v)));
    }
  }
  return kOk;
}

// The buffer is cleared before anything else, and each step runs only if every earlier one
// succeeded. A failure therefore leaves a cleared or partly built table.
int apply(const Record& r, Table& t, int b, int c) {
  std::memset(t.bytes, 0, t.size);
  int res = init_table(r, t);
  uint32_t scaled[kPoints];
  if (res == kOk) res = read_points(r, scaled);
  if (res == kOk) res = write_steps(r, scaled, t);
  double factor[12];
  if (res == kOk) res = plane_factors(r, b, c, factor);
  if (res == kOk) res = write_curves(r, factor, t);
  return res;
}

}  // namespace

int mpht_correct(const ctab_buffer* record, ctab_buffer* output, int8_t brightness, int8_t contrast) {
  if (!record || !record->bytes || record->size == 0 || !output) return 0;
  if (brightness < -100 || brightness > 100 || contrast < -40 || contrast > 40) return 0;
  Record r{};
  r.bytes = record->bytes;
  r.size = record->size;
  // The record is checked before a size is reported, so a size query on a bad record answers 0.
  if (check(r) != kOk) return 0;
  if (!output->bytes) {
    output->size = r.table_size;
    return 1;
  }
  Table t{output->bytes, output->size};
  return apply(r, t, brightness, contrast) == kOk ? 1 : 0;
}
