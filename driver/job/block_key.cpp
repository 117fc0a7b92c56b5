/*
 * Selects a job's media in the parameter image: media filtered by the hidden flag, its modes read,
 * then its priority mode chosen.
 */
#include "driver/job/block_key.h"

namespace orlw {

bool select_job_media(void* image, uint16_t media_id, uint32_t priority) {
  quix3FilterMediaByMask(image, kQuixMediaHidden, 1);
  uint32_t priority_modes = 0;
  if (!quix3GetMediaModes(image, media_id, 1, &priority_modes)) return false;
  // A zero priority selects no mode, so success then rests only on the modes having been read.
  return !priority || quix3SelectPriorityMode(image, media_id, priority);
}

}  // namespace orlw
