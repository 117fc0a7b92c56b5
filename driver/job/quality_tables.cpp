/*
 * Holds the device's quality tables, built on first use, and matches the driver's resolution
 * against their draft and highest tables; also tests whether any file matches a path.
 */
#include "driver/job/quality_tables.h"

#include "app/parameter_database.h"
#include "driver/device/raster_driver.h"
#include "win32/windows.h"

namespace orlw {

QualityTables& device_quality_tables() {
  static QualityTables tables = initial_quality_tables();
  return tables;
}

}  // namespace orlw

int RASTER_Driver::match_resolution(const void* image) {
  orlw::QualityTables& tables = orlw::device_quality_tables();
  return orlw::match_resolution(image, orlw::media_id_of(m_config.m_media_id), m_page.m_resolution, tables.draft,
                                tables.highest);
}

int RASTER_Driver::file_exists(const wchar_t* path) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(path, &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  // The search handle is closed before answering found.
  FindClose(search);
  return 1;
}
