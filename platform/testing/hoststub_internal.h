// What the stand-ins ask of the shared controls; not for tests.
#pragma once

#include <string>

namespace hoststub::internal {

bool allocation_should_fail();
void record_library_request(const std::wstring& path);
void record_library_free(const std::wstring& path);
bool module_path_override(const void* module, std::wstring& path);

}  // namespace hoststub::internal

#include "testing/hoststub.h"

namespace hoststub::internal {

int record_message_box(const MessageBoxRecord& record);
void set_last_plotter_io(HT_Plotter_IO* io);
void forget_plotter_io(HT_Plotter_IO* io);
// A function reset() runs, for the controls kept outside hoststub.cpp.
void add_reset_hook(void (*hook)());
// FindFirstFileW found no file at `path` (testing/hoststub_config.cpp keeps those inside the
// printer-driver directory).
void record_missing_file(const std::wstring& path);

// Drawing controls (testing/hoststub_drawing.cpp).
bool image_allocation_should_fail();
bool images_report_invalid();
bool image_context_should_fail();
void count_refused_pixel_write();
bool palette_install_should_fail();
void record_standard_draw(StandardDrawCall call);

}  // namespace hoststub::internal
