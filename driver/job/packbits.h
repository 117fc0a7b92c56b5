// PackBits row compression of the job stream. Packets: a literal (header n - 1, then n bytes,
// n = 1..128) or a repeat (header 257 - k, then the byte, k = 3..128). Runs of two bytes stay
// in literals, so the headers 0x80 and 0xFF never occur. The encoder works in stretches of at
// most 128 source bytes; a stretch ends after the first run of three or more equal bytes, or
// after 128 bytes, and the next one starts afresh.
#pragma once

#include <cstddef>
#include <cstdint>

// The most bytes that count source bytes can take encoded: one header per 128 bytes.
constexpr size_t packbits_bound(size_t count) { return count + (count + 127) / 128; }

// Encodes count source bytes; both cursors end after what they read and wrote. The output
// must have room for packbits_bound(count) bytes; those past the encoded ones may be overwritten.
void packbits_encode(const uint8_t*& source, uint8_t*& output, size_t count);

// Encodes count source bytes into output, which holds capacity bytes. Answers the number of
// encoded bytes, or -1 (nothing written) when capacity is below packbits_bound(count). Bytes past
// the encoded ones, up to packbits_bound(count), may be overwritten.
long packbits_row_length(const uint8_t* source, size_t count, uint8_t* output, size_t capacity);
