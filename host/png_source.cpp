/*
 * Serves a ScaledPicture to the device through an HT_Image_Source whose callbacks carry this
 * object as user data. on_request passes each band request to serve, which checks the row range
 * and bit depth, fills m_rows one output row at a time through serve_row, and returns m_block
 * pointing at them. Rows are produced top first, and device source rows map onto picture rows that
 * run top down. Without a region, the last row of each band is kept so the next band can reuse it.
 * Palette matches are cached for each request serial.
 */
#include "host/png_source.h"

#include <cstring>

namespace plothost {

namespace {

// Whether two requests ask for rows the same way: pixels in one layout with the same slots and
// palette.
bool same_layout(const HT_Image_Request& a, const HT_Image_Request& b) {
  // The whole palette array is compared, so entries past palette_size must match too.
  return a.bits_per_pixel == b.bits_per_pixel && a.background == b.background && a.transparent == b.transparent &&
         a.foreground == b.foreground && a.palette_size == b.palette_size &&
         std::memcmp(a.palette, b.palette, sizeof a.palette) == 0;
}

// Weighted luminance 30/59/11 is compared with 128 scaled by 100: (100,100,100) gives 10000, below
// 12800, so it is dark; (128,128,128) gives exactly 12800 and is not.
bool dark(const uint8_t* rgb) { return rgb[0] * 30 + rgb[1] * 59 + rgb[2] * 11 < 128 * 100; }

}  // namespace

PictureSource::PictureSource(const ScaledPicture& picture, const HT_DCI_Point& start, const HT_Contour_Set_Data* region,
                             uint32_t foreground_rgb)
    : m_picture(picture), m_start(start), m_region(region) {
  // The source spans picture rows 0 at the bottom to height-1, and serve rejects any band outside
  // that range.
  m_source.x0 = 0;
  m_source.y0 = 0;
  m_source.x1 = m_picture.width() - 1;
  m_source.y1 = m_picture.height() - 1;
  m_source.pixel_format = 32;
  m_source.color[0] = uint8_t(foreground_rgb >> 16);
  m_source.color[1] = uint8_t(foreground_rgb >> 8);
  m_source.color[2] = uint8_t(foreground_rgb);
  // Transparency is announced when a region can clip pixels or when the picture itself has
  // transparent pixels.
  m_source.transparent = region != nullptr || m_picture.any_transparent() ? 1 : 0;
  m_source.request = &on_request;
  m_source.release = &on_release;
  m_source.user_data = this;
}

HT_Image_Block* PictureSource::on_request(const HT_Image_Request* request, void* user_data, void*) {
  auto* self = static_cast<PictureSource*>(user_data);
  ++self->m_requests;
  return request ? self->serve(*request) : nullptr;
}

void PictureSource::on_release(HT_Image_Block*, void* user_data, void*) {
  ++static_cast<PictureSource*>(user_data)->m_releases;
}

bool PictureSource::outside_region(int x, int source_row) const {
  // The point is tested in device coordinates: the picture's bottom-left at m_start, plus the
  // column, plus the row's height above y0.
  return !m_region->point_inside(float(m_start.x + x), float((long long)m_start.y + source_row - m_source.y0), 0);
}

uint8_t PictureSource::nearest(const HT_Image_Request& request, const uint8_t* rgb) {
  // The cache holds indices for one palette only, so a request with another serial empties it.
  if (m_nearest_serial != request.serial) {
    m_nearest.clear();
    m_nearest_serial = request.serial;
  }
  uint32_t key = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
  auto it = m_nearest.find(key);
  if (it != m_nearest.end()) return it->second;
  int best = 0;
  long best_distance = -1;
  // Takes the squared RGB distance to each entry except the transparent slot. The strict less-than
  // keeps the lowest index on a tie, and index 0 is returned when no entry is tried.
  for (int i = 0; i < request.palette_size && i < 256; ++i) {
    if (uint32_t(i) == request.transparent) continue;
    long d = 0;
    for (int c = 0; c < 3; ++c) {
      long diff = long(rgb[c]) - long(request.palette[i][c]);
      d += diff * diff;
    }
    if (best_distance < 0 || d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return m_nearest[key] = uint8_t(best);
}

HT_Image_Block* PictureSource::serve(const HT_Image_Request& r) {
  m_block = HT_Image_Block();
  int width = m_picture.width();
  if (r.first_row < m_source.y0 || r.last_row > m_source.y1 || r.first_row > r.last_row) {
    m_block.error[0] = 1;
    return &m_block;
  }
  int rows = r.last_row - r.first_row + 1;
  int bits = r.bits_per_pixel;
  // At 1 bit, eight pixels share a byte, so a width of 10 needs 2 bytes; 8 and 2 bits use one byte
  // per pixel, and 32 bits use four.
  int row_bytes = bits == 32 ? width * 4 : bits == 1 ? (width + 7) / 8 : width;
  if (bits != 32 && bits != 8 && bits != 2 && bits != 1) {
    m_block.error[0] = 2;
    return &m_block;
  }
  // Without a region a pixel is transparent by its own alpha alone, so a row showing the same
  // source row as the row before, in the same layout, is that row again; the band's last row is
  // kept for the next band's first.
  const bool repeat = !m_region && row_bytes > 0;
  const uint8_t* shown = nullptr;  // the source row the row before showed
  // The band's top row is checked against the row kept from the last band. memmove is used because
  // the kept row and the start of m_rows can overlap.
  if (repeat && m_last_line && same_layout(r, m_last_request) && row_bytes == m_last_row_bytes &&
      m_picture.row(m_source.y1 - r.last_row) == m_last_line) {
    std::memmove(m_rows.data(), m_rows.data() + m_last_at, size_t(row_bytes));
    shown = m_last_line;
  }
  // Cleared first, so that when repeat is false no row from an earlier band is offered to the
  // next.
  m_last_line = nullptr;
  m_rows.resize(size_t(row_bytes) * size_t(rows));
  for (int i = 0; i < rows; ++i) {
    int source_row = r.last_row - i;             // blocks go top row first
    int picture_row = m_source.y1 - source_row;  // the picture's rows go top first
    uint8_t* out = m_rows.data() + size_t(i) * size_t(row_bytes);
    const uint8_t* line = m_picture.row(picture_row);
    // An equal row pointer means equal bytes, so the previous output row is copied. At i == 0 the
    // memmove above has already put that row in place.
    if (line == shown) {
      if (i > 0) std::memcpy(out, out - row_bytes, size_t(row_bytes));
      continue;
    }
    if (repeat) shown = line;
    if (bits == 1) std::memset(out, 0, size_t(row_bytes));  // only the bits set are written
    serve_row(r, line, source_row, out);
  }
  if (repeat) {
    m_last_line = shown;
    m_last_at = size_t(row_bytes) * size_t(rows - 1);
    m_last_row_bytes = row_bytes;
    m_last_request = r;
  }
  m_block.row_bytes = row_bytes;
  m_block.rows = rows;
  m_block.data = m_rows.data();
  return &m_block;
}

void PictureSource::serve_row(const HT_Image_Request& r, const uint8_t* line, int source_row, uint8_t* out) {
  const int width = m_picture.width();
  const size_t* columns = m_picture.column_offsets();
  switch (r.bits_per_pixel) {
    case 32: {
      // The transparent slot's low three bytes become the pixel's RGB, with alpha 0.
      const uint8_t key[4] = {uint8_t(r.transparent), uint8_t(r.transparent >> 8), uint8_t(r.transparent >> 16), 0};
      for (int x = 0; x < width; ++x, out += 4) {
        const uint8_t* p = line + columns[x];
        if (transparent_at(p, x, source_row)) {
          std::memcpy(out, key, 4);
        } else {
          std::memcpy(out, p, 3);
          out[3] = 255;
        }
      }
      break;
    }
    case 8: {
      const uint8_t* last = nullptr;  // the source pixel of the last opaque column, and its index
      uint8_t index = 0;
      for (int x = 0; x < width; ++x) {
        const uint8_t* p = line + columns[x];
        if (transparent_at(p, x, source_row)) {
          out[x] = uint8_t(r.transparent);
          continue;
        }
        // Adjacent columns whose offsets point at the same source pixel reuse its index without
        // another lookup.
        if (p != last) index = nearest(r, p), last = p;
        out[x] = index;
      }
      break;
    }
    case 2:
      for (int x = 0; x < width; ++x) {
        const uint8_t* p = line + columns[x];
        out[x] = uint8_t(transparent_at(p, x, source_row) ? r.transparent : dark(p) ? r.foreground : r.background);
      }
      break;
    case 1:
      for (int x = 0; x < width; ++x) {
        const uint8_t* p = line + columns[x];
        // Bits run from the most significant first. A bit is set when the chosen slot value is
        // nonzero: foreground for an opaque dark pixel, background otherwise. Column 10 sets bit
        // 0x20 of byte 1.
        if (!transparent_at(p, x, source_row) && dark(p) ? r.foreground : r.background)
          out[x >> 3] |= uint8_t(0x80u >> (x & 7));
      }
      break;
  }
}

}  // namespace plothost
