// SPDX-License-Identifier: Zlib
// The user's own folders, as the freedesktop rules name them.
#include "program/user_folders.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace desktop {

namespace {

// An environment variable that names a folder, as the freedesktop rules read them: only an
// absolute path counts.
std::string absoluteEnv(const char* name) {
  const char* v = std::getenv(name);
  if (!v || v[0] != '/') return "";
  return v;
}

std::string homeFolder() {
  std::string home = absoluteEnv("HOME");
  if (!home.empty()) return home;
  if (const struct passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
  return "";
}

std::string userFolder(const char* var, const char* fallback) {
  std::string dir = absoluteEnv(var);
  if (!dir.empty()) return dir;
  std::string home = homeFolder();
  if (home.empty()) return "";
  return home + "/" + fallback;
}

}  // namespace

std::string userDataHome() { return userFolder("XDG_DATA_HOME", ".local/share"); }
std::string userConfigHome() { return userFolder("XDG_CONFIG_HOME", ".config"); }

}  // namespace desktop
