// A support-web library of our own for the tests and the host program: it shows nothing and
// appends each request it is handed to the file that ORLW_SUPWEB_LOG names, one line each:
//   <model name>|<action>|<language>|<owner window>
#include <cstdio>
#include <cstdlib>

#include "ui/support_request.h"

extern "C" __attribute__((visibility("default"))) int Web_ShowPage(const orlw::SupportPageRequest* request) {
  const char* log = std::getenv("ORLW_SUPWEB_LOG");
  if (!request || !log) return 0;
  std::FILE* f = std::fopen(log, "a");
  if (!f) return 0;
  std::fprintf(f, "%.63s|%d|%d|%p\n", request->model_name, int(request->action), int(request->language),
               static_cast<void*>(request->owner));
  std::fclose(f);
  return 1;
}
