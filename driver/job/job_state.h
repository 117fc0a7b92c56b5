// The state of one print job: what job preparation (begin_picture) works out and reads from the
// plot configuration, and what page output, wrapping and sending work from. The device holds
// one; a job that begin_picture did not prepare keeps the values of the one before.
#pragma once

#include <cstdint>
#include <string>

#include "driver/job/block_key.h"
#include "driver/job/job_folder.h"
#include "plotcfg/ht_plotter_io.h"

namespace orlw {

struct JobState {
  // 1 once begin_picture prepared the job; 0 for a job that cannot print.
  int valid = 0;
  // The host's job monitor, from begin_picture until page output ends.
  HT_Job_Monitor* monitor = nullptr;

  // The job's own folder in the user's private temporary folder, ending in its separator:
  // the table files, the job stream and the job file go there.
  wchar_t temp_path[2048] = {};
  JobFolder folder;  // held from begin_picture until the job ends

  // What the job checked in the model's parameter database.
  std::string database_path;  // the database file (the file system's narrow form)
  uint16_t media_id = 0;
  uint32_t priority = 0;  // the priority mode selected, 0 for none (see priority_mode_of)
  BlockKey key;           // the print method and quality flag the job prints with
  uint16_t media_codes[2] = {0, 0};
  int scale_h = 0, scale_v = 0;  // printer dots per job pixel
  int brightness_index = 2;
  int strong_effective = 0;
  // The size of the configured medium in whole millimetres (page output).
  int paper_width_mm = 0, paper_length_mm = 0;

  // Values of the plot configuration (RASTER_Driver's read_ functions).
  char paper_name[128] = {};
  int copy_count = 0;
  int media_flag = 0;
  int media_source_code = 0;

  // Whether the host's job monitor says the user cancelled the job.
  bool cancelled() const { return monitor && monitor->job_status(HT_Job_Monitor::kCancelled); }
};

}  // namespace orlw
