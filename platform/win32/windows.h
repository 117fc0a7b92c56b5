// The Windows operations the driver calls, over the Linux equivalents: modules over dlopen,
// resources from the resource directory a module exports, files with '\\' accepted as a
// separator, code pages through iconv. Message boxes are recorded and answer at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cwchar>

using BOOL = int;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = unsigned int;
using LONG = int32_t;
using INT_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using WCHAR = wchar_t;
using LPCWSTR = const wchar_t*;
using LPWSTR = wchar_t*;
using LPCSTR = const char*;
using LPSTR = char*;

// A loaded module: the dlopen handle of a shared object.
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
struct HWND__;
using HWND = HWND__*;
using FARPROC = void (*)();

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

constexpr DWORD MAX_PATH = 260;

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONHAND = MB_ICONERROR;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

constexpr UINT CP_ACP = 0;
constexpr DWORD MB_PRECOMPOSED = 0x1;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x8;

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;
constexpr DWORD ERROR_DLL_INIT_FAILED = 1114;

// Entry point a module may export; the loader calls it after loading and before unloading.
constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
using DllEntryProc = BOOL (*)(HINSTANCE, DWORD, void*);

DWORD GetLastError();
void SetLastError(DWORD error);

// Modules. LoadLibraryW loads a shared object by path (a bare name is looked up in the
// folder of the process, never on a search path), calls its exported DllMain with
// DLL_PROCESS_ATTACH and unloads it again when that answers FALSE.
HMODULE LoadLibraryW(LPCWSTR path);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// The path of a module (null: the process's executable), cut to `size` characters with the
// terminator like Windows does; answers the characters copied without the terminator.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
// The handle of the loaded module that holds the given address (null when none).
HMODULE module_from_address(const void* address);

// Resources of a module (see win32/resources.h for what a module exports).
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size);

// Message boxes: recorded in the platform's log, answered with IDOK (or the scripted answer).
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// Code pages 1252 and 932; CP_ACP is the system's ANSI code page (a host setting, 1252 unless
// the host runs another). Bytes the code page cannot convert fail the call with
// ERROR_NO_UNICODE_TRANSLATION, as MB_ERR_INVALID_CHARS asks; the flags are not read.
int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR text, int length, LPWSTR out, int out_size);
int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR text, int length, LPSTR out, int out_size,
                        LPCSTR default_char, BOOL* used_default);
#include "win32/winbase.h"
#include "win32/winuser.h"
