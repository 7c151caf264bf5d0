// SPDX-License-Identifier: Zlib
// Shared helpers for the front-end tests: a private working folder (so scores.dat is the test's
// own), score-file builders and a frame recorder that drives scripted input.
#pragma once

#include "classes.h"
#include "common/fixture.h"
#include "engine3d_testing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fe {

namespace fs = std::filesystem;
namespace T = engine3d::testing;

// A fresh temporary folder holding links to the run folder's assets; the test runs inside it.
class ScratchDir {
 public:
  ScratchDir() : old_(fs::current_path()) {
    std::string tmpl = (fs::temp_directory_path() / "sc_frontend_XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
    for (const char* sub : {"ships", "images", "textures", "sounds"}) {
      fs::path src = fs::path(SC_RUN_DIR) / sub;
      if (fs::exists(src)) fs::create_directory_symlink(src, dir_ / sub);
    }
    fs::current_path(dir_);
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::current_path(old_, ec);
    // Undo any permission games a test played so the folder can be removed.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto& e : fs::directory_iterator(dir_, ec)) {
      if (!e.is_symlink()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(dir_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const fs::path& path() const { return dir_; }

 private:
  fs::path old_;
  fs::path dir_;
};

inline void putLE32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// One record as scores.dat holds it.
inline std::string record(const std::string& name, std::uint32_t score) {
  std::string s;
  putLE32(s, static_cast<std::uint32_t>(name.size()));
  s += name;
  putLE32(s, score);
  return s;
}

using Entries = std::vector<std::pair<std::string, std::uint32_t>>;

// A whole file: the given entries, then ("-", 0) up to ten.
inline std::string scoreFile(Entries e) {
  while (e.size() < 10) e.emplace_back("-", 0);
  std::string s;
  for (auto& [n, v] : e) s += record(n, v);
  return s;
}

inline std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void spit(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Users for the tests about files of other users: only root can make them, so these tests run
// their parts as root only and skip elsewhere.
inline bool canSwitchUsers() { return ::geteuid() == 0; }
constexpr uid_t kOtherUser = 65534;   // owns the files that are not the player's ("nobody")
constexpr uid_t kPlayerUser = 65533;  // the player without root's rights

// Runs `body` in a child process as `uid` (group the same number, no other groups), so that
// permissions count as they do for a player; returns its exit status (body's result), or -1 when it
// did not end normally.
inline int runAs(uid_t uid, const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t kid = ::fork();
  if (kid < 0) return -1;
  if (kid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) std::_Exit(120);
    const int r = body();
    std::fflush(nullptr);
    std::_Exit(r);
  }
  int status = 0;
  if (::waitpid(kid, &status, 0) != kid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// A scratch folder those users can reach: the test's own folder under a world-readable parent.
inline void openPathFor(const fs::path& dir) {
  std::error_code ec;
  for (fs::path p = dir; !p.empty() && p != p.root_path(); p = p.parent_path())
    fs::permissions(p, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add, ec);
}

// A named pipe waits in open() for a writer: if whatever a test runs is still stuck after `secs`, this
// opens the pipe for writing once (and closes it), which releases a reader, and notes that it had to.
class PipeRescue {
 public:
  PipeRescue(std::string path, double secs) : path_(std::move(path)) {
    thread_ = std::thread([this, secs] {
      const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(secs);
      while (!done_ && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (done_) return;
      fired = true;
      for (int i = 0; i < 200 && !done_; ++i) {  // until the stuck side has let go
        int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }
  ~PipeRescue() { stop(); }
  void stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }
  std::atomic<bool> fired{false};

 private:
  std::string path_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

inline bool hasImage(const T::Frame& f, const std::string& file) {
  for (auto& i : f.images)
    if (i.file == file) return true;
  return false;
}
inline const T::DrawnImage* findImage(const T::Frame& f, const std::string& file) {
  for (auto& i : f.images)
    if (i.file == file) return &i;
  return nullptr;
}
inline const T::DrawnText* findText(const T::Frame& f, const std::string& text) {
  for (auto& t : f.texts)
    if (t.text == text) return &t;
  return nullptr;
}

// Width of a text in a font, as the engine measures it (a centred text is recorded at its left
// edge: centre minus half of this).
inline int textWidth(const char* font, int height, const std::string& text) {
  Font f(font, height, 0, 0, 0);
  engSetFont(f.font());
  return engStringWidth(text.c_str());
}
inline bool centredOn(const T::DrawnText& t, int cx) {
  return t.centreX && t.x == cx - textWidth(t.font.c_str(), t.height, t.text) / 2;
}

// Which screen a recorded frame belongs to.
// Other is a frame with nothing recognisable on it, such as the cleared screen before the name
// entry, or the one flipped by the menu as it comes back from a screen of its own; the game-over
// overlay, a few texts over the last frame played, counts as Other too.
enum class Screen { Menu, Instructions, Table, Play, Pause, Entry, Other };
inline void PrintTo(Screen s, std::ostream* os) {
  static const char* const names[] = {"Menu", "Instructions", "Table", "Play", "Pause", "Entry", "Other"};
  *os << names[static_cast<int>(s)];
}
inline Screen screenOf(const T::Frame& f) {
  if (f.rendered3d) return Screen::Play;
  // The options and controls screens draw over the title's background, with their own heading
  // (optionsScreenOf tells them apart).
  if (findText(f, "OPTIONS") || findText(f, "CONTROLS")) return Screen::Other;
  if (hasImage(f, "images/title.bmp")) return Screen::Menu;
  if (hasImage(f, "images/instructions.bmp")) return Screen::Instructions;
  if (findText(f, "High Scores:")) return Screen::Table;
  if (hasImage(f, "images/pause.bmp")) return Screen::Pause;
  for (auto& t : f.texts)
    if (t.text.rfind("You have a high score!  Enter your name: ", 0) == 0) return Screen::Entry;
  return Screen::Other;
}

// The options screen's frames and the controls screen's, which screenOf counts as Other.
enum class OptionsScreen { None, Options, Controls };
inline OptionsScreen optionsScreenOf(const T::Frame& f) {
  if (findText(f, "OPTIONS")) return OptionsScreen::Options;
  if (findText(f, "CONTROLS")) return OptionsScreen::Controls;
  return OptionsScreen::None;
}

// Records every flipped frame and hands it to a script, which queues input. A run that goes on
// far longer than the script meant is ended by hammering Esc (and a line end for a name entry),
// so a broken screen fails the test instead of hanging it.
class Recorder {
 public:
  using Step = std::function<void(const T::Frame&, long index)>;
  explicit Recorder(Step step, long limit = 5000) : step_(std::move(step)), limit_(limit) {
    T::onFlip([this](const T::Frame& f) { onFrame(f); });
  }
  std::vector<T::Frame> frames;
  std::vector<double> times;  // the virtual clock at each flip
  bool overran = false;

  std::vector<Screen> screens() const {
    std::vector<Screen> s;
    for (auto& f : frames) s.push_back(screenOf(f));
    return s;
  }
  long count(Screen s) const {
    long n = 0;
    for (auto& f : frames) n += screenOf(f) == s;
    return n;
  }

 private:
  void onFrame(const T::Frame& f) {
    frames.push_back(f);
    times.push_back(T::now());
    long i = static_cast<long>(frames.size()) - 1;
    if (i >= limit_) {
      overran = true;
      T::tapKey(kKeyEsc);
      T::typeText("\n");
      return;
    }
    if (step_) step_(frames.back(), i);
  }
  Step step_;
  long limit_;
};

// One game between two visits to the title menu, as a player goes through the screens: the pointer
// on Play and a click on the menu's third frame, a name typed at the entry, the table left with
// Enter on its second frame (after `leavingTable`), then Quit from the menu the same way. `play`
// scripts the game and its pause; it is handed no other screen.
class OneRound {
 public:
  using Script = std::function<void(const T::Frame&, long index)>;
  explicit OneRound(Script play, std::function<void()> leavingTable = {})
      : play_(std::move(play)), leavingTable_(std::move(leavingTable)) {}
  void operator()(const T::Frame& f, long i) {
    switch (screenOf(f)) {
      case Screen::Menu:
        if (menus_ == 0) T::moveMouse(quitting_ ? 200 : 400, quitting_ ? 400 : 260);
        if (++menus_ == 3) T::clickMouse(1);
        return;
      case Screen::Play:
      case Screen::Pause: play_(f, i); return;
      case Screen::Entry: T::typeText("Bot\n"); return;
      case Screen::Table:
        if (++tables_ == 2) {
          if (leavingTable_) leavingTable_();
          T::tapKey(kKeyEnter);
          quitting_ = true;
          menus_ = 0;
        }
        return;
      default: return;
    }
  }

 private:
  Script play_;
  std::function<void()> leavingTable_;
  long menus_ = 0, tables_ = 0;
  bool quitting_ = false;
};

// The player's ship as the scene holds it: its x, and whether it is shown (none: no ship).
inline std::optional<float> shipX() {
  for (auto& e : T::entities())
    if (e.file == "ships/shippl.x") return e.x;
  return std::nullopt;
}
inline std::optional<bool> shipVisible() {
  for (auto& e : T::entities())
    if (e.file == "ships/shippl.x") return e.visible;
  return std::nullopt;
}

// Steers the ship at the nearest enemy ahead, as a player chasing points (or a ram) would.
inline void steerAtNearestEnemy(bool fire, bool& firing, int& heldX, int& heldY) {
  if (fire != firing) {
    fire ? T::pressKey(kKeySpace) : T::releaseKey(kKeySpace);
    firing = fire;
  }
  float px = 0, py = 0, tx = 0, ty = 1, best = 1e9f;
  for (auto& e : T::entities()) {
    if (e.kind != "mesh") continue;
    if (e.file == "ships/shippl.x") {
      px = e.x, py = e.y;
    } else if (e.file.rfind("ships/enemy", 0) == 0 && e.z > 1 && e.z < best) {
      best = e.z, tx = e.x, ty = e.y;
    }
  }
  auto steer = [](int neg, int pos, float d, int& held) {
    int want = d < -0.3f ? neg : d > 0.3f ? pos : 0;
    if (want == held) return;
    if (held) T::releaseKey(held);
    if (want) T::pressKey(want);
    held = want;
  };
  steer(kKeyLeft, kKeyRight, tx - px, heldX);
  steer(kKeyDown, kKeyUp, ty - py, heldY);
}

// The whole program on a headless engine in a scratch folder, with run-time errors thrown and the
// random source seeded.
class ProgramTest : public ::testing::Test {
 protected:
  static void startEngine(unsigned seed = 20261218u) {
    T::reset();
    T::useHeadless();
    T::onRuntimeError([](const std::string& msg) { throw RuntimeErrorThrown(msg); });
    fixRandSeed(seed);
  }
  void SetUp() override { startEngine(); }
  void TearDown() override { T::reset(); }

  ScratchDir dir;
};

// A headless engine and a world inside a scratch folder, for driving the screens directly.
class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::make_unique<ScratchDir>();
    T::reset();
    T::useHeadless();
    T::onRuntimeError([](const std::string& msg) { throw RuntimeErrorThrown(msg); });
    master = new Master(800, 600, 32, 1, true);
    setRandSeed(12345u);
    galaxy = new Space(master);
  }
  void TearDown() override {
    delete galaxy;
    delete master;
    T::reset();
    dir.reset();
  }
  std::unique_ptr<ScratchDir> dir;
  Master* master = nullptr;
  Space* galaxy = nullptr;
};

}  // namespace fe
