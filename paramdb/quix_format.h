// Byte layout of the parameter database file and of the image the loader builds from it.
// Shared by the loader, the queries and the block extractors of paramdb/.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quix {

inline constexpr uint32_t kHeaderSize = 32;
inline constexpr uint32_t kTableSize = 224;  // 28 slots {u16 count; u16; u32 size}
inline constexpr uint32_t kSlotSize = 8;
inline constexpr unsigned kSections = 28;
inline constexpr uint32_t kDbTable = kHeaderSize;                  // file and image position
inline constexpr uint32_t kDbSections = kHeaderSize + kTableSize;  // section 1 of the file
inline constexpr uint32_t kBlockHead = 6;                          // {u16 media id; u32 b}
inline constexpr uint32_t kLanguageListSize = 44;                  // 4 bytes + 20 codes
inline constexpr unsigned kLanguages = 20;

// Kept sections in the order the image stores them.
inline constexpr unsigned kKeptOrder[] = {1, 2, 17, 18, 13, 15, 16, 19};
// Kept sections that may never be empty (section 2 is checked on its own).
inline constexpr unsigned kKeptNonEmpty[] = {1, 17, 18, 13, 15, 16, 19};

// Media entry record.
inline constexpr uint32_t kHeadSize = 46;
inline constexpr uint32_t kNameSize = 64;
inline constexpr uint32_t kNamesArea = 46;
inline constexpr uint32_t kModesStart = 1346;
inline constexpr uint32_t kModeSize = 2138;
inline constexpr uint32_t kMethodBlocks = 68;  // in a mode record
inline constexpr uint32_t kMethodSize = 690;
inline constexpr uint32_t kQualityBlocks = 2;  // in a method block
inline constexpr uint32_t kQualitySize = 60;
inline constexpr uint32_t kTableBlocks = 302;  // in a method block
inline constexpr uint32_t kTableBlockSize = 96;

// Head fields (id = offset).
enum HeadField : uint16_t {
  kHeadId = 0,
  kHeadVisibility = 2,
  kHeadKind = 3,
  kHeadCode = 4,
  kHeadFlags = 6,
  kHeadFilterMask = 10,
  kHeadValue14 = 14,
  kHeadClass = 16,
  kHeadValue18 = 18,
  kHeadValue20 = 20,
  kHeadValue22 = 22,
  kHeadBlock11 = 24,
  kHeadKey = 26,
  kHeadValue30 = 30,
  kHeadModeCount = 32,
  kHeadPriorityMask = 34,
  kHeadModeMask2 = 38,
  kHeadSelectedMode = 42,
  kHeadName = 46,
};

// Visibility bits each filter owns.
enum : uint8_t { kHiddenByKey = 1, kHiddenByFlag = 2, kHiddenByPriority = 4 };

inline constexpr uint32_t kMediaOwnBlock = 0x8;

// Method index of a print method (1, 2, 4), or -1.
inline int method_index(unsigned method) { return method == 1 ? 0 : method == 2 ? 1 : method == 4 ? 2 : -1; }
// Quality index of a quality flag (1, 2, 4, 8), or -1.
inline int quality_index(unsigned flag) { return flag == 1 ? 0 : flag == 2 ? 1 : flag == 4 ? 2 : flag == 8 ? 3 : -1; }

// Longest path the image carries; longer paths cannot be opened anyway.
inline constexpr size_t kMaxPath = 4095;

}  // namespace quix
