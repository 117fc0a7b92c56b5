// The job's table files in the temporary folder: for each of the seven table kinds the
// parameter block of the database (the block file, "<kind>.dat") and the one named table the
// job takes out of it (the device table file, "<kind>.tbl"), which page output reads and
// embeds in the job stream.
#pragma once

#include <string>

#include "driver/job/block_key.h"

namespace orlw {

// The kinds, in the order the files are made.
enum TableKind : int { kTableCsc1, kTableInGamma, kTableCsc2, kTableOutGamma, kTableEd, kTableResoParam, kTableIndex };
inline constexpr int kTableKindCount = 7;
// "csc1", "ingamma", "csc2", "outgamma", "ed", "resoparam", "index".
extern const char* const TableKindNames[kTableKindCount];

// What decides the job's tables.
struct JobColours {
  bool colour = false;   // a colour job (colour flag 1)
  bool cad = false;      // the Color (CAD) mode (SelectedColor != 0)
  bool mono = false;     // the Monochrome mode (SelectedMono != 0)
  bool bitonal = false;  // a bitonal page (colour system 2)
  int matching = -1;     // the MatchingTable value of the job (-1: none)
};

// False for the one kind without a device table file: csc1 on a bitonal page.
bool has_device_table(int kind, const JobColours& job);
// Whether page output reads the kind's device table file: a page of 24 or 8 bits reads csc1
// for its colour table and embeds the other six; a bitonal page reads none.
bool page_output_reads(int kind, const JobColours& job);
// The name of the table a kind's device table file holds, or null when the job names none
// (a colour job whose matching value is none of the four).
const char* device_table_name(int kind, const JobColours& job);

// The two files of a kind in a folder that ends in its separator.
std::wstring block_file_path(const std::wstring& folder, int kind);
std::wstring device_table_path(const std::wstring& folder, int kind);

// Writes the job's files, kind by kind: removes both files of the kind, writes the block file
// when the database has a block of that kind, and the device table file from what the block
// file holds. Files are created new, never through a link; a file that cannot be written
// whole is removed again. A kind whose block file is missing is skipped when page output does
// not read its table. False when the job cannot go on: a file of an earlier job cannot be
// removed, a file cannot be written whole, no memory, no table name, the block holds no table
// of the name, or a table page output reads is not there.
bool write_job_table_files(const void* image, uint16_t media_id, const BlockKey& key, const std::wstring& folder,
                           const JobColours& job);

}  // namespace orlw
