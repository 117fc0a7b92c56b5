// Pieces shared by the job-header entries: the packet builder, text measuring and the date.
#pragma once

#include "jobheader/mrtalib.h"

#include <cstddef>
#include <cstdint>

namespace orlw::mrta {

// Collects whole packets into the caller's buffer: a packet is copied only when it fits after
// the packets before it, and the total counts every packet, so a short buffer keeps the
// packets that fitted and the total tells the size needed.
class PacketSink {
 public:
  PacketSink(void* buffer, unsigned capacity) : buf_(static_cast<unsigned char*>(buffer)), cap_(capacity) {}
  void append(const uint8_t* packet, size_t length);
  unsigned total() const { return total_; }
  bool fell_short() const { return short_; }

 private:
  unsigned char* buf_;
  unsigned cap_;
  unsigned total_ = 0;
  bool short_ = false;
};

// Writes a packet head (20 bytes).
void put_head(uint8_t* out, uint8_t flags, uint16_t op, uint16_t payload_length);

// Length of a text field as it is sent: UTF-16BE up to the first zero code unit with selector
// 1000, else a byte string up to its zero byte; never past the 40-byte field.
constexpr size_t kTextField = 40;
constexpr size_t kTextLimit = 32;
constexpr int16_t kUtf16Selector = 1000;
size_t text_length(const unsigned char* field, int16_t selector);

// Record checks of the date fields (0 or 1011-1017).
int check_date(const MRTALib_Attr& attr);
// The 8-byte date-time of attribute 9 for the record's date mode (1, 2 or 3); 0 or 1014.
int encode_date(const MRTALib_Attr& attr, uint8_t out[8]);

// Packet sequences; header answers 0 or 1014.
int build_header(const MRTALib_Attr& attr, PacketSink& sink);
void build_trailer(const MRTALib_Attr& attr, PacketSink& sink);

}  // namespace orlw::mrta
