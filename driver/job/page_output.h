// Page output in stages, which end_picture runs in this order: the colour engine set up for
// the job, the writer state of the job header and the start of the job stream, the rows of the
// page through the engine into the stream, and the stream wrapped into the job file and sent
// once per copy. Each stage works from what it is given. A stage that fails shows what the
// user is told and throws as RASTER_Driver::end_picture, unless it says otherwise.
#pragma once

#include <cstdint>
#include <string>

#include "atil/row_provider.h"
#include "common/heap_block.h"
#include "driver/job/job_state.h"
#include "driver/job/stream_file.h"
#include "driver/job/wrap.h"
#include "paramdb/quix.h"
#include "plotcfg/ht_media.h"

class HT_Plotter_Definition;
struct hbc2_preproc;
struct hbc_gray_preproc;

namespace orlw {

// The function the host is told page output's failures come from.
inline constexpr const wchar_t* kEndPicture = L"RASTER_Driver::end_picture";

// A file of the job's folder, in the narrow form file names take.
std::string job_file(const JobState& job, const char* name);
inline constexpr char kStreamFileName[] = "Zemo.dat";
inline constexpr char kJobFileName[] = "MRTA.dat";

// What the page's rows are and how they print.
struct PageFormat {
  int pixels = 0;                     // kPixelRgb32, kPixelIndex8 or kPixelBits
  bool bitonal = false;               // one bit per pixel, sent at the dots the rows are widened to
  bool grey = false;                  // one grey plane (greyscale preprocessing); else three (hbc2)
  bool rgb_to_grey = false;           // 32-bit pixels print as their grey level
  const int (*colours)[3] = nullptr;  // the output colour of each palette index
};
// The format of a page of the colour system (0 palette, 1 RGB, anything else bitonal): grey
// when the palette holds grey levels or an RGB page prints as grey (never when bitonal).
PageFormat page_format(int color_system, bool palette_is_grey, bool rgb_to_grey, const int (*colours)[3]);

// The device's page raster as page output reads it.
struct PageGeometry {
  int resolution = 0;                       // dots per inch of the job
  int buffer_width = 0, buffer_height = 0;  // the buffer's last column and row
  int origin_y = 0;                         // the first row read
  int page_width = 0, page_height = 0;
};

// The printable area and the size of the configured medium, in millimetres (zeros when the
// configuration names none).
struct MediaGeometry {
  HT_Printable_Area area;
  HT_Media_Extent extent;
};
MediaGeometry media_geometry(const HT_Plotter_Definition* definition);

// The colour engine's flag words of the job's preprocessing and 3-D colour table: the hints
// the database holds for the media and quality, without the bits the 8-bit rows cannot take.
struct EngineHints {
  uint32_t preproc = 0;
  uint32_t csc1 = 0;
};
// False, with `hints` left as they were, when the preprocessing hint cannot be read; a csc1
// hint that cannot be read gives no flags.
bool read_engine_hints(const void* image, uint16_t media_id, const QualitySelector& quality, EngineHints& hints);

// The colour engine of one page: the preprocessing (greyscale for one plane, hbc2 for three
// planes and bitonal pages) and the 3-D colour table, with the blocks they live in.
struct PageEngine {
  PageEngine() = default;
  ~PageEngine() { release(); }
  PageEngine(const PageEngine&) = delete;
  PageEngine& operator=(const PageEngine&) = delete;

  // Destroys the engine and frees its blocks.
  void release();

  HeapBlock preproc_block, csc1_block, csc1_bytes;
  void* csc1 = nullptr;
  hbc2_preproc* hbc2 = nullptr;
  hbc_gray_preproc* grey = nullptr;
};

// Sets the engine up for the job. Loads the job's database again, readies it for the job's
// media and priority mode and reads the hints of the job's quality; makes the preprocessing
// with `brightness` (and, on pages that are not bitonal, a lower saturation for pale colour)
// and, for pages of 24 and 8 bits, the 3-D colour table from the job's csc1.tbl. A database
// that cannot be loaded or a query that fails shows the model's driver error and throws an
// error, a key without a quality value does the same with a severe error; a preprocessing
// hint that cannot be read or an engine part that cannot be made shows the Debug box of the
// function and throws a warning.
void set_up_engine(PageEngine& engine, const JobState& job, const PageFormat& page, int8_t brightness, int model_index);

// Puts the writer state of the job header in place (the page's format and resolutions, paper
// name, orientation, margins no lower than the lowest of the model and the job's media source,
// the table files to embed), makes room for a row and starts the stream: the job start with
// the medium's size in whole millimetres (kept in the job), page start, position and raster
// start. False, with nothing shown, when there is no room for a row or the job start failed.
bool start_job_stream(JobStreamFile& stream, JobState& job, const PageFormat& page, const PageGeometry& geometry,
                      const MediaGeometry& media, int model_index);

// Writes every row of the page from the top (the last holds the host's row y = 0) with the
// Print Status window open. Blank rows are only counted; the inked pixels of a row go through
// the engine, the white ones take the engine's answer for white, worked out once. A cancel
// ends the rows and leaves the job no copies. Then releases the engine and ends the raster,
// the page and the job. True when every write succeeded and the stream closed whole.
bool write_page(JobStreamFile& stream, Atil::RowProvider& rows, PageEngine& engine, const PageFormat& page,
                const PageGeometry& geometry, JobState& job);

// Wraps the job stream into the job file and sends that to `write` once per copy; nothing
// when the job has no copies left. A stream that is not complete, a job file that cannot be
// written or read back shows the Debug box and throws an error; a job record that cannot be
// had or opened only shows the Debug box.
void wrap_and_send(const JobState& job, const JobHeaderSettings& settings, bool stream_complete,
                   const OutputWriter& write);

}  // namespace orlw
