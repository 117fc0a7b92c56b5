// The property-file reader and the standard capabilities loader on arbitrary file contents:
// the bytes go to a file that PM_Object loads, then the capabilities are filled from it and
// the driver's own reads are made.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "heidi/ht_exception.h"
#include "plotcfg/ht_plotter_capabilities.h"
#include "propfile/pm_drc_caps_loader.h"
#include "propfile/pm_object.h"
#include "win32/text.h"

namespace {

char g_scratch[] = "/tmp/orlw-fuzz-property-XXXXXX";

// The file the inputs go through, made once and removed when the fuzzer exits.
const char* scratch_file() {
  static const bool made = [] {
    int fd = mkstemp(g_scratch);
    if (fd < 0) std::abort();
    close(fd);
    std::atexit([] { unlink(g_scratch); });
    return true;
  }();
  (void)made;
  return g_scratch;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = scratch_file();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);

  PM_Object file;
  try {
    file.load(wintext::from_utf8(path).c_str(), PM_Object::Text_File, L"\\");
  } catch (const HT_Exception&) {
    return 0;
  }
  HT_Std_Plotter_Capabilities caps;
  std::wstring error;
  PM_DRC_Caps_Loader::fill(file, caps, error);

  std::unique_ptr<PM_Iterator> it(file.newIterator(L"\\DPIA_directory", 1));
  PM_Object::NodeType type;
  while (it) {
    const wchar_t* name = it->nextNode(type);
    if (!name) break;
    std::wstring path_text = std::wstring(L"\\DPIA_directory\\") + name + L"\\descriptor";
    int bytes = file.getPropertySize(path_text.c_str(), -1);
    std::wstring text(size_t(bytes / 2), L'\0');
    if (file.GetProperty(path_text.c_str(), text.data(), bytes, -1)) {
      HT_String first, second;
      extract_compound_str_ex(text.c_str(), first, second);
    }
  }
  return 0;
}
