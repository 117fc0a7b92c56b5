#include "host/text_file.h"

#include <cerrno>
#include <cstdio>

#include "common/utf8.h"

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
  const bool read_failed = std::ferror(file) != 0;
  error = read_failed ? errno : 0;
  std::fclose(file);
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  if (read_failed) return FileRead::ReadError;
  return text.size() > limit ? FileRead::TooLarge : FileRead::Read;
}

std::string printable(std::string_view bytes) {
  std::string shown;
  for (size_t i = 0; i < bytes.size();) {
    const size_t start = i;
    uint32_t c = 0;
    if (orlw::utf8::next(bytes, i, c) && c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) {
      shown.append(bytes.substr(start, i - start));
      continue;
    }
    i = start + 1;
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(uint8_t(bytes[start])));
    shown += escaped;
  }
  return shown;
}

}  // namespace plothost
