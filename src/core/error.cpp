// Error reporting; see error.h.
#include "core/error.h"

#include <cstdio>

namespace kv {

namespace {
ErrorReportHook report_hook;
}

void Error_SetReportHook(ErrorReportHook hook) {
  report_hook = std::move(hook);
}

void Error_Report(BrowserWindow* window, int pair, std::string_view first,
                  std::string_view second) {
  if (report_hook) report_hook(window, pair, first, second);
  // Until the message table and the Errors log exist, reports go to standard error.
  std::fprintf(stderr, "kestravon: error %d: %.*s %.*s\n", pair, static_cast<int>(first.size()),
               first.data(), static_cast<int>(second.size()), second.data());
}

}  // namespace kv
