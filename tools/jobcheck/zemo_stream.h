// The job stream inside the data packets: PJL set-up, embedded tables and the one raster page,
// checked command by command; every row is decoded once to check its length.
#pragma once

#include "tools/jobcheck/issue.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace jobinspect {

enum class PageKind { colour, grey, bitonal };

struct PjlSettings {
  int hresolution = 0, vresolution = 0;
  std::string paper;
  std::optional<int> paper_length, paper_width;  // CUSTOM paper, tenths of a millimetre
  std::string orientation;                       // other papers: SHORTEDGE or LONGEDGE
  int top_margin = 0, bottom_margin = 0, left_margin = 0, right_margin = 0;
};

struct EmbeddedTable {
  uint64_t offset;  // of the table bytes in the stream
  uint32_t size;
};

// One printed row: the compressed bytes of each plane in the stream.
struct RowData {
  uint32_t y;  // device row, counted from the top of the page
  uint64_t offset[3];
  uint32_t length[3];
};

struct ZemoOptions {
  // Scale factors of a bitonal page; when set, every source pixel must be scale_h bits and
  // every source row scale_v identical device rows.
  unsigned scale_h = 0, scale_v = 0;
};

struct ZemoStream {
  bool complete = false;  // parsed to the final exit command without a fatal deviation
  PjlSettings pjl;
  std::vector<EmbeddedTable> tables;
  PageKind kind = PageKind::colour;
  unsigned planes = 0;
  unsigned resolution_x = 0, resolution_y = 0;
  uint32_t row_bytes = 0;  // decompressed bytes of each row and plane (0: no row printed)
  uint32_t height = 0;     // device rows up to the last printed one, skipped rows included
  uint32_t skipped_rows = 0;
  uint32_t skips = 0;
  std::vector<RowData> rows;
  std::vector<Issue> issues;  // stream offsets
};

ZemoStream parse_zemo(const uint8_t* data, size_t size, const ZemoOptions& options = {});

// Decodes the page row by row, from the top: planes[p] holds row_bytes bytes of plane p. Rows
// that were skipped come as white (255 per byte; 0 bits on a bitonal page). False when a row
// cannot be decoded (only for a stream that parse_zemo did not pass).
bool decode_rows(const uint8_t* data, const ZemoStream& stream,
                 const std::function<void(uint32_t y, const std::vector<uint8_t>* planes)>& row);

}  // namespace jobinspect
