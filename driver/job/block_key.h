// The key by which a print job selects its media's parameter blocks and hints in the
// parameter database, and the hints as the row pipeline may take them.
#pragma once

#include <cstdint>

#include "colour/hbc_common.h"
#include "paramdb/quix.h"

namespace orlw {

// Print method, quality flag and the quality value of that quality. The database reads the
// first two; the third ties the key to the quality the job checked.
struct BlockKey {
  QualitySelector quality = {0, 0};
  uint16_t quality_value = 0;
};

// The flag bits of a database hint that the job's rows can take. The rows are 8-bit, so the
// 16-bit sample bits (0 and 1) would make the colour engine overrun them; they are dropped.
inline constexpr uint32_t kRowHintBits = hbc::kFlagHighPrec | hbc::kFlagFold | hbc::kFlagInvert;
inline constexpr uint32_t row_hint(uint32_t hint) { return hint & kRowHintBits; }

// The preprocessing hint and the csc1 hint of the media and key, limited to kRowHintBits.
// Answer as the database queries do: 1 after storing the hint, else 0.
uint16_t job_preproc_hint(const void* image, uint16_t media_id, const BlockKey& key, uint32_t* hint);
uint16_t job_csc1_hint(const void* image, uint16_t media_id, const BlockKey& key, uint32_t* hint);

}  // namespace orlw
