/*
 * Writes, kind by kind, the database block to "<kind>.dat" and the named table taken from that
 * file to "<kind>.tbl" in the job folder. Each block is sized by a call with no buffer and then
 * filled by a second call. Each table is sized and filled the same way by two calls of
 * hbc2_extract_table. JobColours decides which kinds get a table and what it is called. Buffers
 * come zero-filled from HT_Object's allocator. Files are opened with O_EXCL and O_NOFOLLOW, so any
 * file already at a path must be removed before writing.
 */
#include "driver/job/table_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "colour/colour.h"
#include "driver/device/raster_driver.h"
#include "heidi/ht_object.h"
#include "win32/text.h"

namespace orlw {

// These names follow the TableKind order and become the file names, so kind 3 gives "outgamma.dat"
// and "outgamma.tbl".
const char* const TableKindNames[kTableKindCount] = {"csc1", "ingamma", "csc2", "outgamma", "ed", "resoparam", "index"};

namespace {

// Zero-filled bytes from the host allocator, so a test can make the allocation fail.
struct HostFree {
  void operator()(uint8_t* p) const { HT_Object::operator delete(p); }
};
using HostBytes = std::unique_ptr<uint8_t[], HostFree>;

HostBytes host_bytes(size_t n) {
  // A request of 0 bytes is made as 1, so an empty block still gets a buffer to clear.
  HostBytes bytes(static_cast<uint8_t*>(HT_Object::operator new(n ? n : 1)));
  if (bytes) std::memset(bytes.get(), 0, n ? n : 1);
  return bytes;
}

// The in-gamma call is given neither the media id nor the quality selector. An unknown kind gives
// 0, which the caller treats as no block.
uint32_t extract_block(int kind, const void* image, uint16_t id, const QualitySelector* sel, void* buf, uint32_t cap) {
  switch (kind) {
    case kTableCsc1: return quix3GetCsc1Block(image, id, sel, buf, cap);
    case kTableInGamma: return quix3GetInGammaBlock(image, buf, cap);
    case kTableCsc2: return quix3GetCsc2Block(image, id, sel, buf, cap);
    case kTableOutGamma: return quix3GetOutGammaBlock(image, id, sel, buf, cap);
    case kTableEd: return quix3GetEdBlock(image, id, sel, buf, cap);
    case kTableResoParam: return quix3GetResoParamBlock(image, id, sel, buf, cap);
    case kTableIndex: return quix3GetIndexBlock(image, id, sel, buf, cap);
    default: return 0;
  }
}

std::wstring file_path(const std::wstring& folder, int kind, const wchar_t* extension) {
  // The folder must end in its separator: L"/tmp/job/" with kind 0 and L".dat" gives
  // "/tmp/job/csc1.dat".
  return folder + wintext::from_utf8(TableKindNames[kind]) + extension;
}

// Gone, or never there.
bool remove_file(const std::wstring& path) {
  // ENOENT counts as success, so a file that is not there does not stop the job; errno is read
  // only when unlink failed.
  return ::unlink(wintext::native_path(path).c_str()) == 0 || errno == ENOENT;
}

// Creates the file new (no file and no link may stand at the path) and writes the bytes; a
// file that could not be written whole does not stay, and false tells the job so.
bool create_file(const std::wstring& path, const uint8_t* bytes, size_t n) {
  const std::string native = wintext::native_path(path);
  // O_EXCL fails when anything stands at the path, even a dangling link, which is why the caller
  // removes both files of the kind first.
  const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < n) {
    ssize_t w = ::write(fd, bytes + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    // A zero-byte write ends the loop; the short count then makes the file be removed below.
    if (w <= 0) break;
    done += size_t(w);
  }
  // A failing close can carry a deferred write error, so it also makes the file be removed.
  if (::close(fd) == 0 && done == n) return true;
  ::unlink(native.c_str());
  return false;
}

enum class ReadResult { Read, Missing, NoMemory };

// The whole file, when it exists, is a plain file (a link is not followed) and reads whole.
ReadResult read_file(const std::wstring& path, HostBytes& bytes, uint32_t& size) {
  if (!RASTER_Driver::file_exists(path.c_str())) return ReadResult::Missing;
  const int fd = ::open(wintext::native_path(path).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return ReadResult::Missing;
  struct stat st;
  ReadResult result = ReadResult::Missing;
  // Only a regular file of at most kQuixMaxBlockSize is read; a larger file, a directory or a
  // failed fstat reports Missing, the same as an absent file.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 && uint64_t(st.st_size) <= kQuixMaxBlockSize) {
    size = uint32_t(st.st_size);
    bytes = host_bytes(size);
    result = bytes ? ReadResult::Read : ReadResult::NoMemory;
    size_t done = 0;
    while (result == ReadResult::Read && done < size) {
      ssize_t r = ::read(fd, bytes.get() + done, size - done);
      if (r < 0 && errno == EINTR) continue;
      // An early end of file or a read error also reports Missing.
      if (r <= 0) result = ReadResult::Missing;
      else done += size_t(r);
    }
  }
  ::close(fd);
  // Any result other than Read leaves bytes empty, so a caller never sees a partly read buffer.
  if (result != ReadResult::Read) bytes.reset();
  return result;
}

}  // namespace

bool has_device_table(int kind, const JobColours& job) { return !(kind == kTableCsc1 && job.bitonal); }

// The kind is not looked at: a bitonal job reads no table file, and any other job reads all of
// them.
bool page_output_reads(int, const JobColours& job) { return !job.bitonal; }

const char* device_table_name(int kind, const JobColours& job) {
  // Columns: colour, colour (CAD), bitonal, monochrome, neither.
  const int column = job.colour ? (job.cad ? 1 : 0) : job.bitonal ? 2 : job.mono ? 3 : 4;
  switch (kind) {
    case kTableCsc1: {
      static const char* const by_matching[] = {"h_through", "h_srgb_per", "h_srgb_sat", "h_srgb_col"};
      static const char* const others[] = {nullptr, "h_cad", nullptr, "h_mono", "h_black"};
      // A non-CAD colour job picks csc1 by its matching value 0 to 3. Any other value, including
      // the default -1, gives null, and null stops the job. Entries 0 and 2 of others are never
      // used for a table: column 0 returns here, and a bitonal job has no csc1 table.
      if (column == 0) return job.matching >= 0 && job.matching < 4 ? by_matching[job.matching] : nullptr;
      return others[column];
    }
    case kTableInGamma: return "x_08";
    case kTableCsc2: {
      static const char* const names[] = {"x_std", "x_cad", "x_std", "x_mono", "x_black"};
      return names[column];
    }
    case kTableOutGamma: {
      static const char* const names[] = {"x_std", "x_cad", "x_std", "x_std", "x_black"};
      return names[column];
    }
    case kTableEd:
    case kTableResoParam:
    case kTableIndex: return "x_std";
    default: return nullptr;
  }
}

std::wstring block_file_path(const std::wstring& folder, int kind) { return file_path(folder, kind, L".dat"); }
std::wstring device_table_path(const std::wstring& folder, int kind) { return file_path(folder, kind, L".tbl"); }

bool write_job_table_files(const void* image, uint16_t media_id, const BlockKey& key, const std::wstring& folder,
                           const JobColours& job) {
  for (int kind = 0; kind < kTableKindCount; ++kind) {
    const std::wstring block_path = block_file_path(folder, kind), table_path = device_table_path(folder, kind);
    // Whatever an earlier job left must not stand in for this job's tables.
    if (!remove_file(block_path) || !remove_file(table_path)) return false;

    // The first call, with no buffer, gives the block's size; 0 means the database has no block of
    // this kind, and then no block file is written.
    const uint32_t size = extract_block(kind, image, media_id, &key.quality, nullptr, 0);
    if (size != 0) {
      HostBytes block = host_bytes(size);
      if (!block) return false;
      // The block file is written only when the fill returns the size just queried; otherwise it
      // stays absent and the read below finds the kind Missing.
      if (extract_block(kind, image, media_id, &key.quality, block.get(), size) == size &&
          !create_file(block_path, block.get(), size))
        return false;
    }

    if (!has_device_table(kind, job)) continue;
    const char* name = device_table_name(kind, job);
    if (!name) return false;
    // A kind without a table passes only when page output does without its file.
    const bool needed = page_output_reads(kind, job);
    HostBytes block;
    uint32_t block_size = 0;
    // The table is taken from the block file on disk, not from the block in memory.
    ReadResult read = read_file(block_path, block, block_size);
    if (read == ReadResult::NoMemory) return false;
    if (read == ReadResult::Missing) {
      if (needed) return false;
      continue;
    }

    const ctab_buffer container{block_size, block.get()};
    ctab_buffer table{0, nullptr};
    // The call with an empty table gives the table's size; any answer other than 1 stops the job.
    if (hbc2_extract_table(&container, &table, name) != 1) return false;
    if (table.size == 0) {
      if (needed) return false;
      continue;
    }
    HostBytes bytes = host_bytes(table.size);
    if (!bytes) return false;
    table.bytes = bytes.get();
    // This call fills the buffer; a failure here is tolerated only for a kind page output does not
    // read.
    if (hbc2_extract_table(&container, &table, name) == 1) {
      if (!create_file(table_path, bytes.get(), table.size)) return false;
    } else if (needed) {
      return false;
    }
  }
  return true;
}

}  // namespace orlw
