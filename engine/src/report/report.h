// SPDX-License-Identifier: Zlib
// The engine's messages to the program: why a call failed, or what the engine does without. Each
// goes to the program's handler (engOnError), else to stderr as one line, and is kept as the last
// message (engLastError). Every module that has something to say says it here, on the thread of
// the engine's calls; the core sets the handler. No module below it, includes nothing of ours.
#pragma once

#include <string>
#include <string_view>

namespace engine3d {

struct Reports {
  void (*handler)(const char* message, void* user) = nullptr;  // null: stderr
  void* user = nullptr;
  std::string last;           // engLastError; "" when none
  bool lastOnStderr = false;  // the last message went to stderr, not to a handler
};
Reports& reports();

void report(std::string_view message);
// As report, the message made as printf makes it.
void reportf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace engine3d
