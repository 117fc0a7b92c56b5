// The library entries: open flag, record checks, the two-call output convention and the
// data packets.
#include "jobheader/mrtalib.h"

#include "jobheader/mrta_internal.h"

#include <algorithm>
#include <cstring>

using namespace orlw::mrta;

namespace {

// Open flag of the M2 flavour; the entries answer 101 while it is clear.
bool g_open = false;

// Texts are measured with the same selectors they are sent with, and the first failing check
// decides the code. The 32-byte limit is tighter than the 40-byte field.
int check_record(const MRTALib_Attr& a) {
  if (text_length(a.job_0004_text, a.text_selector) > kTextLimit) return MRTALIB_JOB_TEXT_TOO_LONG;
  if (text_length(a.owner_name, a.text_selector) > kTextLimit) return MRTALIB_OWNER_NAME_TOO_LONG;
  if (text_length(a.attr_2140_text, a.device_text_selector) > kTextLimit) return MRTALIB_DEVICE_TEXT_TOO_LONG;
  if (a.trailer_mode != -1 && a.trailer_mode != 1 && a.trailer_mode != 2) return MRTALIB_BAD_TRAILER_MODE;
  const int rc = check_date(a);
  if (rc != MRTALIB_OK) return rc;
  // The record holds one triple of job attribute 0x0130.
  if (a.job_0130_kind != -1 && a.job_0130_count > 1) return MRTALIB_BAD_POINTER;
  return MRTALIB_OK;
}

// A zero capacity allows a null buffer, for the call that only asks the size; any nonzero capacity
// needs a buffer.
bool bad_output(const MRTALib_Attr* attr, const void* buffer, const unsigned* size) {
  return !attr || !size || (*size != 0 && !buffer);
}

}  // namespace

// Zero-fills the record, then marks the optional fields absent (-1) and sets the defaults. Date
// mode 1 uses the clock, and the date fields hold 1970-01-02 00:00:00, the earliest date
// check_date accepts, so switching to mode 2 alone still passes.
int MRTALib_Open(MRTALib_Attr* attr) {
  if (!attr) return MRTALIB_BAD_POINTER;
  MRTALib_Attr& a = *attr;
  std::memset(&a, 0, sizeof a);
  a.subattr_4011 = 0xFFFFFFFFu;
  a.job_00f0 = -1;
  a.job_0130_kind = -1;
  // Selector 3 is not 1000, so these texts are measured as zero-terminated byte strings.
  a.text_selector = 3;
  a.device_text_selector = 3;
  a.ident_flag = -1;
  a.job_000d = -1;
  a.attr_2158 = -1;
  a.attr_2029 = -1;
  a.attr_2214 = 0xFFFE;
  a.attr_2042 = -1;
  a.attr_2343 = -1;
  a.attr_2217 = -1;
  a.attr_2355 = -1;
  a.trailer_mode = -1;
  a.attr_275 = 1;
  a.date_mode = 1;
  a.day = 2;
  a.month = 1;
  a.year = 1970;
  a.item_1 = a.item_2 = a.item_3 = a.item_7 = a.item_9 = a.item_4 = -1;
  a.subattr_400b = -1;
  a.subattr_4014 = -1;
  a.attr_2015 = -1;
  a.attr_2303 = -1;
  g_open = true;
  return MRTALIB_OK;
}

// Every check runs before any packet is built, so a failing record leaves *size unchanged. A short
// buffer still gets the full size needed in *size.
int MRTALib_CreateHeader(const MRTALib_Attr* attr, void* buffer, unsigned* size) {
  if (!g_open) return MRTALIB_NOT_OPEN;
  if (bad_output(attr, buffer, size)) return MRTALIB_BAD_POINTER;
  int rc = check_record(*attr);
  if (rc != MRTALIB_OK) return rc;
  PacketSink sink(buffer, *size);
  rc = build_header(*attr, sink);
  if (rc != MRTALIB_OK) return rc;
  *size = sink.total();
  return sink.fell_short() ? MRTALIB_BUFFER_TOO_SMALL : MRTALIB_OK;
}

int MRTALib_CreateTrailer(const MRTALib_Attr* attr, void* buffer, unsigned* size) {
  if (!g_open) return MRTALIB_NOT_OPEN;
  if (bad_output(attr, buffer, size)) return MRTALIB_BAD_POINTER;
  // The trailer sends no text or date, so it checks only the trailer mode.
  if (attr->trailer_mode != -1 && attr->trailer_mode != 1 && attr->trailer_mode != 2) return MRTALIB_BAD_TRAILER_MODE;
  PacketSink sink(buffer, *size);
  build_trailer(*attr, sink);
  *size = sink.total();
  return sink.fell_short() ? MRTALIB_BUFFER_TOO_SMALL : MRTALIB_OK;
}

int MRTALib_GetData(const unsigned char** data, unsigned* remaining, void* buffer, unsigned* size, bool last) {
  if (!g_open) return MRTALIB_NOT_OPEN;
  if (!size) return MRTALIB_BAD_POINTER;
  // A zero capacity is answered before the other pointers are checked, so a size query needs only
  // `size`.
  if (*size == 0) {
    *size = MRTALIB_MAX_DATA_PACKET;
    return MRTALIB_BUFFER_TOO_SMALL;
  }
  if (!data || !*data || !remaining || !buffer) return MRTALIB_BAD_POINTER;
  // The buffer needs room for the head plus the 0x01 marker byte; 21 bytes or fewer get 103.
  if (*size <= MRTALIB_HEAD_SIZE + 1) {
    *size = MRTALIB_MAX_DATA_PACKET;
    return MRTALIB_BUFFER_TOO_SMALL;
  }
  // With *size 4096 and 10000 bytes remaining, n = 4096 - 21 = 4075, the flags are 0x02, *size
  // becomes 4096 and the answer is 9001.
  const unsigned capacity = std::min<unsigned>(*size, MRTALIB_MAX_DATA_PACKET);
  const unsigned n = std::min(*remaining, capacity - (MRTALIB_HEAD_SIZE + 1));
  // Flag 0x02 marks that more data follows; it clears only on the packet that carries the last
  // byte of a stream passed with last set.
  const uint8_t flags = (last && n == *remaining) ? 0x00 : 0x02;
  auto* out = static_cast<uint8_t*>(buffer);
  // The payload length counts the marker byte; n is at most 65534, so n + 1 still fits the u16.
  put_head(out, flags, 26, uint16_t(n + 1));
  out[MRTALIB_HEAD_SIZE] = 0x01;
  if (n) std::memcpy(out + MRTALIB_HEAD_SIZE + 1, *data, n);
  *size = n + MRTALIB_HEAD_SIZE + 1;
  *data += n;
  *remaining -= n;
  return *remaining != 0 ? MRTALIB_MORE_DATA : MRTALIB_OK;
}

// Only the open flag clears; the record stays the caller's to free.
void MRTALib_Close() { g_open = false; }
