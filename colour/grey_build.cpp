// Creation and format setting of the greyscale preprocessing object.
#include <cstring>
#include <new>

#include "colour/grey_curves.h"
#include "colour/grey_kernels.h"
#include "colour/grey_preproc.h"
#include "colour/hbc_common.h"

namespace {

// True when v lies in −limit..limit, both ends included.
bool within(int v, int limit) { return v >= -limit && v <= limit; }

}  // namespace

uint32_t hbc_create_preproc(int8_t tone_b, int8_t tone_a, int8_t spare, int8_t contrast, int8_t brightness,
                            int8_t highlight, int8_t shadow, const uint16_t* const* curve, uint32_t flags,
                            void* block) {
  // Out-of-range settings are rejected before the size is answered, so a size query also validates
  // them.
  if (!within(tone_b, 100) || !within(tone_a, 40) || !within(contrast, 30) || !within(brightness, 30) ||
      !within(highlight, 30) || !within(shadow, 30))
    return 0;
  flags &= ~uint32_t(hbc::kFlagFold);
  // Each table holds one 16-bit entry per level: 16384 levels with kFlagHighPrec, 1024 otherwise.
  const uint32_t levels = (flags & hbc::kFlagHighPrec) ? 16384 : 1024;
  const uint16_t* user = curve ? *curve : nullptr;
  const bool toning = tone_b != 0 || tone_a != 0;

  // Tables in object order: brightness, contrast, highlight, shadow, user curve, tone R, G, B.
  const bool present[8] = {brightness != 0, contrast != 0, highlight != 0, shadow != 0,
                           user != nullptr, toning,        toning,         toning};
  uint32_t tables = 0;
  for (bool p : present) tables += p;
  const size_t table_bytes = 2 * size_t(levels);
  // Only present tables take space. For example, contrast alone at 1024 levels adds 2048 bytes
  // plus one kGroupSlack, and toning adds three tables.
  const size_t size = sizeof(hbc_gray_preproc) + hbc::kGroupSlack + tables * (table_bytes + hbc::kGroupSlack);
  if (!block) return uint32_t(size);

  // Place every table before anything is written.
  uint8_t* const bytes = static_cast<uint8_t*>(block);
  const uintptr_t base = reinterpret_cast<uintptr_t>(block);
  size_t offset[8] = {};
  uintptr_t cursor = hbc::align8(base + sizeof(hbc_gray_preproc));
  for (int k = 0; k < 8; ++k) {
    if (!present[k]) continue;
    offset[k] = cursor - base;
    cursor = hbc::align8(cursor + table_bytes);
  }
  // The 8-byte alignment of each table could push the end past the computed size. In that case
  // nothing is written and 0 is returned.
  if (cursor - base > size) return 0;

  std::memset(block, 0, size);
  // The header is built in place at the start of the caller's block, and the tables follow it in
  // the same block.
  auto* o = new (block) hbc_gray_preproc{};
  o->flags = flags;
  o->tone_b = tone_b;
  o->tone_a = tone_a;
  o->spare = spare;
  o->contrast = contrast;
  o->brightness = brightness;
  o->highlight = highlight;
  o->shadow = shadow;
  o->channels = 3;
  o->type = 0;
  o->cache_valid = 0;
  for (int k = 0; k < 8; ++k) {
    if (!present[k]) continue;
    o->tables[k] = {reinterpret_cast<uint16_t*>(bytes + offset[k]), uint16_t(levels), uint16_t(levels)};
  }
  if (present[0]) grey::power_curve(brightness, levels, o->tables[0].data);
  if (present[1]) grey::scurve(contrast, levels, o->tables[1].data);
  if (present[2]) grey::highlight_curve(highlight, levels, o->tables[2].data);
  if (present[3]) grey::shadow_curve(shadow, levels, o->tables[3].data);
  if (present[4]) grey::user_curve_table(user, levels, o->tables[4].data);
  // The three tone tables come from one call because they share a single tone colour.
  if (toning) {
    uint16_t* const tone[3] = {o->tables[5].data, o->tables[6].data, o->tables[7].data};
    grey::tone_tables(tone_b, tone_a, levels, tone);
  }
  // A new object starts as type 0; hbc_set_preproc_format selects the line for other types.
  o->line = grey::select_line(0, flags);
  return uint32_t(size);
}

// Changing the type clears cache_valid and selects the line again for the same flags.
hbc_gray_preproc* hbc_set_preproc_format(hbc_gray_preproc* obj, uint32_t type) {
  obj->type = type;
  obj->channels = grey::format_of_type(type).channels;
  obj->cache_valid = 0;
  obj->line = grey::select_line(type, obj->flags);
  return obj;
}

// Answers 1 whatever the line function does.
int hbc_xform_preproc(hbc_gray_preproc* obj, const void* in, uint32_t count, void* out) {
  obj->line(obj, static_cast<const uint8_t*>(in), count, static_cast<uint8_t*>(out));
  return 1;
}

void hbc_destroy_preproc(hbc_gray_preproc*) {}
