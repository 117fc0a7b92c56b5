// Tone correction of a device colour table: an "mpht" correction record and a brightness and
// contrast setting become an unpacked device colour table (layout 2) whose grey-axis nodes carry
// each plane's tone curve scaled by a factor interpolated for the setting pair.
#pragma once

#include <cstdint>

#include "colour/ctab_buffer.h"

// Two-call: with output->bytes null, stores the table size in output->size and answers 1. With
// a buffer, clears output->size bytes, which must be exactly the table size, and builds the
// table. Answers 0 for a null or empty record, a null output, brightness outside -100..100,
// contrast outside -40..40, a record that fails its check, or a build that fails (the buffer
// then holds a cleared or partial table).
int mpht_correct(const ctab_buffer* record, ctab_buffer* output, int8_t brightness, int8_t contrast);
