// SPDX-License-Identifier: Zlib
// The player's settings file: lines of "key = value" read and written back as they were, unknown
// keys and comments included.
#include "store/settings.h"

#include "facade/file_kind.h"
#include "store/messages.h"
#include "store/safe_write.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace desktop {

namespace {

std::string trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return s.substr(a, b - a);
}

bool validKey(const std::string& k) {
  if (k.empty()) return false;
  return std::all_of(k.begin(), k.end(), [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-' || c == '.'; });
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Settings are a few lines; anything far larger is not a settings file.
constexpr std::size_t kMaxSettingsBytes = 64 * 1024;

}  // namespace

bool Settings::parse(const std::string& text, std::string& error) {
  std::vector<Line> lines;
  error.clear();
  if (text.size() > kMaxSettingsBytes) {
    error = "it is larger than a settings file can be";
    lines_.clear();
    return false;
  }
  if (text.find('\0') != std::string::npos) {
    error = "it holds binary data";
    lines_.clear();
    return false;
  }
  std::size_t pos = 0;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;  // a byte-order mark from some editors
  int number = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string raw = text.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    // Every carriage return before the newline belongs to the line ending, however many an editor
    // or a copy between systems has left: the line reads and is written back without them.
    while (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string t = trim(raw);
    Line line{raw, "", ""};
    if (!t.empty() && t[0] != '#' && t[0] != ';') {
      std::size_t eq = t.find('=');
      std::string key = eq == std::string::npos ? "" : trim(t.substr(0, eq));
      if (!validKey(key)) {
        // One bad line costs only itself.
        if (!error.empty()) error += "\n";
        error += "line " + std::to_string(number) + " is not \"key = value\"";
        continue;
      }
      line.key = key;
      line.value = trim(t.substr(eq + 1));
    }
    lines.push_back(std::move(line));
  }
  lines_ = std::move(lines);
  return error.empty();
}

bool Settings::load(const std::string& path) {
  path_ = path;
  lines_.clear();
  damaged_ = readOnly_ = false;
  notOurs_.clear();
  if (path.empty()) return true;
  // Read where a link points, but only ever written as the player's own plain file.
  struct stat lst {};
  if (::lstat(path.c_str(), &lst) == 0) {
    if (S_ISLNK(lst.st_mode)) notOurs_ = path + " is a symbolic link, so it is left as it is";
    else if (S_ISREG(lst.st_mode) && lst.st_uid != ::geteuid())
      notOurs_ = path + " belongs to another user, so it is left as it is";
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return true;  // no settings yet (or a link to nothing, which stays)
    warn("cannot read the settings " + path + ": " + std::strerror(errno) + "; using the defaults");
    readOnly_ = true;
    return false;
  }
  struct stat st {};
  std::string text;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const std::string what = ::fstat(fd, &st) == 0 ? "it is " + kindOf(st.st_mode) + ", not a file" : std::strerror(errno);
    ::close(fd);
    warn("cannot read the settings " + path + ": " + what + "; using the defaults");
    readOnly_ = true;
    return false;
  }
  bool ok = true;
  int why = 0;
  char buf[4096];
  while (text.size() <= kMaxSettingsBytes) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false, why = errno;
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!ok) {
    warn("cannot read the settings " + path + ": " + std::strerror(why) + "; using the defaults");
    readOnly_ = true;
    return false;
  }
  std::string error;
  if (!parse(text, error)) {
    damaged_ = true;
    if (lines_.empty() && error.find('\n') == std::string::npos && error.rfind("line ", 0) != 0) {
      warn("the settings " + path + " are damaged (" + error + "); using the defaults");
    } else {
      std::size_t at = 0;
      while (at <= error.size()) {
        std::size_t end = error.find('\n', at);
        if (end == std::string::npos) end = error.size();
        warn("the settings " + path + ": " + error.substr(at, end - at) + "; it is ignored");
        at = end + 1;
      }
    }
    return false;
  }
  return true;
}

std::optional<std::string> Settings::get(const std::string& key) const {
  for (auto it = lines_.rbegin(); it != lines_.rend(); ++it)
    if (it->key == key) return it->value;
  return std::nullopt;
}

bool Settings::getBool(const std::string& key, bool fallback) const {
  auto v = get(key);
  if (!v) return fallback;
  std::string s = lower(*v);
  if (s == "on" || s == "yes" || s == "true" || s == "1") return true;
  if (s == "off" || s == "no" || s == "false" || s == "0") return false;
  return fallback;
}

int Settings::getInt(const std::string& key, int lo, int hi, int fallback) const {
  auto v = get(key);
  if (!v || v->empty()) return fallback;
  const char* s = v->c_str();
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(s, &end, 10);
  if (end == s || *end != '\0') return fallback;
  if (errno == ERANGE || n < lo) return n < lo ? lo : hi;
  return n > hi ? hi : static_cast<int>(n);
}

bool Settings::set(const std::string& key, const std::string& value) {
  for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
    if (it->key != key) continue;
    if (it->value == value) return false;
    it->value = value;
    it->raw = key + " = " + value;
    return true;
  }
  if (lines_.empty()) lines_.push_back({"# Star Corridor settings: key = value. Unknown keys are kept.", "", ""});
  lines_.push_back({key + " = " + value, key, value});
  return true;
}

std::string Settings::text() const {
  std::string s;
  for (const auto& l : lines_) s += l.raw + "\n";
  return s;
}
bool Settings::save(std::string& error) {
  if (path_.empty()) {
    error = "there is no home folder to keep them in";
    return false;
  }
  if (readOnly_) {
    error = path_ + " could not be read, so it is left as it is";
    return false;
  }
  if (!notOurs_.empty()) {
    error = notOurs_;
    return false;
  }
  const std::string folderName = safefile::folderOf(path_), base = safefile::baseOf(path_);
  if (!safefile::makeFolders(folderName, error)) return false;
  // Every name below is taken within this folder and no link in it is followed.
  safefile::Folder folder(folderName);
  if (folder.fd < 0) {
    error = folderName + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  // A file or a folder made read-only is left alone, even by root (who could replace it).
  if (::fstat(folder.fd, &st) == 0 && safefile::noWriteBits(st)) {
    error = folderName + " is read-only, so the settings are left as they are";
    return false;
  }
  const bool exists = ::fstatat(folder.fd, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && S_ISLNK(st.st_mode)) {
    error = path_ + " is a symbolic link, so it is left as it is";
    return false;
  }
  if (exists && S_ISREG(st.st_mode) && safefile::noWriteBits(st)) {
    error = path_ + " is read-only, so it is left as it is";
    return false;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    error = path_ + " is " + kindOf(st.st_mode) + ", not a file";
    return false;
  }
  if (exists && st.st_uid != ::geteuid()) {
    error = path_ + " belongs to another user, so it is left as it is";
    return false;
  }
  // What the player wrote by hand is not thrown away: without a copy beside it, it stays.
  if (exists && damaged_ && safefile::keepAside(folder.fd, base, ".damaged").empty()) {
    error = path_ + ": " + std::strerror(errno);
    return false;
  }
  // Written whole beside the old file and renamed over it, as the score table and the replays are:
  // a crash leaves one or the other. A new file is the player's alone.
  const mode_t privateMode = 0600;
  int why = 0;
  switch (safefile::replaceAtomically(folder, base, text(), exists ? &st : nullptr, &why, &privateMode)) {
    case safefile::Replace::Done: break;
    case safefile::Replace::NoTemporary: error = folderName + ": " + std::strerror(why); return false;
    case safefile::Replace::NotAllowed:
    case safefile::Replace::Failed: error = path_ + ": " + std::strerror(why); return false;
  }
  damaged_ = false;
  return true;
}

void Settings::saveChanged() {
  std::string error;
  if (save(error) || toldFailure_) return;
  toldFailure_ = true;
  warn("cannot save the settings: " + error);
}

}  // namespace desktop
