// What the device, the plotter definition and the Custom Properties pages share of the
// parameter databases: where they lie, how a model's database is found, loaded and checked,
// and which print methods and qualities print at the job resolution.
#pragma once

#include <cstdint>
#include <string>

#include "common/driver_tables.h"
#include "common/heap_block.h"
#include "paramdb/quix.h"

namespace orlw {

// The host's printer-driver directory followed by the sub-folder of the OS version ("2" on
// Windows NT 4, "3" on every later NT, nothing on other platforms), as wide text and in the
// narrow form file names take. False, with both outputs untouched, when the host names no
// directory or the OS version cannot be read.
bool get_printer_driver_directory(std::string& narrow, std::wstring& wide);

// A database image: a block allocated with calloc.
using DatabaseImage = HeapBlock;

enum class DatabaseStatus {
  Ok,            // image loaded, format version "3.0"
  NoModel,       // the model index names no model
  NoDirectory,   // no printer-driver directory
  Missing,       // no database file
  Unreadable,    // the loader refused the file, or no memory for its image
  WrongVersion,  // loaded, but of another format version (the header is kept, the image freed)
};

struct ParameterDatabase {
  DatabaseStatus status = DatabaseStatus::NoModel;
  DatabaseImage image;
  uint32_t size = 0;
  QuixHeaderInfo header = {};
  std::wstring path;  // the file looked for (empty before the directory is known)
};

// The rule by which every caller finds, loads and checks the database of a model
// (Device_ID): directory, the model's file name, existence, two-call load, format version.
// Only an Ok result holds an image. The caller tells the user (show_not_installed). Without
// `check_version` a database of any format version is Ok (the Main page's lists but the
// media list take it so).
ParameterDatabase open_parameter_database(long model_index, bool check_version = true);

// Which print method and quality of the media print at `resolution` (dots per inch): fills
// the method and flag fields of the draft and highest quality rows (row 0 method 4, row 1
// method 2, row 2 method 1; the later match in each table's order wins). 0 as soon as a
// quality query fails (rows filled before keep their values), else 1.
int match_resolution(const void* image, uint16_t media_id, int resolution, QualityEntry draft[kQualityRows],
                     QualityEntry highest[kQualityRows]);

}  // namespace orlw
