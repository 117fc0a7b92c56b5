// The host's files of text (drawings, settings) read whole, within a limit: a device or a huge
// file stops at the limit, and a read error or a folder is a failure, never an early end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/utf8.h"

namespace plothost {

enum class FileRead {
  Read,        // the file is in `text` whole
  CannotOpen,  // not opened; `error` holds errno
  ReadError,   // a read failed (a folder, say); `text` holds what came before, `error` errno
  TooLarge,    // more than `limit` bytes; `text` holds the first `limit` bytes and more
};

// A UTF-8 byte-order mark that starts the file is no part of its text: `text` starts after it.
FileRead read_text_file(const std::string& path, size_t limit, std::string& text, int& error);

// Bytes of a file, a path or an argument as a message shows them (common/utf8.h).
using orlw::utf8::printable;

}  // namespace plothost
