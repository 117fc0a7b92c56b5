// The ZEMO job stream: the PJL set-up lines, the embedded device tables, the raster page with
// its commands and its PackBits rows. Page output fills the writer state and calls these in
// the job's order; every writer answers whether the file is still good, and the job fails when
// a write failed or a table could not be embedded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "driver/job/stream_file.h"

// The device tables a colour or grey page embeds, in the order they are sent.
inline constexpr int kZemoTableCount = 6;
extern const char* const ZemoTableNames[kZemoTableCount];

// Module-level writer state: one job at a time. reset_stream_state puts the first group back
// to its reset values; the resolutions, table paths and row buffer keep what the last page
// output put there.
struct ZemoWriterState {
  uint8_t colour_space = 0;  // 2 colour or grey, 5 bitonal
  uint8_t encoding = 0;
  uint8_t primary_bits[3] = {255, 255, 255};
  uint8_t plane_bits = 255;
  uint8_t compression_mode = 0;                                                  // sent with ESC *b#M
  int16_t margin_top = 0, margin_bottom = 0, margin_left = 0, margin_right = 0;  // tenths of mm
  char paper_name[32] = {};
  uint8_t short_edge = 1;  // 1 SHORTEDGE, 0 LONGEDGE
  int32_t blank_rows = 0;  // blank rows not yet sent

  int32_t raster_resolution_x = 0, raster_resolution_y = 0;
  int32_t pjl_resolution_x = 0, pjl_resolution_y = 0;
  std::string table_paths[kZemoTableCount];  // empty: not embedded
  uint8_t* row_buffer = nullptr;             // PackBits output of one plane
  size_t row_buffer_size = 0;
};
extern ZemoWriterState zemo_writer_state;

void reset_stream_state();

// The table paths: each table name joined to the folder (which ends in its separator), or
// none at all (bitonal pages).
void set_table_paths(const std::string& folder);
void clear_table_paths();

// The row buffer: bytes of room for the PackBits output of one plane row.
bool allocate_row_buffer(size_t bytes);
void free_row_buffer();

bool write_text(JobStreamFile& file, const char* text);
bool write_block(JobStreamFile& file, const void* bytes, size_t count);

// The job header: exit command, PJL lines, PCL entry and reset, the set table files, negative
// motion. The PJL resolutions are the raster pair when resolution_flag is not 0, else the PJL
// pair; the paper size in whole millimetres goes out for the paper "CUSTOM". Answers 0, or -1
// when a table could not be embedded whole or a write failed; the job is lost then.
int ZEMOG_SendJobStart(JobStreamFile& file, int resolution_flag, int paper_width_mm, int paper_length_mm);

// One table file as ESC $b#W and its bytes. Answers 0, or -1 when the file cannot be opened
// (message on standard error), is empty, cannot be read whole, or a write failed.
int write_embedded_file(JobStreamFile& file, const char* path);

bool write_configure_image_data(JobStreamFile& file);
// Clears the blank rows, then configure-image-data and the raster resolution.
bool write_page_start(JobStreamFile& file);
bool write_position(JobStreamFile& file, int x, int y);
bool write_raster_start(JobStreamFile& file);
bool write_raster_end(JobStreamFile& file);
bool write_page_end(JobStreamFile& file);
bool write_job_end(JobStreamFile& file);

// Where a printed row left its coded planes in the row buffer, when the buffer holds them side
// by side, so that the same row can go out again without coding it again.
struct CodedRow {
  bool kept = false;
  int plane_count = 0;
  size_t slot = 0;  // the room of each plane, one after another from the buffer's start
  long length[3] = {0, 0, 0};
};

// A printed row. The blank rows counted since the last printed row go first as one skip;
// then each plane (bytes_per_plane bytes) PackBits-coded through the row buffer, as ESC *b#V
// and, for the last plane, ESC *b#W. The row goes out `repeat` times (a bitonal row once per
// device row). False when a write failed or the row buffer is too small for a plane. With
// `coded`, a row written once whose planes fit the buffer side by side is kept there (and
// `coded` says so), for write_coded_row.
bool write_printed_row(JobStreamFile& file, const uint8_t* const planes[], int plane_count, size_t bytes_per_plane,
                       int repeat = 1, CodedRow* coded = nullptr);

// The row kept in `coded` once more, with the blank rows counted before it: the bytes that
// write_printed_row writes for the same planes. Nothing else may use the row buffer between.
bool write_coded_row(JobStreamFile& file, const CodedRow& coded);

// Number of 16-bit units before the terminating 0.
size_t wide_string_length(const uint16_t* text);
