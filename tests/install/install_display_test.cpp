// SPDX-License-Identifier: Zlib
// The game as a user gets it: installed into a prefix of its own with cmake --install, then run
// from / on a display of this test's own (Xvfb with a small window manager, so that full screen and
// the window icon behave as on a desktop), played through the keyboard and mouse as a person would.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Env = std::map<std::string, std::string>;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void spit(const fs::path& p, const std::string& s) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << s;
}

void pauseFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// A program started with exactly the given environment, its output going to files.
class Process {
 public:
  Process(const std::vector<std::string>& argv, const Env& env, const fs::path& cwd, const fs::path& outDir) {
    static int serial = 0;
    const std::string base = (outDir / (fs::path(argv[0]).filename().string() + "_" + std::to_string(++serial))).string();
    outFile_ = base + ".out";
    errFile_ = base + ".err";
    std::vector<std::string> envStrings;
    for (auto& [k, v] : env) envStrings.push_back(k + "=" + v);
    std::vector<char*> args, envp;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setpgid(0, 0);
      int out = ::open(outFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = ::open(errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int in = ::open("/dev/null", O_RDONLY);
      if (out < 0 || err < 0 || in < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(126);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(err, 2);
      ::execvpe(args[0], args.data(), envp.data());
      ::_exit(127);
    }
  }
  ~Process() {
    if (pid_ > 0 && !status_) {
      ::kill(-pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // The exit status, or nothing when it is still running after `seconds`.
  std::optional<int> wait(double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!status_) {
      int st = 0;
      pid_t r = ::waitpid(pid_, &st, WNOHANG);
      if (r == pid_) {
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        break;
      }
      if (std::chrono::steady_clock::now() > until) return std::nullopt;
      pauseFor(0.05);
    }
    return status_;
  }
  bool running() { return !wait(0); }
  void stop() {
    if (pid_ > 0 && !status_) {
      ::kill(-pid_, SIGTERM);
      if (!wait(5)) {
        ::kill(-pid_, SIGKILL);
        wait(5);
      }
    }
  }
  void signal(int sig) {
    if (pid_ > 0 && !status_) ::kill(pid_, sig);
  }
  std::string out() const { return slurp(outFile_); }
  std::string err() const { return slurp(errFile_); }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string outFile_, errFile_;
};

struct Result {
  int status = -1;
  std::string out, err;
};

class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/sc_install_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    prefix_ = root_ / "prefix";
    fs::create_directories(root_ / "logs");
    Result r = runQuiet({SC_CMAKE, "--install", SC_BUILD_DIR, "--prefix", prefix_.string()}, baseEnv(), "/", 120);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    if (!::getenv("SC_KEEP_INSTALL")) fs::remove_all(root_, ec);
  }
  void SetUp() override {
    for (const char* sub : {"home", "data", "config"}) fs::remove_all(root_ / sub);
  }
  void TearDown() override {
    if (game_) game_->stop();
    if (wm_) wm_->stop();
    game_.reset();
    wm_.reset();
    killServer();
  }

  // What every child gets: no more of this process's environment than the tools need.
  static Env baseEnv() {
    Env e;
    for (const char* k : {"PATH", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
      if (const char* v = ::getenv(k)) e[k] = v;
    // The OpenGL driver's own allocations are not ours to chase (as for every display test).
    e["ASAN_OPTIONS"] = "detect_leaks=0:strict_string_checks=1";
    return e;
  }
  static Result runQuiet(const std::vector<std::string>& argv, const Env& env, const fs::path& cwd, double timeout) {
    Process p(argv, env, cwd, root_ / "logs");
    Result r;
    auto st = p.wait(timeout);
    r.status = st.value_or(-1);
    r.out = p.out();
    r.err = p.err();
    return r;
  }
  // The user's folders, fresh for each test.
  Env userEnv() {
    Env e = baseEnv();
    e["HOME"] = (root_ / "home").string();
    e["XDG_DATA_HOME"] = (root_ / "data").string();
    e["XDG_CONFIG_HOME"] = (root_ / "config").string();
    e["LIBGL_ALWAYS_SOFTWARE"] = "1";
    if (!display_.empty()) e["DISPLAY"] = display_;
    fs::create_directories(root_ / "home");
    return e;
  }
  Result game(const std::vector<std::string>& args, double timeout = 30) {
    std::vector<std::string> argv = {(prefix_ / "bin" / "starcorridor").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return runQuiet(argv, userEnv(), "/", timeout);
  }
  Result tool(const std::vector<std::string>& argv, double timeout = 30) { return runQuiet(argv, userEnv(), "/", timeout); }

  // ---- a display of our own --------------------------------------------------------------------
  void startDisplay() {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
      ::setpgid(0, 0);
      ::close(fds[0]);
      int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    serverPid_ = pid;
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    display_ = ":" + number;
    wm_ = std::make_unique<Process>(std::vector<std::string>{"openbox", "--sm-disable"}, userEnv(), "/", root_ / "logs");
    // Wait until the window manager has taken the screen.
    for (int i = 0; i < 100; ++i) {
      if (tool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).out.find("window id") != std::string::npos) break;
      pauseFor(0.1);
    }
  }
  static void killServer() {
    if (serverPid_ > 0) {
      ::kill(-serverPid_, SIGTERM);
      ::waitpid(serverPid_, nullptr, 0);
      serverPid_ = -1;
    }
  }

  // Starts the installed game from / and waits for its window.
  void launch(const std::vector<std::string>& args = {}) {
    std::vector<std::string> argv = {(prefix_ / "bin" / "starcorridor").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    game_ = std::make_unique<Process>(argv, userEnv(), "/", root_ / "logs");
    Result r = tool({"xdotool", "search", "--sync", "--name", "^Star Corridor$"}, 60);
    std::istringstream ids(r.out);
    ids >> window_;
    ASSERT_FALSE(window_.empty()) << "no game window appeared\n" << game_->err();
    pauseFor(2);  // the menu's first frames
    tool({"xdotool", "windowactivate", "--sync", window_});
  }
  struct Geometry {
    int x = 0, y = 0, w = 0, h = 0;
  };
  // Where the window's own area (the canvas, in a window) lies on the screen.
  Geometry geometry() {
    Result r = tool({"xwininfo", "-id", window_});
    Geometry g;
    auto field = [&](const std::string& name) {
      auto at = r.out.find(name + ":");
      return at == std::string::npos ? 0 : std::atoi(r.out.c_str() + at + name.size() + 1);
    };
    g.x = field("Absolute upper-left X");
    g.y = field("Absolute upper-left Y");
    g.w = field("Width");
    g.h = field("Height");
    return g;
  }
  // The settings file once it says `want` (it is written as the switch happens), or as it is after a while.
  std::string settingsOnceThey(const std::string& want) {
    fs::path file = root_ / "config" / "starcorridor" / "settings.ini";
    for (int i = 0; i < 50 && slurp(file) != want; ++i) pauseFor(0.1);
    return slurp(file);
  }
  // To the focused window, as typing does (events sent to a window are marked as synthetic).
  void key(const std::string& k) { tool({"xdotool", "key", k}); }
  void keyDown(const std::string& k) { tool({"xdotool", "keydown", k}); }
  void keyUp(const std::string& k) { tool({"xdotool", "keyup", k}); }
  void click(int cx, int cy) {  // a point on the 800 x 600 canvas of the window
    Geometry g = geometry();
    tool({"xdotool", "mousemove", std::to_string(g.x + cx), std::to_string(g.y + cy)});
    pauseFor(0.3);
    tool({"xdotool", "click", "1"});
  }

  // The screen as RGB bytes, and how many pixels of a canvas rectangle pass a test.
  struct Shot {
    std::string rgb;
    Geometry g;
    template <typename F>
    int count(int x0, int y0, int x1, int y1, F pass) const {
      int n = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          long sx = g.x + x, sy = g.y + y;
          if (sx < 0 || sy < 0 || sx >= 1024 || sy >= 768) continue;
          auto* p = reinterpret_cast<const unsigned char*>(rgb.data()) + (sy * 1024 + sx) * 3;
          n += pass(p[0], p[1], p[2]) ? 1 : 0;
        }
      return n;
    }
  };
  Shot shot(const std::string& name) {
    Shot s;
    s.g = geometry();
    fs::path raw = root_ / "logs" / (name + ".rgb");
    tool({"import", "-window", "root", "-depth", "8", "rgb:" + raw.string()});
    s.rgb = slurp(raw);
    if (::getenv("SC_KEEP_INSTALL")) tool({"convert", "-size", "1024x768", "-depth", "8", "rgb:" + raw.string(),
                                           (root_ / "logs" / (name + ".png")).string()});
    EXPECT_EQ(s.rgb.size(), 1024u * 768 * 3) << name;
    if (s.rgb.size() != 1024u * 768 * 3) s.rgb.assign(1024 * 768 * 3, '\0');
    return s;
  }
  static bool white(int r, int g, int b) { return r > 200 && g > 200 && b > 200; }
  static bool bright(int r, int g, int b) { return r + g + b > 400; }
  static bool amber(int r, int g, int b) { return r > 200 && g > 60 && g < 200 && b < 90; }

  // The screens after a game, told apart by where their text is on the menus' dark sky: the name
  // entry writes at the top left, on the bar with the amber rule under it; the table's heading is
  // centred above its rows, with no title picture beside it. Anything else (play, the game-over
  // picture over the last frame) is Other.
  enum class Screen { Entry, Table, Other };
  static Screen screenOf(const Shot& s) {
    if (s.count(0, 0, 300, 24, white) > 40 && s.count(100, 60, 700, 66, amber) > 600) return Screen::Entry;
    if (s.count(300, 40, 500, 80, white) > 100 && s.count(0, 0, 130, 90, bright) < 50) return Screen::Table;
    return Screen::Other;
  }
  // Looks until one of `wanted` shows, for a while; returns what was last seen.
  Screen awaitScreen(const std::vector<Screen>& wanted, const std::string& name) {
    Screen seen = Screen::Other;
    for (int i = 0; i < 40; ++i) {
      seen = screenOf(shot(name));
      if (std::find(wanted.begin(), wanted.end(), seen) != wanted.end()) break;
      pauseFor(0.25);
    }
    return seen;
  }

  // Plays games (fire held while weaving) until one ends on the name entry; false when none scored.
  bool playToTheNameEntry() {
    for (int round = 0; round < 4; ++round) {
      click(400, 260);  // Play
      pauseFor(1);
      keyDown("space");
      for (int i = 0; i < 5 + 2 * round; ++i) {
        keyDown("Left");
        pauseFor(2);
        keyUp("Left");
        keyDown("Right");
        pauseFor(2);
        keyUp("Right");
      }
      keyUp("space");
      key("Escape");
      if (awaitScreen({Screen::Entry, Screen::Table}, "to_entry_" + std::to_string(round)) == Screen::Entry) return true;
      key("Return");
      pauseFor(2);
    }
    return false;
  }
  // The first record of the user's table: its name and score.
  std::pair<std::string, std::uint32_t> bestEntry() {
    const std::string table = slurp(root_ / "data" / "starcorridor" / "scores.dat");
    if (table.size() < 8) return {"", 0};
    std::uint32_t len = 0, score = 0;
    std::memcpy(&len, table.data(), 4);
    if (len > 25 || table.size() < 8 + len) return {"", 0};
    std::memcpy(&score, table.data() + 4 + len, 4);
    return {table.substr(4, len), score};
  }

  static inline fs::path root_, prefix_;
  static inline pid_t serverPid_ = -1;
  std::string display_, window_;
  std::unique_ptr<Process> game_, wm_;
};

// ---- what lands where ------------------------------------------------------------------------------

// Width and height from a PNG's header.
std::pair<int, int> pngSize(const fs::path& p) {
  std::string s = slurp(p);
  if (s.size() < 24 || s.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || s.compare(12, 4, "IHDR") != 0) return {0, 0};
  auto be = [&](int at) {
    return (static_cast<unsigned char>(s[at]) << 24) | (static_cast<unsigned char>(s[at + 1]) << 16) |
           (static_cast<unsigned char>(s[at + 2]) << 8) | static_cast<unsigned char>(s[at + 3]);
  };
  return {be(16), be(20)};
}

TEST_F(Installed, EverythingIsInItsPlace) {
  EXPECT_EQ(::access((prefix_ / "bin" / "starcorridor").c_str(), X_OK), 0);
  for (const char* rel : {"ships/shippl.x", "ships/boss.x", "images/title.bmp", "images/pause.bmp", "images/icon.bmp",
                          "textures/"})
    EXPECT_TRUE(fs::exists(prefix_ / "share" / "starcorridor" / rel)) << rel;
  EXPECT_FALSE(fs::is_empty(prefix_ / "share" / "starcorridor" / "sounds"));
  EXPECT_FALSE(fs::exists(prefix_ / "share" / "starcorridor" / "scores.dat")) << "no table of the build's own is shipped";
  for (int size : {48, 128, 256}) {
    fs::path icon = prefix_ / "share/icons/hicolor" / (std::to_string(size) + "x" + std::to_string(size)) / "apps" /
                    "starcorridor.png";
    EXPECT_EQ(pngSize(icon), std::make_pair(size, size)) << icon;
  }
  EXPECT_TRUE(fs::exists(prefix_ / "share/applications/starcorridor.desktop"));
  EXPECT_TRUE(fs::exists(prefix_ / "share/metainfo" / (std::string(SC_APP_ID) + ".metainfo.xml")));
  EXPECT_TRUE(fs::exists(prefix_ / "share/man/man6/starcorridor.6"));
}

TEST_F(Installed, DesktopFilesPassTheirValidators) {
  Result d = tool({"desktop-file-validate", (prefix_ / "share/applications/starcorridor.desktop").string()});
  EXPECT_EQ(d.status, 0) << d.out << d.err;
  EXPECT_EQ(d.out + d.err, "");
  std::string entry = slurp(prefix_ / "share/applications/starcorridor.desktop");
  EXPECT_NE(entry.find("\nExec=starcorridor\n"), std::string::npos);
  EXPECT_NE(entry.find("\nIcon=starcorridor\n"), std::string::npos);

  Result a = tool({"appstreamcli", "validate", "--no-net", "--pedantic",
                   (prefix_ / "share/metainfo" / (std::string(SC_APP_ID) + ".metainfo.xml")).string()});
  EXPECT_EQ(a.status, 0) << a.out << a.err;
  EXPECT_EQ(a.out.find("P:"), std::string::npos) << a.out;  // not even a pedantic remark
  std::string meta = slurp(prefix_ / "share/metainfo" / (std::string(SC_APP_ID) + ".metainfo.xml"));
  EXPECT_NE(meta.find(std::string("version=\"") + SC_VERSION + "\""), std::string::npos);

  // The manual formats without a warning and names every switch.
  fs::path man = prefix_ / "share/man/man6/starcorridor.6";
  Result g = tool({"groff", "-man", "-ww", "-z", man.string()});
  EXPECT_EQ(g.status, 0);
  EXPECT_EQ(g.err, "");
  Result text = tool({"groff", "-man", "-Tutf8", "-P-cbou", man.string()});
  for (const char* sw : {"--fullscreen", "--windowed", "--data DIR", "--mute", "--show-fps", "--classic", "--version",
                         "--help", "settings.ini", "scores.dat", "STARCORRIDOR_DATA"})
    EXPECT_NE(text.out.find(sw), std::string::npos) << sw << " is not in the manual";
}

TEST_F(Installed, CommandLineWithoutADisplay) {
  Result help = game({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: starcorridor", 0), 0u) << help.out;
  Result version = game({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("starcorridor ") + SC_VERSION + "\n");
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--frobnicate"}, {"--data"}, {"extra"}}) {
    Result r = game(bad);
    EXPECT_EQ(r.status, 2) << bad[0];
    EXPECT_NE(r.err.find("Usage: starcorridor"), std::string::npos) << r.err;
  }
  // Without a display it says so and ends, whatever the switches.
  Result nodisplay = game({"--windowed", "--mute", "--show-fps", "--classic"});
  EXPECT_EQ(nodisplay.status, 1);
  EXPECT_NE(nodisplay.err.find("no display"), std::string::npos) << nodisplay.err;

  // A copy of the program with no art beside it, started from /, says where it looked.
  fs::path lone = root_ / "lone" / "bin" / "starcorridor";
  fs::create_directories(lone.parent_path());
  fs::copy_file(prefix_ / "bin" / "starcorridor", lone, fs::copy_options::overwrite_existing);
  Result r = runQuiet({lone.string()}, userEnv(), "/", 30);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("  /  (the folder it was started in)\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("  " + (root_ / "lone" / "share" / "starcorridor").string() + "  (beside the executable)\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("ships/shippl.x"), std::string::npos) << "the old, unhelpful message";
  // ... and finds it when told.
  Env env = userEnv();
  env["STARCORRIDOR_DATA"] = (prefix_ / "share" / "starcorridor").string();
  Result told = runQuiet({lone.string(), "--data", (root_ / "nothing").string()}, env, "/", 30);
  EXPECT_NE(told.err.find("no game art in " + (root_ / "nothing").string() + " (--data); using " +
                          (prefix_ / "share" / "starcorridor").string()),
            std::string::npos)
      << told.err;
  EXPECT_NE(told.err.find("no display"), std::string::npos) << "it went on to open the window: " << told.err;
}

// ---- played as a person would ------------------------------------------------------------------

TEST_F(Installed, PlayedFromRootTheScoreGoesToTheUsersFolder) {
  startDisplay();
  launch();
  Geometry win = geometry();
  EXPECT_EQ(win.w, 800);
  EXPECT_EQ(win.h, 600);

  // The menu: the title's cyan letters across the top.
  Shot menu = shot("menu");
  EXPECT_GT(menu.count(100, 20, 700, 120, [](int r, int g, int b) { return b > 200 && g > 150 && r < 170; }), 3000)
      << "no title on the menu";

  // The window's icon is the launcher's 128-pixel picture.
  Result xprop = tool({"xprop", "-id", window_, "-notype", "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"});
  std::vector<std::uint32_t> icon;
  {
    std::string list = xprop.out.substr(std::min(xprop.out.size(), xprop.out.find('=') + 1));
    std::istringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) icon.push_back(static_cast<std::uint32_t>(std::stoul(item)));
  }
  ASSERT_EQ(icon.size(), 2u + 128 * 128) << xprop.out.substr(0, 200);
  EXPECT_EQ(icon[0], 128u);
  EXPECT_EQ(icon[1], 128u);
  fs::path png = prefix_ / "share/icons/hicolor/128x128/apps/starcorridor.png";
  fs::path rgba = root_ / "logs" / "icon.rgba";
  ASSERT_EQ(tool({"convert", png.string(), "-depth", "8", "rgba:" + rgba.string()}).status, 0);
  std::string want = slurp(rgba);
  ASSERT_EQ(want.size(), 128u * 128 * 4);
  int differ = 0;
  for (int i = 0; i < 128 * 128; ++i) {
    auto* p = reinterpret_cast<const unsigned char*>(want.data()) + i * 4;
    std::uint32_t a = p[3], px = icon[2 + i];
    if ((px >> 24) != a || (a > 0 && (px & 0xFFFFFFu) != ((std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2]))) ++differ;
  }
  EXPECT_EQ(differ, 0) << "pixels of the window icon differ from the launcher's";

  // Games until one scores (holding fire while weaving scores within seconds, but the machine may be slow).
  const bool entered = playToTheNameEntry();
  if (entered) {
    tool({"xdotool", "type", "--delay", "60", "Tester"});
    key("Return");
    EXPECT_EQ(awaitScreen({Screen::Table}, "table"), Screen::Table) << "no score table after the game";
    key("Return");
    pauseFor(2);
  }
  ASSERT_TRUE(entered) << "no game scored a point";
  click(200, 400);  // Quit
  auto status = game_->wait(30);
  ASSERT_TRUE(status) << "the game did not quit";
  EXPECT_EQ(*status, 0) << game_->err();

  // The table is in the user's data folder, in the file's own layout, with the name typed.
  std::string table = slurp(root_ / "data" / "starcorridor" / "scores.dat");
  ASSERT_GE(table.size(), 80u);
  EXPECT_LE(table.size(), 330u);
  EXPECT_EQ(table.substr(0, 10), std::string("\x06\0\0\0Tester", 10));
  std::uint32_t score = 0;
  std::memcpy(&score, table.data() + 10, 4);
  EXPECT_GT(score, 0u);
  EXPECT_FALSE(fs::exists(prefix_ / "share" / "starcorridor" / "scores.dat"));
  EXPECT_FALSE(fs::exists("/scores.dat"));
  // A machine without sound says so once; nothing else may be complained of.
  std::string err = game_->err();
  const std::string silent = "playing without sound\n";
  if (auto at = err.find("engine3d: no usable audio device"); at != std::string::npos) {
    auto end = err.find(silent, at);
    if (end != std::string::npos) err.erase(at, end + silent.size() - at);
  }
  EXPECT_EQ(err, "");
}

TEST_F(Installed, FullScreenIsKeptInTheSettings) {
  startDisplay();
  spit(root_ / "config" / "starcorridor" / "settings.ini", "# mine\nfullscreen = on\nmy_key = kept\n");
  launch();
  Geometry g = geometry();
  EXPECT_EQ(std::make_pair(g.w, g.h), std::make_pair(1024, 768)) << "the setting opens it full screen";
  EXPECT_NE(tool({"xprop", "-id", window_, "_NET_WM_STATE"}).out.find("_NET_WM_STATE_FULLSCREEN"), std::string::npos);

  key("alt+Return");  // back to a window: remembered at once, not only at the end
  for (int i = 0; i < 50 && geometry().w != 800; ++i) pauseFor(0.1);
  g = geometry();
  EXPECT_EQ(std::make_pair(g.w, g.h), std::make_pair(800, 600));
  EXPECT_EQ(settingsOnceThey("# mine\nfullscreen = off\nmy_key = kept\n"), "# mine\nfullscreen = off\nmy_key = kept\n");
  key("Escape");  // quits from the menu
  auto status = game_->wait(30);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0) << game_->err();

  // --fullscreen is for one run: the setting stays as the player left it.
  launch({"--fullscreen"});
  g = geometry();
  EXPECT_EQ(std::make_pair(g.w, g.h), std::make_pair(1024, 768));
  key("Escape");
  status = game_->wait(30);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(slurp(root_ / "config" / "starcorridor" / "settings.ini"), "# mine\nfullscreen = off\nmy_key = kept\n");
}

}  // namespace

// A finished game's score outlives the end of the program at the name entry: a hangup (the
// terminal it was started from closed) ends it as a closed window does, and so does the display
// going away: the score is entered with the name typed so far.
TEST_F(Installed, TheScoreAtTheNameEntryOutlivesAHangupAndTheDisplayGoing) {
  struct Case {
    const char* what;
    const char* stored;
  };
  for (const Case& c : {Case{"hangup", "Hup"}, Case{"display gone", "Hup"}}) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root_ / "data");
    startDisplay();
    launch();
    ASSERT_TRUE(playToTheNameEntry()) << "no game scored a point";
    tool({"xdotool", "type", "--delay", "60", "Hup"});
    pauseFor(0.5);
    if (std::string(c.what) == "hangup") {
      game_->signal(SIGHUP);
      auto status = game_->wait(30);
      ASSERT_TRUE(status) << "the game did not end";
      EXPECT_EQ(*status, 0) << game_->err();
    } else {
      if (wm_) wm_->stop();
      killServer();
      auto status = game_->wait(30);
      ASSERT_TRUE(status) << "the game did not end";
      EXPECT_EQ(*status, 1);
      // One line of ours, not Xlib's two.
      const std::string err = game_->err();
      EXPECT_EQ(err.find("XIO"), std::string::npos) << err;
      EXPECT_NE(err.find("engine3d: lost the connection to the X display \"" + display_ + "\"; the program ends\n"),
                std::string::npos)
          << err;
    }
    const auto best = bestEntry();
    EXPECT_EQ(best.first, c.stored);
    EXPECT_GT(best.second, 0u);
    // And the game's replay behind it.
    const std::string index = slurp(root_ / "data" / "starcorridor" / "replays" / "index");
    ASSERT_GT(index.size(), 17u) << index;
    EXPECT_NE(index[0], '-') << index;
    EXPECT_TRUE(fs::exists(root_ / "data" / "starcorridor" / "replays" / (index.substr(0, 16) + ".replay")));
    game_.reset();
    wm_.reset();
    killServer();
  }
}
