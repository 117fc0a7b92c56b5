/*
 * Decodes bitmap and icon file bytes into an Image whose pixels are 0xAARRGGBB with the top row
 * first. read_bmp and read_ico each wrap the bytes in a ByteReader and call read_header,
 * read_palette and read_pixels in that order. The seek at the end of read_header leaves the reader
 * at the palette, and read_pixels starts wherever the reader then stands. read_ico first scans its
 * directory for one entry, then reads that entry the same way and takes the alpha from the AND
 * mask or from the image's own alpha bytes. Each failure sets the error string and returns false.
 */
#include "tools/rescomp/image_file.h"

#include "common/byte_reader.h"

namespace rescomp {
namespace {

using orlw::ByteReader;

// Filled by read_header; the masks are used only when compression is kBitfields.
struct DibHeader {
  int width = 0;
  int height = 0;  // of the colour image (an icon's header counts the mask too)
  bool top_down = false;
  int bits = 0;
  uint32_t compression = 0;
  uint32_t colours_used = 0;
  uint32_t masks[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0};  // red, green, blue, alpha
  size_t header_size = 0;
};

constexpr uint32_t kRgb = 0;
constexpr uint32_t kBitfields = 3;

bool fail(std::string& error, const char* why) {
  error = why;
  return false;
}

// The value of a channel under its mask, scaled to 8 bits.
uint32_t channel(uint32_t pixel, uint32_t mask) {
  if (!mask) return 0;
  int shift = __builtin_ctz(mask);
  uint32_t max = mask >> shift;
  uint32_t v = (pixel & mask) >> shift;
  // Rounds to the nearest 8-bit value: for the 5-bit mask 0xF800, the shift is 11 and max is 31,
  // so v=31 gives 255 and v=16 gives (4080+15)/31 = 132.
  return max == 0xFF ? v : uint32_t((uint64_t(v) * 255 + max / 2) / max);
}

bool read_header(ByteReader& r, bool in_icon, DibHeader& h, std::string& error) {
  size_t start = r.pos();
  uint32_t size = r.u32le();
  if (!r.ok()) return fail(error, "truncated bitmap header");
  // The core header holds 16-bit sizes and no compression, so colours_used stays 0 and compression
  // stays kRgb.
  if (size == 12) {  // the old core header
    h.width = r.u16le();
    h.height = r.u16le();
    if (r.u16le() != 1) return fail(error, "bitmap planes are not 1");
    h.bits = r.u16le();
  } else if (size >= 40) {
    int32_t width = r.i32le();
    int32_t height = r.i32le();
    if (r.u16le() != 1) return fail(error, "bitmap planes are not 1");
    h.bits = r.u16le();
    h.compression = r.u32le();
    r.skip(12);  // image size, resolution
    h.colours_used = r.u32le();
    r.skip(4);
    if (!r.ok()) return fail(error, "truncated bitmap header");
    // INT32_MIN is refused because negating it below would overflow.
    if (width <= 0 || height == 0 || height == INT32_MIN) return fail(error, "bitmap size is not positive");
    h.width = width;
    h.top_down = height < 0;
    h.height = height < 0 ? -height : height;
    if (h.compression == kBitfields) {
      if (h.bits != 16 && h.bits != 32) return fail(error, "bit fields need 16 or 32 bits per pixel");
      // The masks follow a 40-byte header, or are part of a longer one.
      for (int i = 0; i < (size >= 56 ? 4 : 3); ++i) h.masks[i] = r.u32le();
      // A header of 40 to 55 bytes carries no alpha mask, so the alpha channel reads as 0.
      if (size < 56) h.masks[3] = 0;
    } else if (h.compression != kRgb) {
      return fail(error, "compressed bitmaps are not supported");
    }
  } else {
    return fail(error, "unknown bitmap header size");
  }
  if (!r.ok()) return fail(error, "truncated bitmap header");
  if (in_icon) {
    // An icon's header height covers the colour image and the mask together; a 32x32 icon stores
    // 64.
    if (h.height % 2) return fail(error, "icon image height is not twice its size");
    h.height /= 2;
    // Icon images are always read bottom-up.
    h.top_down = false;
  }
  if (h.width <= 0 || h.height <= 0) return fail(error, "bitmap size is not positive");
  if (h.width > kMaxSide || h.height > kMaxSide) return fail(error, "bitmap is too large");
  if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 24 && h.bits != 32 &&
      !(h.bits == 16 && h.compression == kBitfields))
    return fail(error, "unsupported bits per pixel");
  // Bit-field masks follow the 40-byte header; a longer header holds them itself.
  size_t end_of_header = size_t(size) + ((size == 40 && h.compression == kBitfields) ? 12 : 0);
  h.header_size = end_of_header;
  // Seeking from the header's start places the reader at the palette whatever fields were skipped;
  // a 40-byte bit-field header ends after 52 bytes.
  if (!r.seek(uint64_t(start) + end_of_header)) return fail(error, "truncated bitmap header");
  return true;
}

bool read_palette(ByteReader& r, const DibHeader& h, bool core, std::vector<uint32_t>& palette, std::string& error) {
  if (h.bits > 8) return true;
  uint32_t full = 1u << h.bits;
  // With colours_used at 0, the palette is the full 2^bits entries.
  uint32_t count = h.colours_used ? h.colours_used : full;
  if (count > full) return fail(error, "palette is larger than the pixel depth allows");
  // The palette always has the full 2^bits entries, opaque black beyond count, so every masked
  // pixel index in read_pixels stays inside it.
  palette.assign(full, 0xFF000000u);
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t b = r.u8(), g = r.u8(), red = r.u8();
    // Core palette entries are 3 bytes; the others carry a fourth, reserved byte.
    if (!core) r.u8();
    palette[i] = 0xFF000000u | (uint32_t(red) << 16) | (uint32_t(g) << 8) | b;
  }
  if (!r.ok()) return fail(error, "truncated palette");
  return true;
}

// Rows are padded to 4 bytes: width 3 at 24 bits gives (72+31)/32 = 3 words, so 12 bytes.
size_t stride_of(int width, int bits) { return ((size_t(width) * size_t(bits) + 31) / 32) * 4; }

// The colour image of a DIB, with opaque pixels unless its own alpha channel is used.
bool read_pixels(ByteReader& r, const DibHeader& h, const std::vector<uint32_t>& palette, bool use_alpha, Image& out,
                 std::string& error) {
  size_t stride = stride_of(h.width, h.bits);
  uint64_t total = 0;
  // The checked product keeps a huge stride times height from wrapping before the length check.
  if (!orlw::checked_mul<uint64_t>(stride, uint64_t(h.height), total) || !r.has(total))
    return fail(error, "truncated pixel data");
  const uint8_t* base = r.take(total);
  out.width = h.width;
  out.height = h.height;
  out.bits_per_pixel = h.bits;
  out.argb.assign(size_t(h.width) * size_t(h.height), 0);
  for (int row = 0; row < h.height; ++row) {
    // A bottom-up file stores its last row first.
    const uint8_t* line = base + size_t(h.top_down ? row : h.height - 1 - row) * stride;
    uint32_t* dst = out.argb.data() + size_t(row) * size_t(h.width);
    for (int x = 0; x < h.width; ++x) {
      uint32_t v = 0;
      switch (h.bits) {
        // The most significant bit holds the leftmost pixel; for 4 bits, the high nibble does.
        case 1: v = palette[(line[x / 8] >> (7 - x % 8)) & 1]; break;
        case 4: v = palette[(line[x / 2] >> (x % 2 ? 0 : 4)) & 0xF]; break;
        case 8: v = palette[line[x]]; break;
        case 24: {
          const uint8_t* p = line + size_t(x) * 3;
          v = 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
          break;
        }
        case 16:
        case 32: {
          uint32_t px = h.bits == 16 ? orlw::load_u16le(line + size_t(x) * 2) : orlw::load_u32le(line + size_t(x) * 4);
          // Without bit fields, 32-bit alpha is the top byte; with use_alpha false, every pixel is
          // opaque.
          uint32_t a = use_alpha ? (h.compression == kBitfields ? channel(px, h.masks[3]) : px >> 24) : 0xFF;
          if (h.compression == kBitfields)
            v = (a << 24) | (channel(px, h.masks[0]) << 16) | (channel(px, h.masks[1]) << 8) | channel(px, h.masks[2]);
          else v = (a << 24) | (px & 0x00FFFFFFu);
          break;
        }
        default: return fail(error, "unsupported bits per pixel");
      }
      dst[x] = v;
    }
  }
  return true;
}

}  // namespace

bool read_bmp(const uint8_t* data, size_t size, Image& out, std::string& error) {
  ByteReader r(data, size);
  if (r.u8() != 'B' || r.u8() != 'M') return fail(error, "not a bitmap file");
  // Skips the file size and reserved fields; the pixel offset follows at byte 10.
  r.skip(8);
  uint32_t offset = r.u32le();
  if (!r.ok()) return fail(error, "truncated bitmap file");
  DibHeader h;
  if (!read_header(r, false, h, error)) return false;
  std::vector<uint32_t> palette;
  if (!read_palette(r, h, h.header_size == 12, palette, error)) return false;
  // The pixel offset may not point back into the header or palette already read.
  if (offset < r.pos() || !r.seek(offset)) return fail(error, "pixel data offset is outside the file");
  return read_pixels(r, h, palette, false, out, error);
}

bool read_ico(const uint8_t* data, size_t size, Image& out, std::string& error) {
  ByteReader r(data, size);
  uint16_t reserved = r.u16le(), type = r.u16le(), count = r.u16le();
  if (!r.ok() || reserved != 0 || type != 1 || count == 0) return fail(error, "not an icon file");
  uint32_t best_offset = 0, best_size = 0;
  uint64_t best_area = 0;
  int best_bits = -1;
  for (uint16_t i = 0; i < count; ++i) {
    uint32_t w = r.u8(), h = r.u8();
    r.skip(4);  // colour count, reserved, planes
    int bits = r.u16le();
    uint32_t bytes = r.u32le(), offset = r.u32le();
    if (!r.ok()) return fail(error, "truncated icon directory");
    // A width or height byte of 0 means 256.
    uint64_t area = uint64_t(w ? w : 256) * uint64_t(h ? h : 256);
    // The largest area wins, and a tie goes to more bits per pixel; the first of equal entries is
    // kept.
    if (area > best_area || (area == best_area && bits > best_bits)) {
      best_area = area;
      best_bits = bits;
      best_offset = offset;
      best_size = bytes;
    }
  }
  if (!orlw::range_fits(best_offset, best_size, size)) return fail(error, "icon image is outside the file");
  ByteReader image(data + best_offset, best_size);
  // The first two bytes of the PNG signature mark an entry that is not a DIB.
  if (best_size >= 8 && data[best_offset] == 0x89 && data[best_offset + 1] == 'P')
    return fail(error, "PNG icon images are not supported");
  DibHeader h;
  if (!read_header(image, true, h, error)) return false;
  std::vector<uint32_t> palette;
  if (!read_palette(image, h, h.header_size == 12, palette, error)) return false;
  if (!read_pixels(image, h, palette, h.bits == 32, out, error)) return false;
  bool has_alpha = false;
  // A 32-bit image whose alpha bytes are all 0 counts as having no alpha, so the mask decides.
  if (h.bits == 32)
    for (uint32_t v : out.argb) has_alpha |= (v >> 24) != 0;
  // The mask: 1 bit per pixel, 1 = transparent, bottom-up like the image.
  size_t stride = stride_of(h.width, 1);
  uint64_t total = 0;
  if (!orlw::checked_mul<uint64_t>(stride, uint64_t(h.height), total)) return fail(error, "icon mask is too large");
  // The mask may be absent only when the image's own alpha is used.
  const uint8_t* mask = image.has(total) ? image.take(total) : nullptr;
  if (!mask && !has_alpha) return fail(error, "truncated icon mask");
  for (int row = 0; row < h.height; ++row)
    for (int x = 0; x < h.width; ++x) {
      uint32_t& v = out.argb[size_t(row) * size_t(h.width) + size_t(x)];
      if (has_alpha) continue;
      // The mask is bottom-up, so output row 0 reads the last mask row.
      bool transparent = (mask[size_t(h.height - 1 - row) * stride + size_t(x / 8)] >> (7 - x % 8)) & 1;
      v = transparent ? (v & 0x00FFFFFFu) : (v | 0xFF000000u);
    }
  return true;
}

}  // namespace rescomp
