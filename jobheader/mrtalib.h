// Job-header encoder: turns a caller-owned attribute record into the header and trailer
// packets that wrap a print job, and cuts the job stream into data packets. Plain functions
// over caller buffers; every call answers a result code. The only module state is the open
// flag (and the clock seam below).
#pragma once

#include <cstdint>
#include <ctime>

// The M2 attribute record; the caller allocates and frees it, MRTALib_Open fills the defaults.
// A 16-bit field whose packet is optional is absent when it holds -1.
struct MRTALib_Attr {
  uint32_t subattr_4011;    // job constant (the driver's 0x00010140); absent when all bits are set
  int16_t job_00f0;         // job attribute 0x00F0; the driver sends 1
  int16_t job_0130_kind;    // job attribute 0x0130's kind; the driver sends 2 with no triple
  uint16_t job_0130_count;  // 0 or 1: the record holds one triple
  uint32_t job_0130_a;
  uint16_t job_0130_b;
  uint32_t job_0130_c;
  int16_t text_selector;         // for job_0004_text and owner_name
  int16_t device_text_selector;  // for attr_2140_text
  unsigned char job_0004_text[40];
  unsigned char owner_name[40];
  int16_t ident_flag;  // 1 = send the identification block
  unsigned char ident_block[64];
  int16_t job_000d;                  // job attribute 0x000D; not set by the driver
  uint16_t attr_2007;                // not set by the driver; sent in op 18 when not 0
  unsigned char attr_2140_text[40];  // device text: the model name
  int16_t attr_2158;                 // media source: 201 for source code 0, 101 for 1, 20 for 2 and 3
  int16_t attr_2029;                 // the media's first code of its database media pair
  uint16_t attr_2214;                // the media pair's second code; always sent
  int16_t attr_2042;                 // print method of the block key (4 is sent as 3)
  int16_t attr_2343;                 // priority: 3 for priority mode 2, 2 for mode 4
  int16_t attr_2217;                 // media flag of the configuration: 2 when set, else 1
  int16_t attr_2355;                 // not set by the driver
  int16_t trailer_mode;              // -1, 1 or 2 (2 sends attr_275)
  int32_t attr_275;                  // trailer value of trailer mode 2; the driver sends 1
  uint32_t attr_2006;                // not set by the driver; sent in the trailer when not 0
  int16_t date_mode;                 // -1 none, 1 now (UTC), 2 given local time, 3 given local time as UTC
  uint16_t day;
  uint16_t month;
  uint16_t year;
  uint16_t hour;
  uint16_t minute;
  uint16_t second;
  int16_t item_1;        // drying time per page (DryPage row value)
  int16_t item_2;        // drying time per scan (DryScan row value)
  int16_t item_3;        // safety lead (SaftyLead row value)
  int16_t item_7;        // not set by the driver
  int16_t item_9;        // cut speed (CutSpeed row value)
  int16_t item_4;        // paper head edge (PaperHeadEdge row value)
  int16_t subattr_400b;  // not set by the driver
  int16_t subattr_4014;  // not set by the driver
  int16_t attr_2015;     // not set by the driver
  int16_t attr_2303;     // not set by the driver
};

// Result codes.
enum : int {
  MRTALIB_OK = 0,
  MRTALIB_NOT_OPEN = 101,
  MRTALIB_NO_MEMORY = 102,
  MRTALIB_BUFFER_TOO_SMALL = 103,
  MRTALIB_BAD_POINTER = 104,
  MRTALIB_OTHER_FLAVOUR_OPEN = 105,
  MRTALIB_JOB_TEXT_TOO_LONG = 1001,
  MRTALIB_OWNER_NAME_TOO_LONG = 1002,
  MRTALIB_TEXT3_TOO_LONG = 1003,
  MRTALIB_DEVICE_TEXT_TOO_LONG = 1004,
  MRTALIB_BAD_TRAILER_MODE = 1005,
  MRTALIB_BAD_DATE_MODE = 1011,
  MRTALIB_BAD_DAY = 1012,
  MRTALIB_BAD_MONTH = 1013,
  MRTALIB_BAD_YEAR = 1014,
  MRTALIB_BAD_HOUR = 1015,
  MRTALIB_BAD_MINUTE = 1016,
  MRTALIB_BAD_SECOND = 1017,
  MRTALIB_CONVERT_BAD_PARAMETER = 2001,
  MRTALIB_CONVERT_NO_MAPPING = 2002,
  MRTALIB_CONVERT_FAILED = 2003,
  MRTALIB_MORE_DATA = 9001,
};

// Sizes of the protocol.
enum : unsigned {
  MRTALIB_HEAD_SIZE = 20,
  MRTALIB_MAX_DATA_BYTES = 65534,
  MRTALIB_MAX_DATA_PACKET = 65555,
};

// Fills *attr with the defaults and opens the library. 0, 104 (null).
int MRTALib_Open(MRTALib_Attr* attr);

// Header packets into buffer. *size: capacity on entry (0 with a null buffer asks for the size),
// bytes needed on return with 0 or 103; unchanged on any other code.
int MRTALib_CreateHeader(const MRTALib_Attr* attr, void* buffer, unsigned* size);

// Wraps the next part of the job stream into one data packet of at most *size bytes; advances
// *data and lowers *remaining. last: the bytes in *remaining end the job stream. 0 when
// *remaining reached 0, 9001 when bytes remain, 103 with *size = 65555 for a short buffer.
int MRTALib_GetData(const unsigned char** data, unsigned* remaining, void* buffer, unsigned* size, bool last);

// Trailer packets, with the size convention of MRTALib_CreateHeader.
int MRTALib_CreateTrailer(const MRTALib_Attr* attr, void* buffer, unsigned* size);

// Closes the library.
void MRTALib_Close();

// Converts a zero-terminated multibyte text of a code page (936, 949 and 1251 as given, any
// other value: the system's ANSI code page, CP_ACP) to UTF-16 big-endian without the
// terminator, for selector-1000 fields.
// *size: capacity on entry, bytes needed or written on return.
int MRTALib_ConvertText(int code_page, const char* text, unsigned char* out, unsigned* size);

// The clock that date mode 1 reads. Hosts and tests set their own to make job files
// reproducible; null restores the system clock. Answers the clock that was set before.
using MRTALib_ClockFn = std::time_t (*)();
MRTALib_ClockFn mrtalib_set_clock(MRTALib_ClockFn clock);
