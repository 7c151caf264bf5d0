// SPDX-License-Identifier: Zlib
// The whole program with one of its models damaged (cut in half, as an interrupted copy leaves
// it): the game plays until that model is first needed, then ends with the engine's run-time
// error, the model's name as the message and exit status 1, as for a model that is missing. It
// never plays on with an invisible enemy or rock. Run in a child process, as the error really ends
// the program.
#include "frontend_fixture.h"

#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <functional>

using namespace fe;

namespace {

struct Outcome {
  int status = -1;     // exit status, or 128 + signal
  std::string err;     // what the program wrote to standard error
};

// Plays from the menu with the ship left where it starts (it meets everything that comes), through
// any name entry and score table, and quits from the menu once the game is over. `file` of the art
// is made by `damage` (given its path), every other file linked from the run folder.
Outcome playWith(const std::string& file, const std::function<void(const fs::path&)>& damage) {
  ScratchDir dir;
  // The folder of our own: every file linked from the run folder but the damaged one.
  const fs::path sub = fs::path(file).parent_path();
  fs::remove(dir.path() / sub);
  fs::create_directory(dir.path() / sub);
  for (auto& e : fs::directory_iterator(fs::path(SC_RUN_DIR) / sub))
    if (e.path().filename() != fs::path(file).filename())
      fs::create_symlink(e.path(), dir.path() / sub / e.path().filename());
  damage(dir.path() / file);

  const std::string errFile = (dir.path() / "stderr.txt").string();
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(120);  // a program that never meets the model ends here instead of hanging the test
    const int fd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) ::dup2(fd, 2);
    T::reset();
    T::useHeadless();
    fixRandSeed(20261218u);
    int games = 0;
    long menuFrame = 0;
    bool typed = false;
    T::onFlip([&](const T::Frame& f) {
      const Screen s = screenOf(f);
      if (s != Screen::Menu) menuFrame = 0;
      if (s == Screen::Menu) {
        const long i = menuFrame++;
        if (i == 0) T::moveMouse(games == 0 ? 400 : 200, games == 0 ? 260 : 400);  // Play, later Quit
        if (i == 1) {
          ++games;
          T::clickMouse(1);
        }
      } else if (s == Screen::Entry && !typed) {
        T::typeText("Tester\n");
        typed = true;
      } else if (s == Screen::Table) {
        T::tapKey(kKeyEnter);
      }
    });
    const int status = runGame();
    std::fflush(nullptr);
    ::_exit(status == 0 ? 0 : 100 + status);  // not 1: only the run-time error may end with 1
  }
  Outcome out;
  int st = 0;
  if (pid > 0 && ::waitpid(pid, &st, 0) == pid)
    out.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  out.err = slurp(errFile);
  return out;
}

// The model cut in half, as an interrupted copy leaves it.
Outcome playWithDamaged(const std::string& model) {
  return playWith(model, [&](const fs::path& p) {
    const std::string whole = slurp(fs::path(SC_RUN_DIR) / model);
    spit(p, whole.substr(0, whole.size() / 2));
  });
}

TEST(DamagedModels, EndThePlayWithTheRunTimeErrorNamingTheModel) {
  for (const char* model : {"ships/enemy1.x", "ships/asteroid.x"}) {
    const Outcome o = playWithDamaged(model);
    EXPECT_EQ(o.status, 1) << model << "\n" << o.err;
    // The loader's line with the reason and the place, then the game's message: the file's name.
    const std::string loader = std::string("engine3d: cannot load mesh ") + model + ": line ";
    EXPECT_NE(o.err.find(loader), std::string::npos) << model << "\n" << o.err;
    const std::string last = std::string("\n") + model + "\n";
    EXPECT_TRUE(o.err.size() >= last.size() && o.err.compare(o.err.size() - last.size(), last.size(), last) == 0)
        << model << ": the last line should be the model's name alone\n" << o.err;
  }
}

// Art that is no file (a folder in a picture's place): a sprite's picture ends the game as a model
// does, after a line saying why; a texture, which the game plays on without, is named once however
// often it is asked for. A damaged model's reason shows none of the file's bytes raw.
TEST(DamagedArt, EachFileIsNamedOnceWithWhy) {
  struct Case {
    const char* file;
    std::function<void(const fs::path&)> make;
    int status;
    std::string said;  // a line of stderr, said exactly once
    std::string last;  // the last line ("" any)
  };
  auto folder = [](const fs::path& p) { fs::create_directory(p); };
  const std::vector<Case> cases = {
      {"textures/spacedust1.bmp", folder, 1, "starcorridor: cannot load textures/spacedust1.bmp: it is a folder, not a file",
       "textures/spacedust1.bmp"},
      {"images/flare1.bmp", folder, 1, "starcorridor: cannot load images/flare1.bmp: it is a folder, not a file",
       "images/flare1.bmp"},
      {"ships/panel.bmp", folder, 0, "engine3d: cannot load texture ships/panel.bmp: is a folder", ""},
      {"ships/enemy1.x",
       [](const fs::path& p) { spit(p, "xof 0303txt 0032\nMesh {\n 3;\n 1.0;2.0;\xc2\x9b" "2J\x80\xff;\n"); }, 1,
       "engine3d: cannot load mesh ships/enemy1.x: line 4: expected a vertex coordinate, found \"\\xc2\\x9b2J\\x80\\xff\"",
       "ships/enemy1.x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Outcome o = playWith(c.file, c.make);
    EXPECT_EQ(o.status, c.status) << o.err;
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < o.err.size();) {
      const std::size_t nl = o.err.find('\n', at);
      lines.push_back(o.err.substr(at, nl - at));
      at = nl == std::string::npos ? o.err.size() : nl + 1;
    }
    EXPECT_EQ(std::count(lines.begin(), lines.end(), c.said), 1) << o.err;
    if (!c.last.empty()) {
      EXPECT_EQ(lines.empty() ? "" : lines.back(), c.last) << o.err;
    }
    for (char ch : o.err) EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << o.err;
  }
}

}  // namespace
