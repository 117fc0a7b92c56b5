/*
 * Finds and loads a model's parameter database. get_printer_driver_directory builds the directory,
 * and open_parameter_database appends the model's file name, checks that the file exists, loads it
 * with two calls (size, then contents) and checks the header's format version. The status is
 * updated before each step, so an early return reports the step that stopped it. match_resolution
 * then queries a loaded image for the methods and qualities that print at the job resolution.
 */
#include "app/parameter_database.h"

#include <cstring>
#include <utility>
#include <vector>

#include "app/module_path.h"
#include "win32/windows.h"

namespace orlw {
namespace {

// Wide text in the narrow form file names take on this platform; false when it has none.
bool file_name_form(const std::wstring& wide, std::string& narrow) {
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  // A failed count is an error only for non-empty text; empty text gives an empty narrow string.
  if (n <= 0 && !wide.empty()) return false;
  narrow.assign(size_t(n), '\0');
  BOOL lossy = FALSE;
  if (n > 0 && WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), int(wide.size()), narrow.data(), n, nullptr, &lossy) != n)
    return false;
  return !lossy;
}

}  // namespace

bool get_printer_driver_directory(std::string& narrow, std::wstring& wide) {
  // Asked for its size first, so a directory of any length fits.
  DWORD needed = 0;
  GetPrinterDriverDirectoryW(nullptr, nullptr, 1, nullptr, 0, &needed);
  // The needed size is in bytes. It must hold at least one wide character and is capped at 1 MiB.
  if (needed < sizeof(wchar_t) || needed > (1u << 20)) return false;
  // The extra element keeps the buffer terminated even if the host fills every byte it was given.
  std::vector<wchar_t> buffer(needed / sizeof(wchar_t) + 1, L'\0');
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(buffer.data()),
                                  DWORD(buffer.size() * sizeof(wchar_t)), &needed))
    return false;
  std::wstring directory(buffer.data());

  OSVERSIONINFOW version = {};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExW(&version)) return false;
  if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
    directory += kPathSeparator;
    // The sub-folder is "2" only for major version 4 and "3" for any other NT version; on 6.1, for
    // example, "/3" is appended.
    directory += version.dwMajorVersion == 4 ? L'2' : L'3';
  }
  std::string directory_narrow;
  if (!file_name_form(directory, directory_narrow)) return false;
  // Both outputs are assigned only after every step has succeeded, so a failure leaves them
  // untouched.
  narrow = directory_narrow;
  wide = directory;
  return true;
}

ParameterDatabase open_parameter_database(long model_index, bool check_version) {
  ParameterDatabase db;
  int row = model_row(model_index);
  if (row < 0) return db;
  std::string narrow;
  std::wstring wide;
  if (!get_printer_driver_directory(narrow, wide)) {
    db.status = DatabaseStatus::NoDirectory;
    return db;
  }
  // The file-name row begins with the separator of the platform the table was written for.
  std::wstring file = QuixFileNameTable[row];
  if (!file.empty() && file[0] == L'\\') file[0] = kPathSeparator;
  wide += file;
  db.path = wide;
  // From here on, each early return reports the last status set before it.
  db.status = DatabaseStatus::Missing;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(wide.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return db;
  FindClose(search);

  db.status = DatabaseStatus::Unreadable;
  if (!file_name_form(wide, narrow)) return db;
  // The first call, with no buffer, asks only for the size. Zero means the loader refused the
  // file.
  uint32_t size = quix_load_file(narrow.c_str(), nullptr, 0);
  if (size == 0) return db;
  DatabaseImage image(static_cast<uint8_t*>(std::calloc(1, size)));
  if (!image || quix_load_file(narrow.c_str(), image.get(), size) == 0) return db;
  if (!quix3GetHeaderInfo(image.get(), &db.header)) return db;
  // The comparison covers 4 bytes, including the terminator, so only exactly "3.0" passes.
  if (check_version && std::memcmp(db.header.format_version, "3.0", 4) != 0) {
    db.status = DatabaseStatus::WrongVersion;
    return db;
  }
  db.status = DatabaseStatus::Ok;
  // Only an Ok result takes the image. On every other return the local image goes out of scope
  // with the function.
  db.image = std::move(image);
  db.size = size;
  return db;
}

int match_resolution(const void* image, uint16_t media_id, int resolution, QualityEntry draft[kQualityRows],
                     QualityEntry highest[kQualityRows]) {
  static const struct {
    uint16_t method;
    int row;
  } kMethods[] = {{1, 2}, {2, 1}, {4, 0}};
  static const uint16_t kDraftOrder[] = {4, 2, 1, 8};
  static const uint16_t kHighestOrder[] = {8, 1, 2, 4};

  uint16_t methods = quix3GetModeValue(image, media_id);
  for (const auto& m : kMethods) {
    if (!(methods & m.method)) continue;
    uint16_t qualities = quix3GetQualityMask(image, media_id, m.method);
    // Each table queries its qualities itself, in its own order.
    for (auto [table, order] : {std::pair{draft, kDraftOrder}, std::pair{highest, kHighestOrder}}) {
      for (int i = 0; i < 4; ++i) {
        uint16_t flag = order[i];
        if (!(qualities & flag)) continue;
        uint16_t params[6] = {};
        if (quix3GetQualityParams(image, media_id, m.method, flag, params) != 1) return 0;
        // A params[0] of 1 means 300 dpi and 2 means 600 dpi. Any other value gives 0, which never
        // matches.
        int dpi = params[0] == 1 ? 300 : params[0] == 2 ? 600 : 0;
        // A later match overwrites an earlier one. If qualities 2 and 8 both print at 600 dpi,
        // draft keeps 8 and highest keeps 2.
        if (dpi != 0 && dpi == resolution) {
          table[m.row].print_method = m.method;
          table[m.row].quality_flag = flag;
        }
      }
    }
  }
  return 1;
}

}  // namespace orlw
