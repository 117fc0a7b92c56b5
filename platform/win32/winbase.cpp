/*
 * Answers Windows calls for the OS version, module version resources, the printer-driver directory
 * and single-file lookup and opening, mostly from hoststub settings and the Linux file system.
 * GetFileVersionInfoSizeW and GetFileVersionInfoW both rebuild the translation list through
 * file_translations, so they agree on the size. VerQueryValueW reads only the block
 * GetFileVersionInfoW wrote: a 12-byte header of length, magic and count, followed by one 32-bit
 * little-endian entry per translation. FindFirstFileW and FindClose share the find_handles set, so
 * FindClose accepts only handles that FindFirstFileW gave out and not yet closed.
 */
#include "win32/winbase.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <set>
#include <string>
#include <vector>

#include "common/byte_reader.h"
#include "testing/failure_injection.h"
#include "win32/resources.h"
#include "win32/text.h"

namespace {

constexpr uint32_t kVersionMagic = 0x53524556;  // "VERS"
constexpr size_t kVersionHeader = 12;           // length, magic, count
constexpr uint32_t kMaxTranslations = 1024;

// The translations of a module file: what hoststub set for the path, else the version
// resource of the module the file holds. False when the file has no version resource.
bool file_translations(LPCWSTR path, std::vector<uint32_t>& translations) {
  // A null path fails before the list is touched, so the caller's vector keeps its old contents in
  // that case only.
  if (!path) return false;
  translations.clear();
  const unsigned* set_translations = nullptr;
  int count = 0;
  // A nonzero answer from hoststub decides the result. Positive means the list it set; negative
  // means the file counts as having no version resource, although the returned entries are still
  // copied.
  const int set = hoststub::internal::version_translations(path, &set_translations, &count);
  if (set != 0) {
    translations.assign(set_translations, set_translations + count);
    return set > 0;
  }
  // Read from the module itself: the resource directory it exports.
  void* module = dlopen(wintext::native_path(path).c_str(), RTLD_LAZY | RTLD_LOCAL);
  // A file that cannot be loaded as a shared object counts as having no version resource.
  if (!module) return false;
  const winres::Resource* r = winres::find(module, winres::Type::Version, 1);
  bool found = r && r->data;
  if (found) {
    const auto* version = static_cast<const winres::Version*>(r->data);
    // Language and code page sit in consecutive 16-bit slots and are packed with the language low.
    // For example, language 0x0409 with code page 1252 becomes 0x04E40409.
    for (int i = 0; i < version->translation_count; ++i)
      translations.push_back(uint32_t(version->translations[2 * i]) | uint32_t(version->translations[2 * i + 1]) << 16);
  }
  // The resource data lives inside the loaded module, so every entry is copied out before the
  // module is closed.
  dlclose(module);
  return found;
}

std::set<HANDLE>& find_handles() {
  static std::set<HANDLE> handles;
  return handles;
}

}  // namespace

BOOL GetVersionExW(OSVERSIONINFOW* info) {
  // Only the exact structure size is accepted, which rules out larger extended structures.
  if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD size = info->dwOSVersionInfoSize;
  // Clearing everything and then restoring the size field leaves the build number and CSD text at
  // zero, because only platform, major and minor are filled.
  std::memset(info, 0, sizeof *info);
  info->dwOSVersionInfoSize = size;
  hoststub::internal::os_version(&info->dwPlatformId, &info->dwMajorVersion, &info->dwMinorVersion);
  return TRUE;
}

DWORD GetFileVersionInfoSizeW(LPCWSTR path, DWORD* handle) {
  if (handle) *handle = 0;
  std::vector<uint32_t> translations;
  // The size is 12 header bytes plus 4 per entry; two translations need 20 bytes. Lists longer
  // than kMaxTranslations are refused here and in the two calls below alike.
  if (!file_translations(path, translations) || translations.size() > kMaxTranslations) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return 0;
  }
  return DWORD(kVersionHeader + 4 * translations.size());
}

BOOL GetFileVersionInfoW(LPCWSTR path, DWORD, DWORD size, void* data) {
  std::vector<uint32_t> translations;
  // The handle argument is ignored; the list is fetched again, so a setting changed between the
  // size call and this call changes what is written.
  if (!data || !file_translations(path, translations) || translations.size() > kMaxTranslations) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  size_t length = kVersionHeader + 4 * translations.size();
  if (size < length) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* p = static_cast<uint8_t*>(data);
  orlw::store_u32le(p, uint32_t(length));
  orlw::store_u32le(p + 4, kVersionMagic);
  orlw::store_u32le(p + 8, uint32_t(translations.size()));
  for (size_t i = 0; i < translations.size(); ++i) orlw::store_u32le(p + kVersionHeader + 4 * i, translations[i]);
  return TRUE;
}

BOOL VerQueryValueW(const void* block, LPCWSTR sub_block, void** buffer, UINT* length) {
  if (!block || !sub_block || !buffer || !length) return FALSE;
  if (std::wcscmp(sub_block, L"\\VarFileInfo\\Translation") != 0) return FALSE;
  // The block carries its own length, as a version block does.
  const auto* p = static_cast<const uint8_t*>(block);
  uint32_t total = orlw::load_u32le(p);
  if (total < kVersionHeader || orlw::load_u32le(p + 4) != kVersionMagic) return FALSE;
  uint32_t count = orlw::load_u32le(p + 8);
  // The count is widened to 64 bits before multiplying, so a huge count cannot wrap around. The
  // cap also keeps count * 4 well within UINT for the length answered below.
  if (count > kMaxTranslations || !orlw::range_fits(kVersionHeader, uint64_t(count) * 4, total)) return FALSE;
  *buffer = const_cast<uint8_t*>(p + kVersionHeader);
  *length = count * 4;
  return TRUE;
}

BOOL GetPrinterDriverDirectoryW(LPWSTR, LPWSTR, DWORD level, BYTE* buffer, DWORD size, DWORD* needed) {
  if (level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  const wchar_t* set = hoststub::internal::printer_driver_directory();
  if (!set) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  const std::wstring directory = set;
  // The terminator is counted. On Linux, where wchar_t is 4 bytes, a 10-character directory needs
  // 44 bytes.
  size_t bytes = (directory.size() + 1) * sizeof(wchar_t);
  // The needed size is reported even when the buffer is missing or too small, so callers can ask
  // once with no buffer and then allocate.
  if (needed) *needed = DWORD(bytes);
  if (!buffer || size < bytes) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, directory.c_str(), bytes);
  return TRUE;
}

HANDLE FindFirstFileW(LPCWSTR path, WIN32_FIND_DATAW* data) {
  struct stat st;
  std::string native = wintext::native_path(path);
  // Anything stat can see counts, whether a file or a folder; a wildcard is looked up as a literal
  // name.
  if (!path || !data || native.empty() || ::stat(native.c_str(), &st) != 0) {
    // The wide path as given is passed on, before any conversion.
    if (path) hoststub::internal::record_missing_file(path);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::memset(data, 0, sizeof *data);
  // Every entry that is not a folder reports FILE_ATTRIBUTE_NORMAL, including links to files,
  // since stat follows links.
  data->dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
  // The 64-bit size is split into high and low halves; a 5 GiB file gives high 1 and low 1 GiB.
  data->nFileSizeHigh = DWORD(uint64_t(st.st_size) >> 32);
  data->nFileSizeLow = DWORD(uint64_t(st.st_size));
  std::wstring wide = path;
  size_t slash = wide.find_last_of(L"\\/");
  std::wstring name = slash == std::wstring::npos ? wide : wide.substr(slash + 1);
  // At most MAX_PATH - 1 characters are copied; the memset above leaves the final slot as the
  // terminator.
  size_t n = std::min(name.size(), size_t(MAX_PATH - 1));
  std::wmemcpy(data->cFileName, name.data(), n);
  // The handle is a fresh one-byte allocation that carries no data; it only serves as a unique key
  // in the set.
  HANDLE handle = new char;
  find_handles().insert(handle);
  return handle;
}

BOOL FindClose(HANDLE find) {
  auto it = find_handles().find(find);
  // Unknown or already closed handles return FALSE without touching memory.
  if (it == find_handles().end()) return FALSE;
  find_handles().erase(it);
  delete static_cast<char*>(find);
  return TRUE;
}

errno_t _wfopen_s(FILE** file, const wchar_t* path, const wchar_t* mode) {
  if (!file) return EINVAL;
  *file = nullptr;
  if (!path || !mode) return EINVAL;
  std::string narrow_mode;
  for (const wchar_t* m = mode; *m; ++m) {
    // The mode is narrowed one character at a time; any character above ASCII makes the call fail
    // with EINVAL instead of being truncated.
    if (*m > 0x7F) return EINVAL;
    narrow_mode += char(*m);
  }
  *file = std::fopen(wintext::native_path(path).c_str(), narrow_mode.c_str());
  // errno comes from fopen itself, for example ENOENT for a missing file opened with "r".
  return *file ? 0 : errno;
}
