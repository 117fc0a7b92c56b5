// Growable little- and big-endian byte writer for the tools and tests that produce binary files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace orlw {

// Appends to a vector it owns; each multi-byte write is built from single bytes in a stated order,
// so the output is the same on any host, and the patch methods overwrite bytes already written.
class ByteWriter {
 public:
  std::vector<uint8_t>& bytes() { return out_; }
  const std::vector<uint8_t>& bytes() const { return out_; }
  size_t size() const { return out_.size(); }

  void u8(uint8_t v) { out_.push_back(v); }
  void u16le(uint16_t v) {
    u8(uint8_t(v));
    u8(uint8_t(v >> 8));
  }
  void u16be(uint16_t v) {
    u8(uint8_t(v >> 8));
    u8(uint8_t(v));
  }
  // Low half first, each half low byte first: 0x11223344 gives 44 33 22 11.
  void u32le(uint32_t v) {
    u16le(uint16_t(v));
    u16le(uint16_t(v >> 16));
  }
  void u32be(uint32_t v) {
    u16be(uint16_t(v >> 16));
    u16be(uint16_t(v));
  }
  void put(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    out_.insert(out_.end(), b, b + n);
  }
  void put(const std::vector<uint8_t>& v) { out_.insert(out_.end(), v.begin(), v.end()); }
  void text(std::string_view s) { put(s.data(), s.size()); }
  // A text in a fixed field of n bytes, cut or zero-padded.
  void fixed_text(std::string_view s, size_t n) {
    // Always writes exactly n bytes: "AB" in 4 gives 41 42 00 00, while a text of n bytes or more
    // is cut and gets no closing zero.
    for (size_t i = 0; i < n; ++i) u8(i < s.size() ? uint8_t(s[i]) : 0);
  }
  void zeros(size_t n) { out_.insert(out_.end(), n, 0); }
  // a must not be zero; with a of 4 and 6 bytes written, two zeros follow.
  void align(size_t a) {
    while (out_.size() % a) out_.push_back(0);
  }

  // at and at + 1 must lie within the bytes already written.
  void patch_u16le(size_t at, uint16_t v) {
    out_[at] = uint8_t(v);
    out_[at + 1] = uint8_t(v >> 8);
  }
  void patch_u32le(size_t at, uint32_t v) {
    patch_u16le(at, uint16_t(v));
    patch_u16le(at + 2, uint16_t(v >> 16));
  }
  void patch_u32be(size_t at, uint32_t v) {
    out_[at] = uint8_t(v >> 24);
    out_[at + 1] = uint8_t(v >> 16);
    out_[at + 2] = uint8_t(v >> 8);
    out_[at + 3] = uint8_t(v);
  }

 private:
  std::vector<uint8_t> out_;
};

}  // namespace orlw
