// SPDX-License-Identifier: Zlib
#include "report/report.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace engine3d {

namespace {
// Never destroyed, as the engine's other state: a message may come while a program exits.
Reports& g_reports = *new Reports;
}  // namespace

Reports& reports() { return g_reports; }

void report(std::string_view message) {
  Reports& R = g_reports;
  R.last.assign(message);
  if (R.handler) {
    R.lastOnStderr = false;
    // The handler's own engine calls may report again and replace `last` under it.
    const std::string copy = R.last;
    R.handler(copy.c_str(), R.user);
  } else {
    std::fprintf(stderr, "%s\n", R.last.c_str());
    std::fflush(stderr);
    R.lastOnStderr = true;
  }
}

void reportf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  if (n > 0) {
    std::vector<char> buf(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), format, again);
    text.assign(buf.data(), static_cast<std::size_t>(n));
  }
  va_end(again);
  report(text);
}

}  // namespace engine3d
