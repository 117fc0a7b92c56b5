// The key by which a print job selects its media's parameter blocks and hints in the
// parameter database, and the media and priority mode a database image is readied for.
#pragma once

#include <cstdint>

#include "paramdb/quix.h"

namespace orlw {

// Print method, quality flag and the quality value of that quality. The database reads the
// first two; the third ties the key to the quality the job checked.
struct BlockKey {
  QualitySelector quality = {0, 0};
  uint16_t quality_value = 0;
};

// The priority mode the optimisation setting (QuixOptMode) selects: 2 when bit 1 is set, else
// 4 when bit 2 is, else 0 (the mode the database record holds).
inline uint32_t priority_mode_of(int opt_mode) { return (opt_mode & 2) ? 2 : (opt_mode & 4) ? 4 : 0; }

// Readies a loaded image for the job's queries, as job preparation and page output both need
// it: hides the media the print job refuses, checks that the media has priority modes and
// selects `priority` (nothing for 0). False as soon as one of the queries fails.
bool select_job_media(void* image, uint16_t media_id, uint32_t priority);

}  // namespace orlw
