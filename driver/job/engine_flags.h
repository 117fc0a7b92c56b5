// The colour-engine flag word a database hint becomes. The print job's row buffers hold
// 8-bit samples, so the hint bits that switch the engine to 16-bit input or output (bits 0
// and 1) never reach it; precision, folding and grey inversion (bits 2 to 4) do.
#pragma once

#include <cstdint>

#include "colour/colour.h"

namespace orlw {

inline constexpr uint32_t kEngineHintBits = hbc::kFlagHighPrec | hbc::kFlagFold | hbc::kFlagInvert;

inline uint32_t engine_flags_of_hint(uint32_t hint) { return hint & kEngineHintBits; }

}  // namespace orlw
