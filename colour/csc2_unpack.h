// csc2 records: packed device colour tables (3 inputs, 4..12 planes, 16-point grid) and their
// unpacking into the printer's layouts 1 and 2. Used by the container's extraction only.
#pragma once

#include <cstdint>

namespace csc2 {

enum class Check { kNotCsc2, kOk, kTruncated, kUnsupported };

struct Header {
  uint32_t version = 0;
  uint8_t inputs = 0, planes = 0, coding = 0, grid = 0;
  uint32_t trailer_word = 0;
  uint8_t layout_key = 0, flag_byte = 0, blocks = 0;
  uint8_t layout = 0;          // 1 or 2, from the layout key
  uint32_t unpacked_size = 0;  // by the version
  const uint8_t* record = nullptr;
  uint32_t record_size = 0;
};

// Checks a table; anything that does not start with "csc2" passes as kNotCsc2.
Check check_record(const uint8_t* record, uint32_t size, Header& h);

// Layout of a layout key: 1, 2, or 0 for a key that is not listed.
uint8_t layout_of_key(uint8_t key);

// Unpacks a checked record into out[0 .. out_size); false when any write would not fit,
// when the axis or the node stream is unusable, or when a step is out of range.
bool unpack(const Header& h, uint8_t* out, uint32_t out_size);

}  // namespace csc2
