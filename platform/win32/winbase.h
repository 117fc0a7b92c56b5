// Windows operations of the configuration side: the OS version, version resources of module
// files, the printer-driver directory (a setting of the host program), finding files and
// opening them by wide path. Included from windows.h.
#pragma once

#include <cstdint>
#include <cstdio>

#include "win32/windows.h"

using HANDLE = void*;
using errno_t = int;
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(intptr_t(-1));

// The code page of file names on this platform.
constexpr UINT CP_UTF8 = 65001;

constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INVALID_LEVEL = 124;
constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;

// ---- Operating-system version (hoststub::set_os_version; default Windows NT 10.0) ----------
constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
};
// Fails (ERROR_INVALID_PARAMETER) unless the size field is sizeof(OSVERSIONINFOW).
BOOL GetVersionExW(OSVERSIONINFOW* info);

// ---- Version resources of a module file -------------------------------------------------
// The resource is the module's compiled version (resources/<lang>/version.rc), read from the
// module file, or what hoststub set for that path. The block is the stand-in's own; the only
// value it answers is "\VarFileInfo\Translation": 32-bit entries, language id in the low 16
// bits, code page in the high 16 (an empty list is answered with length 0).
DWORD GetFileVersionInfoSizeW(LPCWSTR path, DWORD* handle);
BOOL GetFileVersionInfoW(LPCWSTR path, DWORD handle, DWORD size, void* data);
BOOL VerQueryValueW(const void* block, LPCWSTR sub_block, void** buffer, UINT* length);

// ---- Printer-driver directory (hoststub::set_printer_driver_directory) ----------------------
// Level 1 only. `size` and `*needed` count bytes, the terminator included; a buffer too small
// answers FALSE with ERROR_INSUFFICIENT_BUFFER and the bytes needed. Without a directory set
// the call fails with ERROR_PATH_NOT_FOUND.
BOOL GetPrinterDriverDirectoryW(LPWSTR server, LPWSTR environment, DWORD level, BYTE* buffer, DWORD size,
                                DWORD* needed);

// ---- Temporary folder ----------------------------------------------------------------------
// The user's private temporary folder: "orlw-<user id>" under $TMPDIR (or /tmp, or the root
// hoststub::set_temp_root gives), created with mode 0700 when missing. It must be a folder,
// not a link, owned by the user and closed to group and others; otherwise the call fails
// (ERROR_ACCESS_DENIED). Answers the characters copied without the terminator, the path
// ending in its separator; when `size` (characters) is too small for it and its terminator,
// the size it needs.
DWORD GetTempPathW(DWORD size, LPWSTR buffer);

// ---- Files (paths with '\\' or '/'; no wildcards) ----------------------------------------
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  WCHAR cFileName[MAX_PATH];  // the name, cut to fit
};
// Finds the one file or folder the path names; INVALID_HANDLE_VALUE (ERROR_FILE_NOT_FOUND)
// when there is none.
HANDLE FindFirstFileW(LPCWSTR path, WIN32_FIND_DATAW* data);
BOOL FindClose(HANDLE find);

// Opens a file by wide path and mode ("r", "wb", ...); 0 or the errno of the failure.
errno_t _wfopen_s(FILE** file, const wchar_t* path, const wchar_t* mode);

// ---- Computer name (hoststub::set_computer_name; default: this machine's host name) -------
constexpr DWORD MAX_COMPUTERNAME_LENGTH = 15;
constexpr DWORD ERROR_BUFFER_OVERFLOW = 111;
// The name, cut to MAX_COMPUTERNAME_LENGTH characters as a network name is. `*size` holds the
// buffer's room in characters (the terminator included); on success the characters written
// without the terminator. A buffer too small answers FALSE with ERROR_BUFFER_OVERFLOW and the
// room needed.
BOOL GetComputerNameW(LPWSTR buffer, DWORD* size);

// ---- System time (hoststub::set_system_time; default: the clock of this machine) ----------
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
// The current time in UTC: 100-nanosecond intervals since 1 January 1601.
void GetSystemTimeAsFileTime(FILETIME* time);
