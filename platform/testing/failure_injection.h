// The points where the stand-ins ask the controls of testing/ what to do: whether to fail, what
// to record, which host setting holds. This is all a stand-in sees of testing/; it includes
// nothing, so the controls (hoststub.h) may use the stand-ins' types without a cycle.
// Implemented in testing/; tests and the host use hoststub.h instead.
#pragma once

struct HT_DCI_Point;
struct HWND__;
class HT_Plotter_IO;

namespace hoststub::internal {

// ---- Failures -------------------------------------------------------------------------------

// The host allocator's allocation now answers null (counts the allocation).
bool allocation_should_fail();
// The class factories' creator of that name answers null.
bool creator_fails(const char* creator);
// The plot configuration's setter of that name throws, its trail already holding
// *trail_names names.
bool setter_fails(const char* setter, int* trail_names);
// Images: this allocation answers null (counts it); new images report themselves invalid;
// createContext answers null.
bool image_allocation_should_fail();
bool images_report_invalid();
bool image_context_should_fail();
// HT_Palette::install answers false.
bool palette_install_should_fail();

// ---- Records --------------------------------------------------------------------------------

void record_library_request(const wchar_t* path);  // null counts as ""
void record_library_free(const wchar_t* path);
// A message box shown (null texts count as ""); answers what the box answers.
int record_message_box(HWND__* owner, const wchar_t* text, const wchar_t* caption, unsigned type);
// A call of a standard drawing routine with the points handed over (none when null or count
// is not positive).
void record_standard_draw(const char* routine, const HT_DCI_Point* points, int count, int mode, int weight = 0,
                          bool flag_a = false, bool flag_b = false, int format = 0);
void count_refused_pixel_write();
// The plotter output created last, and one going away.
void set_last_plotter_io(HT_Plotter_IO* io);
void forget_plotter_io(HT_Plotter_IO* io);
// Where a new plotter output writes and which failures it shows (hoststub::PlotterIoSetup):
// the file's path (valid until the setup changes; "" for none), a descriptor the host opened
// (-1: none), whether the path is a node written in place, whether the bytes are kept, the
// offset at which a write comes up short (-1: never) and whether opening fails.
void plotter_io_setup(const char** file_path, int* file_fd, bool* in_place, bool* keep_bytes, long* short_write_at,
                      bool* open_fails);
// FindFirstFileW found no file at `path` (the controls keep those inside the printer-driver
// directory, for the host to name the database the driver looked for).
void record_missing_file(const wchar_t* path);
// A function the controls' reset runs, for what a stand-in keeps for the host to read back.
void add_reset_hook(void (*hook)());
// The driver made a job folder and holds it not yet: the one point outside the stand-ins, so
// a test can signal the process in that window (hoststub::on_job_folder_made).
void job_folder_made();

// ---- Host settings --------------------------------------------------------------------------
// Texts answered as pointers stay valid until the next call of the same function.

// The path set for a module, or null when none was set.
const wchar_t* module_path_override(const void* module);
// The printer-driver directory, or null when it is unset.
const wchar_t* printer_driver_directory();
void os_version(unsigned* platform_id, unsigned* major, unsigned* minor);
unsigned ansi_code_page();
// The version-resource translations set for a file: 1 with *translations and *count filled,
// 0 when none were set, -1 when the file was set to have no version resource.
int version_translations(const wchar_t* path, const unsigned** translations, int* count);
// The temporary folder's root (empty: $TMPDIR or /tmp) and user id (-1: the process's).
const char* temp_root();
long temp_user();
// The computer name set, or null when unset; the time set, or false when unset.
const wchar_t* computer_name();
bool system_time(long long* seconds);

}  // namespace hoststub::internal
