/*
 * Reads a whole file in 64 KiB chunks, stopping once the text grows past the limit; a failed read
 * outranks TooLarge, and `error` holds errno only for a failed open or read.
 */
#include "host/text_file.h"

#include <cerrno>
#include <cstdio>

namespace plothost {

FileRead read_text_file(const std::string& path, size_t limit, std::string& text, int& error) {
  text.clear();
  error = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = errno;
    return FileRead::CannotOpen;
  }
  char buffer[65536];
  size_t n = 0;
  while (text.size() <= limit && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  // fread answers 0 at both end of file and failure, so ferror tells them apart.
  const bool read_failed = std::ferror(file) != 0;
  error = read_failed ? errno : 0;
  std::fclose(file);
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  if (read_failed) return FileRead::ReadError;
  return text.size() > limit ? FileRead::TooLarge : FileRead::Read;
}

}  // namespace plothost
