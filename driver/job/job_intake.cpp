// The values of the plot configuration that go into the job's state (the device's read_
// functions begin_picture calls once the job is prepared).
#include <cstring>
#include <cwchar>
#include <string>

#include "common/driver_tables.h"
#include "driver/device/raster_driver.h"
#include "driver/job/job_state.h"
#include "plotcfg/ht_plotter_definition.h"
#include "win32/windows.h"

namespace {

// Null when the definition or its configuration is missing; each read_ function then keeps its own
// default.
const HT_Media_Configuration* media_of(const HT_Plotter_Definition* definition) {
  HT_Plotter_Configuration* c = definition ? definition->get_plotter_configuration() : nullptr;
  return c ? c->get_media_configuration() : nullptr;
}

}  // namespace

void RASTER_Driver::read_media_source_code() {
  job().media_source_code = 0;
  const HT_Media_Configuration* media = media_of(m_definition);
  if (!media || !media->get_source_name()) return;
  // The source name's index among these becomes the code, so "P2" gives 2; any other name leaves
  // 0.
  const wchar_t* names[] = {L"P0", L"P1", L"P2", L"P3"};
  for (int i = 0; i < 4; ++i)
    if (std::wcscmp(media->get_source_name(), names[i]) == 0) job().media_source_code = i;
}

void RASTER_Driver::read_paper_name() {
  decltype(job().paper_name)& paper = job().paper_name;
  // Cleared first so that no name from an earlier job is left behind.
  std::memset(paper, 0, sizeof paper);
  const HT_Media_Configuration* media = media_of(m_definition);
  if (!media || !media->get_size_name()) return;
  std::wstring name = media->get_size_name();
  const wchar_t* device_name = orlw::paper_device_name(name.c_str());
  // A failed conversion to code page 1252 leaves the name empty, so the user-defined check below
  // still runs.
  if (device_name && *device_name &&
      WideCharToMultiByte(1252, 0, device_name, -1, paper, int(sizeof paper), nullptr, nullptr) <= 0)
    std::memset(paper, 0, sizeof paper);
  // A device name wins; otherwise a size name such as "User-A0" becomes "UserDefined" and then
  // "CUSTOM".
  if (paper[0]) return;
  if (name.compare(0, 5, L"User-") == 0) name = L"UserDefined";
  if (name.compare(0, 11, L"UserDefined") == 0) std::strcpy(paper, "CUSTOM");
}

// Without media, the copy count keeps its earlier value.
void RASTER_Driver::read_copy_count() {
  if (const HT_Media_Configuration* media = media_of(m_definition)) job().copy_count = media->get_copy_count();
}

// The flag stays 1 unless the media option exists and its flag is 0.
void RASTER_Driver::read_media_flag() {
  job().media_flag = 1;
  const HT_Media_Configuration* media = media_of(m_definition);
  if (media && media->get_option() && media->get_option()->get_flag() == 0) job().media_flag = 0;
}
