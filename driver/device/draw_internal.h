// What the drawing actions share: the common entry, writes cut to the drawing buffer, the
// host allocator's blocks and the colour-system error.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/application.h"
#include "driver/device/raster_driver.h"
#include "driver/error_texts.h"
#include "heidi/ht_exception.h"

namespace orlw::draw {

// Puts the run of the fill under way into the batch (dot_run.h); nothing when none waits.
void end_dot_run(RASTER_Driver& device);
// Writes the batch of fill dots, each pixel once, row by row; nothing when none waits.
void write_dot_batch(RASTER_Driver& device);

// The dot actions' entry: notes the renderer, then gives up (releasing the page raster) when the
// job was cancelled. It runs for every lattice point of every fill, so both are inline: the
// renderer is a store, the cancel check a call of the job monitor.
inline bool begin_dot_action(RASTER_Driver* device) {
  device->set_current_renderer(device);
  if (device->job_cancelled()) [[unlikely]] {
    device->m_raster_buffer.release_image();
    return false;
  }
  return true;
}

// Before any other action draws: the dots gathered so far are written first, so that what the
// action draws lands on them as it would on dots written one by one.
inline void settle_dots(RASTER_Driver* device) {
  if (device->m_dot_run.pending) end_dot_run(*device);
  if (device->m_dot_run.batch.count) write_dot_batch(*device);
}

// Every other action's entry.
inline bool begin_action(RASTER_Driver* device) {
  settle_dots(device);
  return begin_dot_action(device);
}

[[noreturn, gnu::noinline, gnu::cold]] inline void throw_colour_system(const wchar_t* function) {
  throw HT_Severe_Error(get_resource_instance(), kErrDeviceInit, function, load_error_text(kErrColorSystem).c_str(),
                        kWorkfileRasterDraw);
}

inline int32_t saturate(long long v) { return int32_t(std::clamp<long long>(v, INT32_MIN, INT32_MAX)); }

// A float coordinate as an int, truncated toward zero; values beyond int (and NaN) saturate.
inline int32_t truncate(float f) {
  if (!(f == f)) return 0;
  if (f >= 2147483520.0f) return INT32_MAX;
  if (f <= -2147483648.0f) return INT32_MIN;
  return int32_t(f);
}

// Writes into the page raster, each cut to the drawing buffer (columns 0..m_page.m_buffer_width,
// rows 0..m_page.m_buffer_height) and to the image; nothing is written when there is no image.
class Page_Writer {
 public:
  explicit Page_Writer(const RASTER_Driver& device)
      : m_context(device.m_raster_buffer.image() ? device.m_raster_buffer.context() : nullptr),
        m_max_x(std::min<long long>(device.m_page.m_buffer_width, (long long)device.m_raster_buffer.width() - 1)),
        m_max_y(std::min<long long>(device.m_page.m_buffer_height, (long long)device.m_raster_buffer.height() - 1)),
        m_bits(m_context ? device.m_raster_buffer.bits_per_pixel() : 0) {}

  bool inside(long long x, long long y) const { return x >= 0 && y >= 0 && x <= m_max_x && y <= m_max_y; }
  long long max_x() const { return m_max_x; }
  long long max_y() const { return m_max_y; }

  void put1(long long x, long long y, int bit) const {
    if (m_context && inside(x, y)) m_context->put1(int(x), int(y), bit);
  }
  void put8(long long x, long long y, uint8_t index) const {
    if (m_context && inside(x, y)) m_context->put8(int(x), int(y), index);
  }
  void put32(long long x, long long y, uint32_t pixel) const {
    if (m_context && inside(x, y)) m_context->put32(int(x), int(y), pixel);
  }
  // count pixels of `bits` (8: bytes, 32: words of bytes red, green, blue, alpha) of a row from
  // column x on, all inside the page: one row write when the page has pixels of that size,
  // else pixel by pixel (each refused by the page, as put8 and put32 are).
  void put_pixels(int bits, long long y, long long x, long long count, const uint8_t* pixels) const {
    if (!m_context || count <= 0) return;
    if (bits == m_bits) {
      m_context->putRow(int(y), int(x), int(count), pixels);
      return;
    }
    for (long long k = 0; k < count; ++k) {
      const uint8_t* p = pixels + size_t(k) * size_t(bits / 8);
      if (bits == 8) put8(x + k, y, p[0]);
      else put32(x + k, y, uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    }
  }
  // count pixels (at most 4) of one value from column x of row y on, all inside the page, as put1, put8 or
  // put32 (bits 1, 8 or 32) would write them one by one: one row write when the page has pixels of that
  // size, else pixel by pixel.
  void put_run(int bits, long long y, long long x, int count, uint32_t value) const {
    if (!m_context || count <= 0) return;
    if (bits != m_bits) {
      for (int k = 0; k < count; ++k) {
        if (bits == 1) put1(x + k, y, int(value));
        else if (bits == 8) put8(x + k, y, uint8_t(value));
        else put32(x + k, y, value);
      }
      return;
    }
    alignas(8) uint8_t run[16];
    if (bits == 1) {
      run[0] = value ? uint8_t(0xFF00u >> count) : 0;  // as put1: any value but 0 sets the bit
    } else if (bits == 8) {
      std::memset(run, int(value & 0xFFu), 4);
    } else {
      const uint8_t p[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
      for (int k = 0; k < 4; ++k) std::memcpy(run + 4 * k, p, 4);
    }
    m_context->putRow(int(y), int(x), std::min(count, 4), run);  // a run holds at most 4
  }
  // count pixels of one value from column x of row y on, all inside the page, as put_run writes
  // them: stored in place where the page has pixels of that size.
  [[gnu::always_inline]] void put_span(int bits, long long y, long long x, long long count, uint32_t value) const {
    if (!m_context || count <= 0) return;
    if (bits != m_bits) {
      for (; count > 0; x += 4, count -= 4) put_run(bits, y, x, int(std::min(count, 4LL)), value);
      return;
    }
    m_context->fillRow(int(y), int(x), int(count), value);
  }
  // count bits (most significant first) of a row from column x on.
  void put_bits(long long y, long long x, long long count, const uint8_t* bits) const {
    if (!m_context || y < 0 || y > m_max_y || count <= 0) return;
    long long last = std::min(x + count - 1, m_max_x);
    if (x >= 0) {
      if (last >= x) m_context->putRow(int(y), int(x), int(last - x + 1), bits);
      return;
    }
    for (long long k = -x; x + k <= last; ++k) put1(x + k, y, (bits[k >> 3] >> (7 - (k & 7))) & 1);
  }

 private:
  Atil::ImageContext* m_context;
  long long m_max_x, m_max_y;
  int m_bits;  // of the page's pixels
};

// A block from the host allocator, freed when the holder goes; null when the allocator says no.
class Host_Block {
 public:
  Host_Block() = default;
  explicit Host_Block(size_t bytes) { allocate(bytes); }
  ~Host_Block() { HT_Object::operator delete(m_p); }
  bool allocate(size_t bytes) {
    HT_Object::operator delete(m_p);
    m_p = HT_Object::operator new(bytes);
    return m_p != nullptr;
  }
  Host_Block(const Host_Block&) = delete;
  Host_Block& operator=(const Host_Block&) = delete;
  template <class T>
  T* as() const {
    return static_cast<T*>(m_p);
  }
  explicit operator bool() const { return m_p != nullptr; }

 private:
  void* m_p = nullptr;
};

}  // namespace orlw::draw
