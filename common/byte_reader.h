// The one reader of outside bytes: every load is bounds-checked and has an explicit byte
// order. A failed read leaves the reader in the failed state and yields zeros, so a parser
// can read a whole record and test ok() once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace orlw {

inline uint16_t load_u16le(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint16_t load_u16be(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t load_u32le(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint32_t load_u32be(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline void store_u16le(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void store_u16be(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}
inline void store_u32le(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}
inline void store_u32be(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

// True when [offset, offset + length) lies inside a buffer of `total` bytes, without overflow.
inline bool range_fits(uint64_t offset, uint64_t length, uint64_t total) {
  return offset <= total && length <= total - offset;
}

// a + b and a * b into `out`; false on overflow.
template <class T>
inline bool checked_add(T a, T b, T& out) {
  return !__builtin_add_overflow(a, b, &out);
}
template <class T>
inline bool checked_mul(T a, T b, T& out) {
  return !__builtin_mul_overflow(a, b, &out);
}

class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}

  size_t size() const { return size_; }
  size_t pos() const { return pos_; }
  size_t remaining() const { return size_ - pos_; }
  bool ok() const { return ok_; }
  const uint8_t* data() const { return data_; }

  // Marks the reader failed; parsers use it for semantic errors found mid-record.
  void fail() { ok_ = false; }

  bool seek(uint64_t offset) {
    if (!ok_ || offset > size_) return fail_false();
    pos_ = size_t(offset);
    return true;
  }
  bool skip(uint64_t n) {
    if (!ok_ || n > remaining()) return fail_false();
    pos_ += size_t(n);
    return true;
  }
  bool has(uint64_t n) const { return ok_ && n <= remaining(); }

  // A view of the next n bytes, or null (and failed) when fewer remain.
  const uint8_t* take(uint64_t n) {
    if (!has(n)) {
      ok_ = false;
      return nullptr;
    }
    const uint8_t* p = data_ + pos_;
    pos_ += size_t(n);
    return p;
  }
  bool bytes(void* dst, size_t n) {
    const uint8_t* p = take(n);
    if (!p) {
      if (n) std::memset(dst, 0, n);
      return false;
    }
    if (n) std::memcpy(dst, p, n);
    return true;
  }

  uint8_t u8() {
    const uint8_t* p = take(1);
    return p ? p[0] : 0;
  }
  uint16_t u16le() {
    const uint8_t* p = take(2);
    return p ? load_u16le(p) : 0;
  }
  uint16_t u16be() {
    const uint8_t* p = take(2);
    return p ? load_u16be(p) : 0;
  }
  uint32_t u32le() {
    const uint8_t* p = take(4);
    return p ? load_u32le(p) : 0;
  }
  uint32_t u32be() {
    const uint8_t* p = take(4);
    return p ? load_u32be(p) : 0;
  }
  int8_t i8() { return int8_t(u8()); }
  int16_t i16le() { return int16_t(u16le()); }
  int16_t i16be() { return int16_t(u16be()); }
  int32_t i32le() { return int32_t(u32le()); }
  int32_t i32be() { return int32_t(u32be()); }

  // A reader over the next n bytes; this reader moves past them.
  ByteReader sub(uint64_t n) {
    const uint8_t* p = take(n);
    ByteReader r(p, p ? size_t(n) : 0);
    if (!p) r.ok_ = false;
    return r;
  }

 private:
  bool fail_false() {
    ok_ = false;
    return false;
  }
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace orlw
