// Job wrapping and sending: the job attribute record filled from the job's settings, the job
// stream file wrapped into the header, data and trailer packets of the job-header protocol,
// and the wrapped job file sent to the plotter output once per copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "driver/job/job_state.h"
#include "jobheader/mrtalib.h"

namespace orlw {

// The job stream is wrapped in parts of this many bytes (ten full data packets).
inline constexpr size_t kStreamReadPart = 655340;
// The driver's own constants of every job: sub-attribute 0x4011 and the start of the
// identification block.
inline constexpr uint32_t kJobSubattr4011 = 0x00010140;
extern const uint8_t kIdentConstant[16];

// The custom settings the job header carries besides the job state: the model and the
// stored rows of the drying times, near-end margin, cut speed and head edge.
struct JobHeaderSettings {
  int model_index = 0;
  int dry_page = 0, dry_scan = 0, safty_lead = 0, cut_speed = 0, paper_head_edge = 0;
};

// Sets the fields of a record fresh from MRTALib_Open that carry the job's settings: model,
// owner, identification block (with this computer's name), media source and codes, print
// method, priority, drying times, near-end margin, cut speed, keep media size. A setting that
// is no row of its table leaves its field at the default (absent).
void fill_job_attributes(const JobState& job, const JobHeaderSettings& settings, MRTALib_Attr& attr);

// Wraps the job stream file into the job file (created anew, links not followed). 0 when the
// job file is complete; the library's answer when it refused a call; 1 for a file or memory
// failure. Every failure prints its "ERROR!: " line, and leaves the library closed.
int wrap_job_with_mrta(const MRTALib_Attr* attr, const char* stream_path, const char* job_path);

// The plotter output: writes `count` bytes (the answer, as RASTER_Driver::write_output
// gives it, is not looked at).
using OutputWriter = std::function<int(const void* bytes, int count)>;

// Sends the job file to the output once per copy of the job (none for a count below 1), in
// chunks of 65536 bytes (4096 for a file of at most 65536), stepping the "Print Pages" and
// "Current Page" bars; the job's cancel is looked at after each copy. False when the job file
// cannot be opened or read back whole (what was sent before stays sent).
bool send_job_file(const JobState& job, const char* job_path, const OutputWriter& write);

}  // namespace orlw
