// The packet level of a job file: header, data and trailer packets, checked packet by packet,
// and the job stream they carry.
#pragma once

#include "tools/jobcheck/issue.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace jobinspect {

struct SelectorText {
  unsigned selector = 0;
  std::vector<uint8_t> bytes;  // as sent (UTF-16BE for selector 1000)
};

struct DateTime {
  unsigned year = 0, month = 0, day = 0, weekday = 0, hour = 0, minute = 0, millis = 0;
};

struct Job0130 {
  unsigned kind = 0;
  struct Triple {
    uint32_t a;
    uint16_t b;
    uint32_t c;
  };
  std::vector<Triple> triples;
};

// The attributes of the header, named after the fields of the attribute record.
struct HeaderInfo {
  size_t packets = 0;
  uint64_t bytes = 0;
  std::optional<unsigned> job_00f0;
  std::optional<Job0130> job_0130;
  SelectorText job_0004_text;
  std::optional<unsigned> job_000d;
  std::optional<std::array<uint8_t, 64>> ident_block;
  std::optional<SelectorText> owner_name;
  std::optional<DateTime> date;
  std::optional<unsigned> attr_2007;  // op 18; ops 21 and 24 always carry 1
  std::optional<uint32_t> subattr_4011;
  SelectorText attr_2140_text;
  std::optional<unsigned> attr_2042, attr_2217, attr_2158, attr_2029;
  unsigned attr_2214 = 0;
  std::optional<unsigned> attr_2343, attr_2355;
  std::vector<std::pair<unsigned, unsigned>> items;  // (item number, value) in order
  std::optional<unsigned> subattr_400b, subattr_4014, attr_2015, attr_2303;
};

struct TrailerInfo {
  size_t packets = 0;
  uint64_t bytes = 0;
  std::optional<uint32_t> attr_275, attr_2006;
};

// Where a piece of the job stream lies in the file.
struct Segment {
  uint64_t stream_offset;
  uint64_t file_offset;
  uint32_t length;
};

struct JobFile {
  uint64_t file_size = 0;
  uint64_t copy_size = 0;  // bytes of one wrapped job
  unsigned copies = 0;     // byte-identical wrapped jobs back to back
  bool complete = false;   // the first copy was walked to its last trailer packet
  HeaderInfo header;
  size_t data_packets = 0;
  TrailerInfo trailer;
  std::vector<uint8_t> stream;  // the data payloads joined
  std::vector<Segment> segments;
  std::vector<Issue> issues;  // file offsets

  uint64_t file_offset_of(uint64_t stream_offset) const;
};

JobFile parse_job_file(const uint8_t* data, size_t size);

}  // namespace jobinspect
