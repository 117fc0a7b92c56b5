// The colour engine as the print job uses it: colour-table containers and tone correction, csc1
// objects (3-D colour tables), hbc2 image adjustment and the older greyscale preprocessing. Plain
// functions over caller-owned blocks; every object is built with a two-call create (without a
// block: the bytes it needs; with one: the object) and freed with its block. The engine never
// shows a message: failures are result codes. The row transform on planes is in
// colour/row_transform.h; every other header of colour/ is the engine's own.
#pragma once

#include <cstdint>

namespace hbc {

// Flag word of every create function.
enum : uint32_t {
  kFlagIn16 = 1u << 0,      // input samples are 16 bits wide (else 8)
  kFlagOut16 = 1u << 1,     // output samples are 16 bits wide (else 8)
  kFlagHighPrec = 1u << 2,  // 14-bit internal values
  kFlagFold = 1u << 3,      // fold every adjustment into three final tables (hbc2 preprocessing)
  kFlagInvert = 1u << 4,    // invert a single-channel output
  kFlagMask = 0x1Fu,
};

// Pixel layout codes: the order of the samples of one pixel in memory.
enum : uint8_t {
  kLayoutRGB = 0,
  kLayoutBGR = 1,
  kLayoutBGRx = 2,
  kLayoutxRGB = 3,
  kLayoutCount = 4,
};

}  // namespace hbc

// ---- Colour-table containers ----------------------------------------------------------------

// The record through which colour tables pass in and out of the engine's table functions.
struct ctab_buffer {
  uint32_t size;   // number of bytes
  uint8_t* bytes;  // the bytes; for an output, null on the first (size) call
};

// A container is a 32-byte header and a directory of named tables; every table block of the
// parameter database is one, and the driver takes one named table out of each.
// Finds the table `name` in `container` and returns it as its reader expects: a csc2 record
// unpacked into the printer's device layout, every other table exactly as stored.
// Two-call: with out->bytes null, stores the size the table needs in out->size; with
// out->bytes holding out->size bytes, fills them and stores the size again.
// Answers 1 on success, 0 on any failure (out->size is then unchanged).
int hbc2_extract_table(const ctab_buffer* container, ctab_buffer* out, const char* name);

// Tone correction of a device colour table: an "mpht" correction record and a brightness and
// contrast setting become an unpacked device colour table (layout 2) whose grey-axis nodes carry
// each plane's tone curve scaled by a factor interpolated for the setting pair.
// Two-call: with output->bytes null, stores the table size in output->size and answers 1. With
// a buffer, clears output->size bytes, which must be exactly the table size, and builds the
// table. Answers 0 for a null or empty record, a null output, brightness outside -100..100,
// contrast outside -40..40, a record that fails its check, or a build that fails (the buffer
// then holds a cleared or partial table).
int mpht_correct(const ctab_buffer* record, ctab_buffer* output, int8_t brightness, int8_t contrast);

// ---- csc1 objects ---------------------------------------------------------------------------
// 3-D colour tables with tetrahedral interpolation, built in a caller-owned block from a csc1
// record (the driver's csc1.tbl), and the special kinds "gray", "thrh" and "blck".

// Two-call create. Without a block: the object size for `record` under `flags`, or 0 when the
// record is rejected. With a block of at least that size: builds the object there and answers
// the same size, or 0 when the record is rejected or its axes do not strictly increase.
uint32_t hbc2_create_csc1(uint32_t size, const uint8_t* record, uint32_t flags, void* block);

// Nothing to release: the caller frees the block.
void hbc2_destroy_csc1(void* object);

// The normalised flag word the object was built with.
uint32_t hbc2_get_csc1_flags(const void* object);

// Sets the pixel layout of input and output (0 RGB, 1 BGR, 2 BGRx, 3 xRGB; larger codes
// are taken as xRGB).
void hbc2_set_csc1_format(void* object, uint32_t layout);

// Converts `count` pixels from `in` to `out`. A set bit of `mask` (most significant bit of
// each byte first), when given, writes its pixel as 0 in every channel. Answers 1.
int hbc2_xform_csc1(void* object, const void* in, const uint8_t* mask, uint32_t count, void* out);

// ---- hbc2 image adjustment ------------------------------------------------------------------
// Saturation, brightness, contrast, colour temperature, colour balance and user curves on RGB
// pixels, built once into a caller-owned block and then run over lines of pixels with integer
// work and table lookups only.

struct hbc2_preproc;

// Two-call create. Without a block: the bytes the object needs, or 0 when a setting is out of
// range. With a block (at least that many bytes, aligned for a pointer, e.g. from malloc): builds
// the object and answers the bytes it uses, or 0. `balance` (three values) and `curves` (four
// pointers to 4096-entry curves) may be null; a zero balance or four null curves count as none.
uint32_t hbc2_create_preproc(const int16_t* balance, const uint16_t* const* curves, int8_t saturation, int8_t contrast,
                             int8_t brightness, int8_t temperature, uint32_t flags, void* block);

// Chooses the pixel layout code of input and output (0 RGB, 1 BGR, 2 BGRx, any other xRGB).
void hbc2_set_preproc_format(hbc2_preproc* obj, uint8_t layout);

// Adjusts one line of `count` pixels; a set mask bit (MSB first) makes that pixel's output all
// zero. Always answers 1.
int hbc_xform_preproc3(hbc2_preproc* obj, const void* in, const uint8_t* mask, uint32_t count, void* out);

void hbc2_destroy_preproc(hbc2_preproc* obj);

// ---- Greyscale preprocessing ----------------------------------------------------------------
// RGB pixels to grey, up to five tone tables (brightness, contrast, highlight, shadow, user
// curve), then one grey sample or three toned samples per pixel.

struct hbc_gray_preproc;

// Two-call create. Without a block: the bytes the object needs, or 0 when a setting is out of
// range. With a block (at least that size, aligned for a pointer): clears it, builds the object
// for format type 0 and answers the size again, or 0. The user curve (4096 values) is off when
// `curve` or `*curve` is null.
uint32_t hbc_create_preproc(int8_t tone_b, int8_t tone_a, int8_t spare, int8_t contrast, int8_t brightness,
                            int8_t highlight, int8_t shadow, const uint16_t* const* curve, uint32_t flags, void* block);

// Format types: 0, 4..9 and above 13 RGB to RGB; 1 BGR; 2 BGRx; 3 xRGB (pad samples of the
// output are left as they are); 10 RGB, 11 BGR, 12 BGRx, 13 xRGB in, one grey sample out.
// Clears the cache and answers the object.
hbc_gray_preproc* hbc_set_preproc_format(hbc_gray_preproc* obj, uint32_t type);

// Converts one line of `count` pixels. Always answers 1.
int hbc_xform_preproc(hbc_gray_preproc* obj, const void* in, uint32_t count, void* out);

void hbc_destroy_preproc(hbc_gray_preproc* obj);
