// The installed game: command line, art lookup, the user's folders, the score table's place and the
// settings file.
#include "program/startup.h"

#include "facade/entities.h"
#include "facade/file_kind.h"
#include "facade/sound.h"
#include "world/player.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef SC_VERSION
#define SC_VERSION "0"
#endif

namespace fs = std::filesystem;

namespace desktop {

namespace {

constexpr const char* kProgram = "starcorridor";

void warn(const std::string& line) {
  std::fprintf(stderr, "%s: %s\n", kProgram, line.c_str());
  std::fflush(stderr);
}

std::string folderOf(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool isDir(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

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

bool writeAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (w == 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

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

std::string g_scoreFile = "scores.dat";
std::string g_scoreProblem;

// The one start-up whose window is open, for the engine's full-screen notice, which carries no
// context of its own. Everything else reaches the start-up through the screens (Space::desk).
Startup* g_startup = nullptr;

}  // namespace

// ---- command line ----------------------------------------------------------------------------

bool parseCommandLine(int argc, const char* const* argv, Options& out, std::string& error) {
  out = Options{};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i] ? argv[i] : "";
    if (a == "--help" || a == "-h") {
      out.help = true;
    } else if (a == "--version") {
      out.version = true;
    } else if (a == "--fullscreen") {
      out.fullscreen = true;
    } else if (a == "--windowed") {
      out.fullscreen = false;
    } else if (a == "--mute") {
      out.mute = true;
    } else if (a == "--show-fps") {
      out.showFps = true;
    } else if (a == "--classic") {
      out.classic = true;
    } else if (a == "--replay" || a.rfind("--replay=", 0) == 0) {
      const std::string file = a == "--replay" ? (i + 1 < argc && argv[i + 1] ? argv[++i] : "") : a.substr(9);
      if (file.empty()) {
        error = "--replay needs a file";
        return false;
      }
      out.replayFile = file;
    } else if (a == "--data" || a.rfind("--data=", 0) == 0) {
      std::string dir;
      if (a == "--data") {
        if (i + 1 >= argc || !argv[i + 1]) {
          error = "--data needs a folder";
          return false;
        }
        dir = argv[++i];
      } else {
        dir = a.substr(7);
      }
      if (dir.empty()) {
        error = "--data needs a folder";
        return false;
      }
      out.dataDir = dir;
    } else if (!a.empty() && a[0] == '-') {
      error = "unknown switch " + a;
      return false;
    } else {
      error = "unexpected argument " + a;
      return false;
    }
  }
  return true;
}

// The art's folder relative to the program's, as the install lays them out (cmake/engine3dInstall.cmake).
#ifndef SC_DATA_FROM_BIN
#define SC_DATA_FROM_BIN "../share/starcorridor"
#endif

std::string usageText() {
  return "Usage: starcorridor [switches]\n"
         "A 3D arcade space shooter.\n"
         "\n"
         "  --fullscreen   start in full screen (for this run)\n"
         "  --windowed     start in a window (for this run)\n"
         "  --data DIR     take the game's art from DIR before any other folder\n"
         "  --mute         start with the sound off (for this run; M turns it on)\n"
         "  --show-fps     frame-rate counter in play (F3 shows or hides it); also prints\n"
         "                 \"fps N\" on stdout once a second\n"
         "  --classic      one frame a world step (25 a second), as the game first drew\n"
         "  --replay FILE  watch a recorded game (Esc leaves, P pauses, Space or Right held\n"
         "                 plays it at twice the speed), then exit\n"
         "  --version      print the version and exit\n"
         "  -h, --help     print this help and exit\n"
         "\n"
         "Art is looked for in: --data DIR, the folder the game starts in, $STARCORRIDOR_DATA,\n"
         "then " SC_DATA_FROM_BIN " beside the program.\n"
         "Settings: $XDG_CONFIG_HOME/starcorridor/settings.ini (~/.config/starcorridor/);\n"
         "the title menu's Options (or O) sets them and the controls of play.\n"
         "Scores: scores.dat beside the art when the game runs from its own writable art folder,\n"
         "else $XDG_DATA_HOME/starcorridor/scores.dat (~/.local/share/starcorridor/).\n"
         "Replays: last.replay beside scores.dat is the last game played; replays/ beside it\n"
         "holds the games behind the score table's entries (Space on the table watches one).\n";
}

std::string versionText() { return std::string("starcorridor ") + SC_VERSION + "\n"; }

// ---- art lookup --------------------------------------------------------------------------------

std::vector<Candidate> artCandidates(const std::string& dataDir, const std::string& startDir, const char* envDir,
                                     const std::string& exePath) {
  std::vector<Candidate> c;
  auto fromStart = [&](const std::string& d) { return d[0] == '/' ? d : (fs::path(startDir) / d).lexically_normal().string(); };
  if (!dataDir.empty()) c.push_back({fromStart(dataDir), "--data"});
  c.push_back({startDir, "the folder it was started in"});
  if (envDir && *envDir) c.push_back({fromStart(envDir), "$STARCORRIDOR_DATA"});
  if (!exePath.empty() && exePath[0] == '/') {
    fs::path share = fs::path(exePath).parent_path() / SC_DATA_FROM_BIN;
    c.push_back({share.lexically_normal().string(), "beside the executable"});
  }
  return c;
}

bool hasArt(const std::string& dir) { return isDir(dir + "/ships"); }

// Linux names the running program's file in /proc.
std::string executablePath() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  buf[n] = '\0';
  return buf;
}

// ---- the user's folders ------------------------------------------------------------------------

std::string userDataHome() { return userFolder("XDG_DATA_HOME", ".local/share"); }
std::string userConfigHome() { return userFolder("XDG_CONFIG_HOME", ".config"); }

bool makeFolders(const std::string& dir, std::string& error) {
  if (dir.empty()) {
    error = "there is no home folder";
    return false;
  }
  std::string sofar;
  std::size_t pos = 0;
  while (pos <= dir.size()) {
    std::size_t next = dir.find('/', pos);
    if (next == std::string::npos) next = dir.size();
    sofar = dir.substr(0, next);
    pos = next + 1;
    if (sofar.empty()) continue;  // the root
    // Nothing is made inside a folder without write permission, even by root (who may write there).
    struct stat st {};
    if (::lstat(sofar.c_str(), &st) != 0 && errno == ENOENT) {
      const std::string parent = folderOf(sofar);
      if (::stat(parent.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        error = parent + " is read-only";
        return false;
      }
    }
    if (::mkdir(sofar.c_str(), 0700) != 0 && errno != EEXIST) {
      error = sofar + ": " + std::strerror(errno);
      return false;
    }
  }
  if (!isDir(dir)) {
    error = dir + " is not a folder";
    return false;
  }
  return true;
}

// ---- the score table's place --------------------------------------------------------------------

const std::string& scoreFilePath() { return g_scoreFile; }
void setScoreFilePath(const std::string& path) { g_scoreFile = path; }

namespace {

std::string absoluteTable() {
  std::string file = g_scoreFile;
  char buf[4096];
  if (!file.empty() && file[0] != '/' && ::getcwd(buf, sizeof buf)) file = std::string(buf) + "/" + file;
  return file;
}

void addProblem(const std::string& line) {
  if (g_scoreProblem.find(line) != std::string::npos) return;  // said once is enough
  if (!g_scoreProblem.empty()) g_scoreProblem += "\n";
  g_scoreProblem += line;
}

}  // namespace

void scoreNotSaved() {
  const std::string file = absoluteTable();
  warn("the score could not be saved: " + file + " cannot be written");
  addProblem("Your score could not be saved: " + folderOf(file) + " cannot be written.");
}

void scoreNotSaved(const std::string& why) {
  warn("the score could not be saved to " + absoluteTable() + ": " + why);
  addProblem("Your score could not be saved: " + why + ".");
}

void scoreNotice(const std::string& text) {
  warn(text);
  addProblem(text);
}

std::string takeScoreProblem() {
  std::string p;
  p.swap(g_scoreProblem);
  return p;
}

// ---- messages ------------------------------------------------------------------------------------

std::string printable(const std::string& text, std::size_t most) {
  std::string out;
  std::size_t i = 0;
  auto escape = [&](unsigned char c) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02x", c);
    out += hex;
  };
  while (i < text.size() && out.size() < most) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The length of the UTF-8 character that starts here, 0 where none does.
    std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (n > 1 && (i + n > text.size() || c == 0xC0 || c == 0xC1 || c > 0xF4)) n = 0;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) n = 0;
    const bool c1 = n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
    if (n == 0 || c1 || c < 0x20 || c == 0x7F) {
      escape(c);
      ++i;
    } else {
      out.append(text, i, n);
      i += n;
    }
  }
  if (i < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

// ---- files kept aside ---------------------------------------------------------------------------

namespace {

// A copy byte for byte, where the file system takes no second name for a file.
bool copyInto(int dirfd, const std::string& from, const std::string& to) {
  const int in = ::openat(dirfd, from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return false;
  const int out = ::openat(dirfd, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (!writeAll(out, buf, static_cast<std::size_t>(n))) {
      ok = false;
      break;
    }
  }
  if (ok) ok = ::fsync(out) == 0;
  if (::close(out) != 0) ok = false;
  ::close(in);
  if (!ok) ::unlinkat(dirfd, to.c_str(), 0);
  return ok;
}

}  // namespace

std::string keepAside(int dirfd, const std::string& name, const std::string& suffix) {
  for (int n = 0; n < 1000; ++n) {
    const std::string to = name + suffix + (n ? "." + std::to_string(n) : "");
    // A second name for the same file: the file stays where it is until it is replaced whole.
    if (::linkat(dirfd, name.c_str(), dirfd, to.c_str(), 0) == 0) return to;
    if (errno == EEXIST) continue;
    struct stat st {};
    if (::fstatat(dirfd, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) continue;
    return copyInto(dirfd, name, to) ? to : "";
  }
  return "";
}

// ---- settings --------------------------------------------------------------------------------------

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
  const std::string folder = folderOf(path_);
  const std::string base = path_.substr(path_.rfind('/') == std::string::npos ? 0 : path_.rfind('/') + 1);
  if (!makeFolders(folder, error)) return false;
  // Every name below is taken within this folder and no link in it is followed.
  const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) {
    error = folder + ": " + std::strerror(errno);
    return false;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{dfd};
  struct stat st {};
  // A file or a folder made read-only is left alone, even by root (who could replace it).
  if (::fstat(dfd, &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    error = folder + " is read-only, so the settings are left as they are";
    return false;
  }
  const bool exists = ::fstatat(dfd, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && S_ISLNK(st.st_mode)) {
    error = path_ + " is a symbolic link, so it is left as it is";
    return false;
  }
  if (exists && S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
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

  // Written whole beside the old file and renamed over it: a crash leaves one or the other.
  static unsigned counter = 0;
  std::string tmp;
  int fd = -1;
  for (int tries = 0; tries < 100 && fd < 0; ++tries) {
    tmp = base + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(++counter);
    fd = ::openat(dfd, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = folder + ": " + std::strerror(errno);
    return false;
  }
  const std::string data = text();
  bool ok = writeAll(fd, data.data(), data.size());
  if (ok) ok = ::fchmod(fd, exists ? (st.st_mode & 07777) : 0600) == 0;
  if (ok) ok = ::fsync(fd) == 0;
  int saved = errno;
  if (::close(fd) != 0 && ok) ok = false, saved = errno;
  if (ok && exists && damaged_ && keepAside(dfd, base, ".damaged").empty()) {
    // What the player wrote by hand is not thrown away: without a copy beside it, it stays.
    ok = false, saved = errno;
  }
  if (ok && ::renameat(dfd, tmp.c_str(), dfd, base.c_str()) != 0) ok = false, saved = errno;
  if (!ok) {
    ::unlinkat(dfd, tmp.c_str(), 0);
    error = path_ + ": " + std::strerror(saved);
    return false;
  }
  damaged_ = false;
  ::fsync(dfd);
  return true;
}

void Settings::saveChanged() {
  std::string error;
  if (save(error) || toldFailure_) return;
  toldFailure_ = true;
  warn("cannot save the settings: " + error);
}

// ---- start-up --------------------------------------------------------------------------------------

void applyView(PlShip* player, int view) {
  if (!player || view == player->view) return;
  // As the V key switches it (PlShip::move); the cockpit camera follows the ship from the next step.
  player->view = view;
  if (view == 0) {
    player->camera->position(0, 3, -10, 1);
    player->camera->rotate(15, 0, 0, 1);
    player->ship->show();
  } else {
    player->camera->position(player->ship->x(), player->ship->y(), player->ship->z(), 1);
    player->camera->rotate(0, 0, 0, 1);
    player->ship->hide();
  }
}

int Startup::begin(int argc, const char* const* argv) {
  std::string error;
  if (!parseCommandLine(argc, argv, options, error)) {
    std::fprintf(stderr, "%s: %s\n%s", kProgram, error.c_str(), usageText().c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(usageText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs(versionText().c_str(), stdout);
    return 0;
  }

  // The art: the first folder on the list that has it.
  char buf[4096];
  const std::string start = ::getcwd(buf, sizeof buf) ? buf : ".";
  // The game changes into its art folder: a replay named from here is found from here.
  if (!options.replayFile.empty() && options.replayFile[0] != '/') options.replayFile = start + "/" + options.replayFile;
  const std::vector<Candidate> tried = artCandidates(options.dataDir, start, std::getenv("STARCORRIDOR_DATA"),
                                                     executablePath());
  const Candidate* chosen = nullptr;
  for (const auto& c : tried) {
    if (hasArt(c.dir)) {
      chosen = &c;
      break;
    }
  }
  if (!chosen) {
    std::string msg = std::string(kProgram) + ": cannot find the game's art (a folder with ships/ in it). Tried:\n";
    for (const auto& c : tried) msg += "  " + c.dir + "  (" + c.why + ")\n";
    msg += "Run it from its art folder, install it, or name the folder with --data DIR or STARCORRIDOR_DATA.\n";
    std::fputs(msg.c_str(), stderr);
    return 1;
  }
  if (!options.dataDir.empty() && chosen != &tried.front())
    warn("no game art in " + tried.front().dir + " (--data); using " + chosen->dir);
  // The game reads its files by their names relative to the working folder.
  std::error_code ec;
  const bool fromStart = fs::equivalent(chosen->dir, start, ec);
  if (!fromStart && ::chdir(chosen->dir.c_str()) != 0) {
    warn("cannot enter " + chosen->dir + ": " + std::strerror(errno));
    return 1;
  }

  // The score table stays beside the art when the game runs from its own writable art folder, as it
  // always has; an installed game keeps it in the player's data folder.
  if (fromStart && ::access(".", W_OK) == 0) {
    setScoreFilePath("scores.dat");
  } else {
    const std::string home = userDataHome();
    const std::string dir = home.empty() ? "" : home + "/starcorridor";
    if (!makeFolders(dir, error)) warn("no folder for the score table: " + error);
    setScoreFilePath(dir.empty() ? "scores.dat" : dir + "/scores.dat");
  }

  const std::string config = userConfigHome();
  settings.load(config.empty() ? "" : config + "/starcorridor/settings.ini");
  view_ = settings.get(kView).value_or("chase") == "cockpit" ? 1 : 0;
  return -1;
}

Startup::~Startup() {
  if (g_startup != this) return;
  engOnFullscreen(nullptr);
  g_startup = nullptr;
}

void Startup::beforeWindow() {
  g_startup = this;
  engAppIcon("images/icon.bmp");
  engSetFullscreen(options.fullscreen.value_or(settings.getBool(kFullscreen, false)) ? 1 : 0);
  engOnFullscreen([](int on) {
    if (g_startup && g_startup->settings.setBool(kFullscreen, on != 0)) g_startup->settings.saveChanged();
  });
  soundOn_ = settings.getBool(kSound, true);
  volume_ = settings.getInt(kVolume, 0, 100, 100);
  setsoundvolume(volume_);
  seteffectsvolume(settings.getInt(kEffectsVolume, 0, 100, 100));
  setmusicvolume(settings.getInt(kMusicVolume, 0, 100, 100));
  setsoundon(soundOn_ && !options.mute);
  if (options.mute) soundOn_ = false;  // from here on, the state the player sees
}

void Startup::soundChanged() {
  bool changed = false;
  if (soundon() != soundOn_) {
    soundOn_ = soundon();
    changed |= settings.setBool(kSound, soundOn_);
  }
  if (soundvolume() != volume_) {
    volume_ = soundvolume();
    changed |= settings.set(kVolume, std::to_string(volume_));
  }
  if (changed) settings.saveChanged();
}

void Startup::afterWindow() {
  // A value that names no key comes back in the message: it reaches it cleaned and cut short (no
  // key's or control's name has a control byte, or is anywhere near that long).
  const std::string problem = bindings.read([this](const std::string& key) -> std::optional<std::string> {
    const std::optional<std::string> v = settings.get(key);
    return v ? std::optional<std::string>(printable(*v)) : std::nullopt;
  });
  if (!problem.empty()) warn(problem);
}

void Startup::setView(int view) {
  view_ = view == 1 ? 1 : 0;
  if (settings.set(kView, view_ == 1 ? "cockpit" : "chase")) settings.saveChanged();
}

void Startup::setFlag(const char* key, bool on) {
  if (settings.setBool(key, on)) settings.saveChanged();
}

void Startup::levelsChanged() {
  bool changed = settings.set(kEffectsVolume, std::to_string(effectsvolume()));
  changed |= settings.set(kMusicVolume, std::to_string(musicvolume()));
  if (changed) settings.saveChanged();
}

void Startup::bindingsChanged() {
  bool changed = false;
  bindings.write([&](const std::string& key, const std::string& value) { changed |= settings.set(key, value); });
  if (changed) settings.saveChanged();
}

bool Startup::classic() const { return options.classic || settings.getBool(kClassic, false); }
bool Startup::showFps() const { return options.showFps || settings.getBool(kShowFps, false); }

void Startup::gameStarts(PlShip* player) { applyView(player, view_); }

void Startup::watch(PlShip* player) {
  if (!player || player->view == view_) return;
  view_ = player->view;
  if (settings.set(kView, view_ == 1 ? "cockpit" : "chase")) settings.saveChanged();
}

}  // namespace desktop
