// The driver tables that carry no label: bit tables and the model rows, the same in every
// language build.
#include "common/driver_tables.h"

namespace orlw {

// Entry i holds bit i counted from the most significant end: entry 0 is 0x80000000 and entry 31 is
// 1.
const uint32_t BitMaskTable[32] = {
    0x80000000u >> 0,  0x80000000u >> 1,  0x80000000u >> 2,  0x80000000u >> 3,  0x80000000u >> 4,  0x80000000u >> 5,
    0x80000000u >> 6,  0x80000000u >> 7,  0x80000000u >> 8,  0x80000000u >> 9,  0x80000000u >> 10, 0x80000000u >> 11,
    0x80000000u >> 12, 0x80000000u >> 13, 0x80000000u >> 14, 0x80000000u >> 15, 0x80000000u >> 16, 0x80000000u >> 17,
    0x80000000u >> 18, 0x80000000u >> 19, 0x80000000u >> 20, 0x80000000u >> 21, 0x80000000u >> 22, 0x80000000u >> 23,
    0x80000000u >> 24, 0x80000000u >> 25, 0x80000000u >> 26, 0x80000000u >> 27, 0x80000000u >> 28, 0x80000000u >> 29,
    0x80000000u >> 30, 0x80000000u >> 31,
};
// In a word assembled little-endian, byte 0 sits in the low bits, so output bits 0 to 7 test
// indices 24 to 31, the first byte from its top bit down. Output bit 8 tests index 16, the top bit
// of byte 1, so bits follow byte order.
const int BitOrderTable[32] = {24, 25, 26, 27, 28, 29, 30, 31, 16, 17, 18, 19, 20, 21, 22, 23,
                               8,  9,  10, 11, 12, 13, 14, 15, 0,  1,  2,  3,  4,  5,  6,  7};

// One row per Device_ID in model order, then an empty row.
const wchar_t QuixFileNameTable[kModelCount + 1][64] = {L"\\ORLP200M.QXF", L"\\ORLP300M.QXF", L"\\ORLP400M.QXF", L""};
const wchar_t ModelNameTable[kModelCount + 1][64] = {L"LPR200", L"LPR300", L"LPR400", L""};

}  // namespace orlw
