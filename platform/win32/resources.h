// What a module's resources look like in memory. A module (plug-in or resource library)
// exports one ResourceDirectory under the C name `orlw_resource_directory`; the resource
// compiler writes it from the text files under resources/<language>/.
#pragma once

#include <cstddef>
#include <cstdint>

namespace winres {

enum class Type : uint16_t { String = 6, Dialog = 5, Bitmap = 2, Icon = 3, Version = 16 };

struct DialogItem {
  int id;
  const wchar_t* window_class;  // "STATIC", "BUTTON", "COMBOBOX", "msctls_trackbar32", ...
  const wchar_t* text;
  int x, y, cx, cy;  // dialog units
  uint32_t style;
  uint32_t ex_style;
};

struct DialogTemplate {
  const wchar_t* caption;
  int x, y, cx, cy;  // dialog units
  uint32_t style;
  const wchar_t* font;
  int font_size;
  const DialogItem* items;
  int item_count;
  uint32_t ex_style;
};

// Bitmaps and icons alike; a bitmap's pixels are opaque, an icon's alpha comes from its mask.
struct Bitmap {
  int width, height;
  const uint32_t* pixels;  // 0xAARRGGBB, top row first
  int bits_per_pixel;      // of the file it came from (1, 4, 8, 24 or 32)
};

struct Version {
  const uint16_t* translations;  // pairs {language id, code page}
  int translation_count;
  const wchar_t* file_version;
};

struct Resource {
  Type type;
  int id;
  const void* data;  // const wchar_t* for strings, Bitmap for bitmaps and icons, ...
};

struct ResourceDirectory {
  uint32_t magic;  // kMagic
  int count;
  const Resource* resources;
};

inline constexpr uint32_t kMagic = 0x52455344;  // "RESD"
inline constexpr const char* kDirectorySymbol = "orlw_resource_directory";

// The resource of a loaded module, or null.
const Resource* find(void* module, Type type, int id);

}  // namespace winres
