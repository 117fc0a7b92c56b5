// Encoder of the compressed form of parameter blocks: 16-bit flag words, whose bits the reader
// takes least significant first, interleaved with plain bytes in the order the reader asks
// for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qxfgen {

// Emits single tokens; a flag word is opened only when a bit needs it, so it lands where the
// reader, refilling on demand, expects it.
class LzWriter {
 public:
  void literal(uint8_t b);
  // A back reference of `length` bytes at distance d: length 2 reaches d <= 2303, lengths
  // 3..5 reach d <= 4351, lengths 6..264 reach d <= 8447. False (nothing written) otherwise.
  bool match(size_t length, size_t d);
  void end();  // the end token
  const std::vector<uint8_t>& bytes() const { return out_; }

  static bool fits(size_t length, size_t d);

 private:
  void bit(unsigned x);
  void bits(unsigned v, unsigned k);
  void byte(uint8_t b) { out_.push_back(b); }
  std::vector<uint8_t> out_;
  size_t word_ = 0;
  unsigned used_ = 16;  // 16: no word open
};

// The compressed stream of `data`, ending with the end token. Trailing zero bytes (two or
// more) are left to the end token, which the reader fills with zeros.
std::vector<uint8_t> lz_compress(const std::vector<uint8_t>& data);

}  // namespace qxfgen
