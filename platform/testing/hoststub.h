// Controls of the platform stand-ins for tests and the host program: failure injection,
// the logs of what the driver asked of the platform, and the host's own settings.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "heidi/ht_types.h"
#include "win32/windows.h"

class HT_Plotter_IO;

namespace hoststub {

// Puts every control below back to its start state.
void reset();

// Host allocator: the n-th allocation from now answers null (1 = the next one); with
// `and_after` every later one too. Allocations count from the last reset.
void fail_allocation(int nth, bool and_after = false);
long allocation_count();

// Message boxes the driver showed, in order.
struct MessageBoxRecord {
  HWND owner;
  std::wstring text;
  std::wstring caption;
  UINT type;
};
const std::vector<MessageBoxRecord>& message_boxes();
void clear_message_boxes();
// Called for every message box as it is shown (the host program prints them). Answers the sink
// it replaces, so that a caller can keep boxes from the screen for a while and put it back.
std::function<void(const MessageBoxRecord&)> set_message_box_sink(std::function<void(const MessageBoxRecord&)> sink);
// The answer of the next message boxes (IDOK by default).
void set_message_box_answer(int answer);

// Libraries: every path LoadLibraryW was asked for, loaded or not.
const std::vector<std::wstring>& library_requests();
// Libraries: the file of every module FreeLibrary released, in order.
const std::vector<std::wstring>& library_frees();
// Libraries: why the last LoadLibraryW that could not open its file failed - the loader's
// text without the file's path ("cannot open shared object file: No such file or
// directory", "invalid ELF header", a library the module needs); empty when none failed.
const std::string& library_load_error();
// The path GetModuleFileNameW answers for a module (as a test places a module elsewhere).
void set_module_path(HMODULE module, const std::wstring& path);

// Plotter output: where new plotter outputs write and which failures they show.
struct PlotterIoSetup {
  std::string file_path;     // empty: bytes are only kept in memory
  int file_fd = -1;          // a file the host opened: written through a duplicate of it, in
                             // place of file_path
  bool in_place = false;     // file_path names a node (a device, a FIFO) written as it is:
                             // opened, never created, truncated or replaced
  bool keep_bytes = true;    // keep a copy of what was written, for tests
  long short_write_at = -1;  // byte offset at which a write comes up short (-1: never)
  bool open_fails = false;   // open_output answers false
};
void set_plotter_io_setup(const PlotterIoSetup& setup);
const PlotterIoSetup& plotter_io_setup();
// The plotter output created last (null when none was created since the last reset).
HT_Plotter_IO* last_plotter_io();

// Creators of the class factories answer null for these names ("HD_Create_Plotter_IO", ...).
void fail_creator(const std::string& name);
bool creator_fails(const std::string& name);

// ---- Drawing: the imaging library, the palette and the host's standard drawing routines ----

// Images: the n-th image allocation from now answers null (1 = the next one, 0 = none);
// new images report themselves invalid; createContext answers null.
void fail_image_allocation(int nth);
void set_images_invalid(bool invalid);
void fail_image_context(bool fail);
// Pixel writes an image context refused (outside the image, or the wrong pixel size).
long refused_pixel_writes();
// HT_Palette::install answers false.
void fail_palette_install(bool fail);

// The host's standard drawing routines and its polygon fill record their calls: the first
// 65536 are kept, all are counted.
struct StandardDrawCall {
  std::string routine;               // "HD_Fill_2DI_Polygon", "HD_Standard_Draw_DCI_Image", ...
  std::vector<HT_DCI_Point> points;  // the points or corners handed over
  int mode = 0;                      // HD_Fill_2DI_Polygon's int; the image kind; the row length
  int weight = 0;
  bool flag_a = false, flag_b = false;
  int format = 0;  // bitonal format of a bitonal image
};
const std::vector<StandardDrawCall>& standard_draw_calls();
long standard_draw_call_count();
void clear_standard_draw_calls();

}  // namespace hoststub

// ---- Plot configuration, printer-driver directory, OS version, code page, version resources -
namespace hoststub {

// A copying setter of the plot configuration of that name ("set_raster_capabilities",
// "set_shoebox", ...) throws the host's HT_Error; its call trail already holds `trail_names`
// names (so a test can fill the trail to any length).
void fail_setter(const std::string& name, int trail_names = 0);
// True when the setter must fail, with the trail length to give its exception.
bool setter_fails(const std::string& name, int* trail_names);

// The host's printer-driver directory (GetPrinterDriverDirectoryW). Unset (the default), the
// call fails.
void set_printer_driver_directory(const std::wstring& directory);
void unset_printer_driver_directory();
bool printer_driver_directory(std::wstring& directory);
// The last file inside the printer-driver directory that FindFirstFileW was asked for and did
// not find (the driver looks for its parameter databases so); false when there was none.
bool missing_driver_file(std::wstring& path);

// The operating-system version GetVersionExW reports (default: Windows NT 10.0).
void set_os_version(DWORD platform_id, DWORD major, DWORD minor);
void os_version(DWORD& platform_id, DWORD& major, DWORD& minor);

// The system's ANSI code page: what CP_ACP means to the code-page conversions (default 1252;
// a host running a Japanese system sets 932).
void set_ansi_code_page(UINT code_page);
UINT ansi_code_page();

// The version resource GetFileVersionInfoW reads for a file, in place of what the file holds:
// its translations (language id in the low 16 bits, code page in the high 16), or none at all.
void set_version_translations(const std::wstring& path, const std::vector<uint32_t>& translations);
void set_no_version_resource(const std::wstring& path);
// 1: a resource set for the path (translations filled), 0: none set, -1: set to "no resource".
int version_resource_override(const std::wstring& path, std::vector<uint32_t>& translations);

// The temporary folder (GetTempPathW): the folder it is made in, in place of $TMPDIR (empty:
// $TMPDIR, or /tmp), and the user id it is made for and checked against, in place of the
// process's (-1: the process's).
void set_temp_root(const std::string& folder);
const std::string& temp_root();
void set_temp_user(long user_id);
long temp_user();
// Why the temporary folder could not take a job, for the host to tell the user: the private
// folder GetTempPathW refused the last time it was asked, and why; or, when it answered the
// folder, a jobs.lock in it that is not a regular file (job folders are made under its lock).
// False when GetTempPathW was not asked since the last reset, or nothing is wrong.
bool temp_folder_problem(std::string& folder, std::string& problem);

}  // namespace hoststub

// ---- Print job: the computer name, the clock and the job folder -------------------------------------------
namespace hoststub {

// The name GetComputerNameW answers (before it cuts it to its length limit); unset, the
// machine's host name.
void set_computer_name(const std::wstring& name);
void unset_computer_name();
bool computer_name_override(std::wstring& name);

// The time GetSystemTimeAsFileTime answers, in seconds since 1970 (UTC); unset, the clock's.
void set_system_time(long long seconds);
void unset_system_time();
bool system_time_override(long long& seconds);

// Called when the driver has made a job folder and holds it not yet (to signal the process
// there); null: nothing.
void on_job_folder_made(std::function<void()> call);

}  // namespace hoststub
