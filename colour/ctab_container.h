// Colour-table container: a 32-byte header and a directory of named tables. Every table block
// of the parameter database is one; the driver takes one named table out of each.
#pragma once

#include "colour/ctab_buffer.h"

// Finds the table `name` in `container` and returns it as its reader expects: a csc2 record
// unpacked into the printer's device layout, every other table exactly as stored.
// Two-call: with out->bytes null, stores the size the table needs in out->size; with
// out->bytes holding out->size bytes, fills them and stores the size again.
// Answers 1 on success, 0 on any failure (out->size is then unchanged).
int hbc2_extract_table(const ctab_buffer* container, ctab_buffer* out, const char* name);
