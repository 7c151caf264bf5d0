// The whole program with one of its models damaged (cut in half, as an interrupted copy leaves
// it): the game plays until that model is first needed, then ends with the engine's run-time
// error, the model's name as the message and exit status 1, as for a model that is missing. It
// never plays on with an invisible enemy or rock. Run in a child process, as the error really ends
// the program.
#include "frontend_fixture.h"

#include <sys/wait.h>

#include <csignal>

using namespace fe;

namespace {

struct Outcome {
  int status = -1;     // exit status, or 128 + signal
  std::string err;     // what the program wrote to standard error
};

// Plays from the menu with the ship left where it starts (it meets everything that comes), through
// any name entry and score table, and quits from the menu once the game is over.
Outcome playWithDamaged(const std::string& model) {
  ScratchDir dir;
  // The ships folder of our own: every model linked from the run folder but the damaged one.
  fs::remove(dir.path() / "ships");
  fs::create_directory(dir.path() / "ships");
  for (auto& e : fs::directory_iterator(fs::path(SC_RUN_DIR) / "ships"))
    if (e.path().filename() != fs::path(model).filename())
      fs::create_symlink(e.path(), dir.path() / "ships" / e.path().filename());
  const std::string whole = slurp(fs::path(SC_RUN_DIR) / model);
  spit(dir.path() / model, whole.substr(0, whole.size() / 2));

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

}  // namespace
