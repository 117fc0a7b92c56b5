// Fuzz target: block extraction and decoding. An input that starts with the database magic is
// a database file whose every block is extracted; any other input is {u32 size; stream} for
// the decoder alone.
#include "paramdb/quix.h"
#include "paramdb/quix_internal.h"
#include "paramdb_fuzz_file.h"

#include <cstring>
#include <vector>

namespace {

// Size call, then fill call into a buffer of that size; the two must agree.
template <class Call>
void extract(Call call) {
  const uint32_t n = call(nullptr, 0);
  if (n == 0) return;
  if (n > kQuixMaxBlockSize) __builtin_trap();
  std::vector<uint8_t> buf(n);
  const uint32_t got = call(buf.data(), n);
  if (got != 0 && got != n) __builtin_trap();
}

void database(const uint8_t* data, size_t size) {
  if (!paramdb_fuzz::write_input(data, size)) return;
  const char* path = paramdb_fuzz::input_path().c_str();
  const uint32_t n = quix_load_file(path, nullptr, 0);
  if (n == 0) return;
  std::vector<uint8_t> image(n);
  if (quix_load_file(path, image.data(), n) != n) return;
  void* img = image.data();
  extract([&](void* b, uint32_t c) { return quix3GetInGammaBlock(img, b, c); });
  const uint16_t count = quix3CountMedia(img);
  for (uint16_t j = 1; j <= count; ++j) {
    uint16_t id = 0;
    if (!quix3GetMediaIdByIndex(img, j, &id)) continue;
    const uint8_t pick = data[size - 1];
    static const uint16_t kMethods[] = {1, 2, 4, 3}, kFlags[] = {1, 2, 4, 8};
    const QualitySelector sel{kMethods[pick & 3], kFlags[(pick >> 2) & 3]};
    for (uint32_t mode : {2u, 4u}) {
      quix3SelectPriorityMode(img, id, mode);
      extract([&](void* b, uint32_t c) { return quix3GetBlock7(img, id, &sel.method, b, c); });
      for (auto fn : {quix3GetCsc1Block, quix3GetCsc2Block, quix3GetOutGammaBlock, quix3GetIndexBlock,
                      quix3GetResoParamBlock, quix3GetEdBlock, quix3GetBlock10, quix3GetBlock12})
        extract([&](void* b, uint32_t c) { return fn(img, id, &sel, b, c); });
    }
    extract([&](void* b, uint32_t c) { return quix3GetBlock11(img, id, b, c); });
  }
}

void stream(const uint8_t* data, size_t size) {
  if (size < 4) return;
  const uint32_t n = (uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16) & 0xFFFFF;
  std::vector<uint8_t> s(data + 4, data + size);
  s.push_back(0);
  std::vector<uint8_t> out(n);
  quix::lz_decode(s.data(), s.size(), out.data(), n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= 5 && std::memcmp(data, "quix", 5) == 0) {
    database(data, size);
  } else {
    stream(data, size);
  }
  return 0;
}
