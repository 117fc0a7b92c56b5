#include "driver/job/block_key.h"

namespace orlw {

uint16_t job_preproc_hint(const void* image, uint16_t media_id, const BlockKey& key, uint32_t* hint) {
  uint32_t raw = 0;
  uint16_t ok = quix3PreprocHint(image, media_id, &key.quality, &raw);
  if (ok && hint) *hint = row_hint(raw);
  return hint ? ok : 0;
}

uint16_t job_csc1_hint(const void* image, uint16_t media_id, const BlockKey& key, uint32_t* hint) {
  uint32_t raw = 0;
  uint16_t ok = quix3Csc1Hint(image, media_id, &key.quality, &raw);
  if (ok && hint) *hint = row_hint(raw);
  return hint ? ok : 0;
}

}  // namespace orlw
