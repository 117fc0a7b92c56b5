// Fuzz target: the loader and every query over whatever image it builds.
#include "paramdb/quix.h"
#include "paramdb_fuzz_file.h"

#include <vector>

// Traps in three cases: the loader's size and fill calls disagree, the media filter reports more
// media than before or its count differs from the next count, or an index within the filtered
// count yields no id. The other queries are run only so the sanitizers can watch them, and their
// results are dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An input that cannot be written to the scratch file is skipped, not reported.
  if (!paramdb_fuzz::write_input(data, size)) return 0;
  const char* path = paramdb_fuzz::input_path().c_str();
  // The size call takes a null buffer; 0 means the loader rejected the file, which is an ordinary
  // outcome for random bytes.
  const uint32_t n = quix_load_file(path, nullptr, 0);
  if (n == 0) return 0;
  std::vector<uint8_t> image(n);
  if (quix_load_file(path, image.data(), n) != n) __builtin_trap();  // both calls must agree
  void* img = image.data();

  QuixHeaderInfo info;
  quix3GetHeaderInfo(img, &info);
  // `values` is sized by kQuixMaxValues17 for quix3ListValues17 to fill; `v32`, and later `v16`,
  // are shared scratch outputs whose contents are never checked.
  uint32_t values[kQuixMaxValues17], v32 = 0;
  quix3ListValues17(img, values);
  quix3CombineMasks18(img, &v32);
  quix3GetSection13Value(img, &v32);
  const uint16_t all = quix3CountMedia(img);
  // After the filter, quix3CountMedia must report the filtered count, so the index loop below only
  // walks the media the filter left.
  const uint16_t shown = quix3FilterMediaByMask(img, 0x10, 1);
  if (shown > all || quix3CountMedia(img) != shown) __builtin_trap();
  // Media indices are 1-based, from 1 to `shown`.
  for (uint16_t j = 1; j <= shown; ++j) {
    uint16_t id = 0, pair[2], params[6], defaults[3], v16;
    char name[64], text[13];
    if (!quix3GetMediaIdByIndex(img, j, &id)) __builtin_trap();
    quix3GetMediaPair(img, id, pair);
    quix3GetMediaFlags(img, id, &v32);
    quix3GetMediaValue(img, id, 1);
    quix3GetMediaValue18(img, id, 0);
    quix3GetMediaValue22(img, id);
    quix3GetMediaValue30(img, id, &v16);
    quix3GetMediaName(img, id, "EN", name);
    quix3GetMediaName(img, id, "JA", name);
    quix3GetMediaModes(img, id, 1, &v32);
    // The input's last byte picks the print methods and quality flags to ask for, so each
    // run stays short while the fuzzer still reaches every combination.
    const uint8_t pick = data[size - 1];
    // Each pair holds the picked entry plus 2, so method 2 and flag 2 are always tried as well.
    // For example, pick 0x05 gives pick & 3 = 1 and (pick >> 2) & 3 = 1, so methods {2, 2} and
    // flags {2, 2}, and the same combination runs twice.
    static const uint16_t kMethods[] = {1, 2, 3, 4}, kFlags[] = {1, 2, 8, 16};
    const uint16_t methods[] = {kMethods[pick & 3], 2}, flags[] = {kFlags[(pick >> 2) & 3], 2};
    // The select call comes first, so every query under it runs once after mode 2 is selected and
    // once after mode 4.
    for (uint32_t mode : {2u, 4u}) {
      quix3SelectPriorityMode(img, id, mode);
      quix3GetPriorityModeDefaults(img, id, mode, defaults);
      quix3GetModeParam(img, id, &v32);
      quix3GetModeValue(img, id);
      for (uint16_t method : methods) {
        quix3GetQualityMask(img, id, method);
        for (uint16_t flag : flags) {
          const QualitySelector sel{method, flag};
          quix3GetQualityParams(img, id, method, flag, params);
          quix3GetQualityValue(img, id, method, flag);
          quix3GetQualityValue20(img, id, method, flag, &v16);
          quix3GetQualityValue22(img, id, method, flag);
          quix3PreprocHint(img, id, &sel, &v32);
          quix3Csc1Hint(img, id, &sel, &v32);
          quix3QualityHint54(img, id, &sel, &v32);
          quix3GetTableValue(img, id, 1, &sel);
          quix3GetRecord15(img, id, &sel, &v32, text);
          quix3GetRecord16(img, id, &sel, &v32, text);
        }
      }
    }
  }
  // These filters run on the image the earlier filter already narrowed, and the final count is not
  // checked.
  quix3FilterMediaByKey(img, 0, 2);
  quix3FilterMediaByPriority(img, 4);
  quix3CountMedia(img);
  return 0;
}
