// SPDX-License-Identifier: Zlib
// What the installed program's tests share: the environment set for one test, and runGame with
// a command line.
#pragma once

#include "classes.h"
#include "store/score_file.h"
#include "frontend/frontend_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {  // each test file uses what it needs of these

// Sets environment variables for one test and puts them back afterwards.
class EnvGuard {
 public:
  void set(const char* name, const std::optional<std::string>& value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  ~EnvGuard() {
    for (auto& [name, value] : saved_) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

[[maybe_unused]] int runWith(std::vector<std::string> args) {
  args.insert(args.begin(), "starcorridor");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return runGame(static_cast<int>(args.size()), argv.data());
}

[[maybe_unused]] std::vector<std::string> linesOf(const std::string& s) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < s.size()) {
    std::size_t end = s.find('\n', pos);
    if (end == std::string::npos) end = s.size();
    out.push_back(s.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

// runGame(argc, argv) in a scratch folder that holds the art, with the user's folders inside it.
class ProgramTest : public ::testing::Test {
 protected:
  using ScratchDir = fe::ScratchDir;
  using Recorder = fe::Recorder;

  void SetUp() override {
    fresh();
    env.set("XDG_CONFIG_HOME", (dir.path() / "config").string());
    env.set("XDG_DATA_HOME", (dir.path() / "data").string());
    env.set("STARCORRIDOR_DATA", std::nullopt);
  }
  void TearDown() override {
    engine3d::testing::reset();
    desktop::setScoreFilePath("scores.dat");
    setsoundon(true);  // the sound's state is the whole process's
    setsoundvolume(100);
    seteffectsvolume(100);
    setmusicvolume(100);
  }
  // A new engine between runs in one test, as a new process would have.
  static void fresh() {
    engine3d::testing::reset();
    engine3d::testing::useHeadless();
    engine3d::testing::onRuntimeError([](const std::string& msg) { throw RuntimeErrorThrown(msg); });
    fixRandSeed(20261218u);
  }
  std::filesystem::path settingsFile() const { return dir.path() / "config" / "starcorridor" / "settings.ini"; }

  ScratchDir dir;
  EnvGuard env;
  std::unique_ptr<Recorder> rec;
};

}  // namespace
