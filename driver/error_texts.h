// Error codes of the driver's host exceptions (ids of texts in the resource library) and the
// workfile texts of the sources that throw them.
#pragma once

#include <string>

namespace orlw {

enum ErrorCode : int {
  kErrMemory = 100,
  kErrNullPointer = 101,
  kErrDeviceInit = 102,
  kErrDriverInit = 103,
  kErrWriterLoad = 104,
  kErrImageCreation = 107,
  kErrImageInvalid = 108,
  kErrWriteContext = 109,
  kErrStoreFile = 110,
  kErrPaletteInstall = 115,
  kErrColorSystem = 116,
};

inline constexpr const wchar_t* kWorkfileRaster = L"$Workfile: raster $ $Revision: 37 $";
inline constexpr const wchar_t* kWorkfileRasterDraw = L"$Workfile: rasterdraw $ $Revision: 33 $";
inline constexpr const wchar_t* kWorkfileRasterPlDef = L"$Workfile: rasterpldef $ $Revision: 24 $";
inline constexpr const wchar_t* kWorkfileRasterPlCaps = L"$Workfile: rasterplcaps $ $Revision: 5 $";
inline constexpr const wchar_t* kWorkfileRasterPlCfg = L"$Workfile: rasterplcfg $ $Revision: 5 $";

// The text of a code from the resource library, loaded into 4096 characters; empty when it
// cannot be loaded.
std::wstring load_error_text(int id);

}  // namespace orlw
