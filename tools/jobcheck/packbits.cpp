/*
 * Decodes one PackBits-compressed row strictly: each header byte read through a ByteReader adds a
 * literal run or a repeated byte to the output, and the first refused header, overrun or cut-off
 * packet stops decoding and reports its offset.
 */
#include "tools/jobcheck/packbits.h"

#include "common/byte_reader.h"

namespace jobinspect {

bool unpack_row(const uint8_t* src, size_t n, std::vector<uint8_t>& out, size_t max_out, UnpackError* error) {
  out.clear();
  orlw::ByteReader r(src, n);
  auto fail = [&](size_t at, const char* msg) {
    if (error) *error = {at, msg};
    return false;
  };
  while (r.remaining() > 0) {
    const size_t at = r.pos();
    const uint8_t h = r.u8();
    size_t count;
    if (h <= 0x7F) {
      count = size_t(h) + 1;
      if (max_out && out.size() + count > max_out) return fail(at, "row data overruns the row length");
      const uint8_t* p = r.take(count);
      if (!p) return fail(at, "literal packet cut off by the end of the row data");
      out.insert(out.end(), p, p + count);
    } else if (h == 0x80) {
      return fail(at, "PackBits header 0x80");
    } else if (h == 0xFF) {
      return fail(at, "PackBits repeat of two bytes (header 0xFF)");
    } else {
      // Repeat headers 0x81 to 0xFE give 257 - h copies, so 0x81 gives 128 and 0xFE gives 3.
      count = 257 - size_t(h);
      if (max_out && out.size() + count > max_out) return fail(at, "row data overruns the row length");
      if (!r.has(1)) return fail(at, "repeat packet cut off by the end of the row data");
      out.insert(out.end(), count, r.u8());
    }
  }
  return true;
}

}  // namespace jobinspect
