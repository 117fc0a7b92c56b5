// PROVISIONAL block contents until the shared table writer lands: deterministic bytes with
// the repetition of real tables, tagged with the kind.
#include "tools/qxfgen/payloads.h"

#include <string>

namespace qxfgen {
namespace {

Bytes synthetic(const std::string& tag, size_t n, uint32_t seed) {
  Bytes b(tag.begin(), tag.end());
  uint32_t x = seed * 2654435761u + 1;
  while (b.size() < n) {
    x = x * 1103515245u + 12345u;
    const uint8_t v = uint8_t(x >> 24);
    const size_t run = 1 + ((x >> 8) & 7);
    for (size_t k = 0; k < run && b.size() < n; ++k) b.push_back(uint8_t(v + k));
  }
  return b;
}

}  // namespace

Bytes csc1_container(int model, Tuning t) { return synthetic("csc1", 15000, uint32_t(model * 10 + int(t))); }
Bytes csc2_container(int model, Tuning t) { return synthetic("csc2", 9000, uint32_t(model * 10 + int(t) + 100)); }
Bytes ingamma_container(int model) { return synthetic("ingamma", 600, uint32_t(model + 200)); }
Bytes outgamma_container(int model, Tuning t) { return synthetic("outgamma", 2100, uint32_t(model * 10 + int(t) + 300)); }
Bytes index_container(int model, Tuning t) { return synthetic("index", 1200, uint32_t(model * 10 + int(t) + 400)); }
Bytes resoparam_container(int model, int dpi, Tuning t) {
  return synthetic("resoparam", 200, uint32_t(model * 10 + int(t) + dpi));
}
Bytes ed_container(int model, uint16_t method, Tuning t) {
  return synthetic("ed", 2048, uint32_t(model * 10 + int(t) + method * 1000));
}
Bytes test_block(int section) { return synthetic("test", 64, uint32_t(section)); }

}  // namespace qxfgen
