// Parameter database of a printer model: the loader that turns a .QXF file into a database
// image, the queries over the image and the extractors of the parameter blocks that stay in
// the file. Plain functions without state: everything lives in the caller's image block.
// Every failure answers 0 (the media name query also answers -1 for an unknown language).
#pragma once

#include <cstdint>

// Header texts of the database, each zero-terminated (34 bytes).
struct QuixHeaderInfo {
  char magic[10];
  char format_version[4];
  char version_text1[4];
  char version_text2[9];
  char version_text3[3];
  char version_text4[4];
};
static_assert(sizeof(QuixHeaderInfo) == 34);

// Selects the method block and the quality of a mode record. The print job passes a longer
// block key whose first two members are these.
struct QualitySelector {
  uint16_t method;  // print method 1, 2 or 4
  uint16_t flag;    // quality flag 1, 2, 4 or 8
};

// Media flags (head field 6).
enum : uint32_t {
  kQuixMediaOwnBlock = 0x8,  // the media has its own media block
  kQuixMediaHidden = 0x10,   // hidden by the callers' filter, refused by the print job
};

// Extracted parameter blocks larger than this are refused, so a size word cannot make the
// caller allocate gigabytes.
inline constexpr uint32_t kQuixMaxBlockSize = 64u << 20;

// ---- Loader --------------------------------------------------------------------------------

// Two-call load. With a null image: the size of the image, or 0. With an image of `capacity`
// bytes (zero-filled or not): builds the image and answers its size; 0 when the file is bad
// or its image (the file having changed since the size call) no longer fits the capacity.
uint32_t quix_load_file(const char* path, void* image, uint32_t capacity);

// 1 after filling `info` from the image's header; 0 for a null image or info.
uint16_t quix3GetHeaderInfo(const void* image, QuixHeaderInfo* info);

// ---- Media list and head values ------------------------------------------------------------

uint16_t quix3CountMedia(const void* image);
uint16_t quix3GetMediaIdByIndex(const void* image, uint16_t n, uint16_t* id);
uint16_t quix3GetMediaPair(const void* image, uint16_t id, uint16_t out[2]);
uint16_t quix3GetMediaFlags(const void* image, uint16_t id, uint32_t* flags);
uint16_t quix3GetMediaValue(const void* image, uint16_t id, uint16_t selector);
// The media's name in the language `code` (two characters) copied to out[64], which gets no
// terminator when the name fills it. Answers the name's length, 0 for an empty name or a
// failure, -1 when the code is not in the database's language list.
int quix3GetMediaName(const void* image, uint16_t id, const char* code, char out[64]);
uint16_t quix3GetMediaModes(const void* image, uint16_t id, uint16_t selector, uint32_t* mask);
uint16_t quix3FilterMediaByMask(void* image, uint32_t mask, uint16_t mode);
uint16_t quix3SelectPriorityMode(void* image, uint16_t id, uint32_t mode);

// ---- Mode values ---------------------------------------------------------------------------

uint16_t quix3GetPriorityModeDefaults(const void* image, uint16_t id, uint32_t key, uint16_t out[3]);
uint16_t quix3GetModeParam(const void* image, uint16_t id, uint32_t* param);
uint16_t quix3GetModeValue(const void* image, uint16_t id);

// ---- Quality values ------------------------------------------------------------------------

uint16_t quix3GetQualityMask(const void* image, uint16_t id, uint16_t method);
uint16_t quix3GetQualityValue(const void* image, uint16_t id, uint16_t method, uint16_t flag);
uint16_t quix3GetQualityParams(const void* image, uint16_t id, uint16_t method, uint16_t flag, uint16_t out[6]);
uint16_t quix3PreprocHint(const void* image, uint16_t id, const QualitySelector* sel, uint32_t* hint);
uint16_t quix3Csc1Hint(const void* image, uint16_t id, const QualitySelector* sel, uint32_t* hint);

// ---- Queries no part of the driver calls ---------------------------------------------------

uint16_t quix3FilterMediaByKey(void* image, uint32_t key, uint16_t mode);
uint16_t quix3FilterMediaByPriority(void* image, uint32_t bits);
uint16_t quix3GetMediaValue18(const void* image, uint16_t id, uint16_t selector);
uint16_t quix3GetMediaValue22(const void* image, uint16_t id);
uint16_t quix3GetMediaValue30(const void* image, uint16_t id, uint16_t* value);
uint16_t quix3GetQualityValue20(const void* image, uint16_t id, uint16_t method, uint16_t flag, uint16_t* value);
uint16_t quix3GetQualityValue22(const void* image, uint16_t id, uint16_t method, uint16_t flag);
uint16_t quix3QualityHint38(const void* image, uint16_t id, const QualitySelector* sel, uint32_t* hint);
uint16_t quix3QualityHint42(const void* image, uint16_t id, const QualitySelector* sel, uint32_t* hint);
uint16_t quix3QualityHint46(const void* image, uint16_t id, const QualitySelector* sel, uint32_t* hint);
uint16_t quix3QualityHint50(const void* image, uint16_t id, const QualitySelector* sel, uint32_t* hint);
uint16_t quix3QualityHint54(const void* image, uint16_t id, const QualitySelector* sel, uint32_t* hint);
uint16_t quix3GetTableValue(const void* image, uint16_t id, uint16_t selector, const QualitySelector* sel);
// The record numbered by table value 8 (15) or 10 (16): answers its first u32, stores its
// second in *value and its 13 characters in text[13].
uint32_t quix3GetRecord15(const void* image, uint16_t id, const QualitySelector* sel, uint32_t* value, char text[13]);
uint32_t quix3GetRecord16(const void* image, uint16_t id, const QualitySelector* sel, uint32_t* value, char text[13]);
uint16_t quix3GetSection13Value(const void* image, uint32_t* value);
// The values of the database-wide section 17, then those of the media blocks' sections 17 not
// yet listed, at most 20; out (when given) holds 20.
inline constexpr unsigned kQuixMaxValues17 = 20;
uint16_t quix3ListValues17(const void* image, uint32_t* out);
uint16_t quix3CombineMasks18(const void* image, uint32_t* mask);

// ---- Parameter blocks ----------------------------------------------------------------------
// Two-call: a null buffer answers the block's size; a buffer of `capacity` bytes is filled and
// the same size answered. 0 for no block, a bad block or a capacity below the size.

uint32_t quix3GetCsc1Block(const void* image, uint16_t id, const QualitySelector* sel, void* buf, uint32_t capacity);
uint32_t quix3GetCsc2Block(const void* image, uint16_t id, const QualitySelector* sel, void* buf, uint32_t capacity);
uint32_t quix3GetOutGammaBlock(const void* image, uint16_t id, const QualitySelector* sel, void* buf,
                               uint32_t capacity);
uint32_t quix3GetIndexBlock(const void* image, uint16_t id, const QualitySelector* sel, void* buf, uint32_t capacity);
uint32_t quix3GetResoParamBlock(const void* image, uint16_t id, const QualitySelector* sel, void* buf,
                                uint32_t capacity);
uint32_t quix3GetEdBlock(const void* image, uint16_t id, const QualitySelector* sel, void* buf, uint32_t capacity);
uint32_t quix3GetInGammaBlock(const void* image, void* buf, uint32_t capacity);
uint32_t quix3GetBlock7(const void* image, uint16_t id, const uint16_t* method, void* buf, uint32_t capacity);
uint32_t quix3GetBlock10(const void* image, uint16_t id, const QualitySelector* sel, void* buf, uint32_t capacity);
uint32_t quix3GetBlock11(const void* image, uint16_t id, void* buf, uint32_t capacity);
uint32_t quix3GetBlock12(const void* image, uint16_t id, const QualitySelector* sel, void* buf, uint32_t capacity);
