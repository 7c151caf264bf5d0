// SPDX-License-Identifier: Zlib
// The whole program in a real window with its icon file replaced by a FIFO that no one writes to,
// or by a damaged picture: the window opens at once without the icon, one line names the file, and
// the game comes to its menu and quits as ever.
#include "frontend/frontend_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

using namespace fe;

namespace {

TEST(gl_screens_icon, AFifoOrADamagedIconDoesNotHoldUpTheStart) {
  for (const bool fifo : {true, false}) {
    T::reset();
    fixRandSeed(20261218u);
    ScratchDir dir;
    // An images folder of our own: every picture linked from the run folder but the icon.
    const fs::path images = dir.path() / "images";
    fs::remove(images);
    fs::create_directory(images);
    for (auto& e : fs::directory_iterator(fs::path(SC_RUN_DIR) / "images"))
      if (e.path().filename() != "icon.bmp") fs::create_symlink(e.path(), images / e.path().filename());
    const std::string icon = (images / "icon.bmp").string();
    if (fifo) {
      ASSERT_EQ(::mkfifo(icon.c_str(), 0600), 0);
    } else {
      // 1 KB claiming 1,073,741,824 x 1,073,741,824 pixels of 24 bits.
      auto le32 = [](std::uint32_t v) {
        std::string b;
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
        return b;
      };
      std::string b = "BM" + le32(1024) + le32(0) + le32(54) + le32(40) + le32(1u << 30) + le32(1u << 30);
      b += std::string("\1\0\x18\0", 4) + std::string(24, '\0');  // no compression, nothing else
      b.resize(1024, '\x7f');
      std::ofstream(icon, std::ios::binary) << b;
    }
    // Should the start wait on the FIFO, a writer comes after 15 s to let it go on; the time shows it.
    std::atomic<bool> started{false};
    std::thread unblock([&] {
      for (int i = 0; i < 150 && !started; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (started || !fifo) return;
      const int fd = ::open(icon.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    });
    const auto t0 = std::chrono::steady_clock::now();
    double toMenu = -1;
    long menuFrames = 0;
    Recorder rec(
        [&](const T::Frame& f, long) {
          if (screenOf(f) != Screen::Menu) return;
          if (menuFrames == 0) {
            toMenu = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            started = true;
            T::moveMouse(200, 400);  // Quit
          }
          if (++menuFrames == 3) T::clickMouse(1);
        },
        2000);
    // Started as the installed program is (which names its icon), with settings and scores of its own.
    const std::string home = dir.path().string();
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) setenv(v, home.c_str(), 1);
    std::vector<std::string> argv = {"starcorridor", "--windowed", "--data", home};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    ::testing::internal::CaptureStderr();
    const int status = runGame(static_cast<int>(argv.size()), args.data());
    const std::string err = ::testing::internal::GetCapturedStderr();
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) unsetenv(v);
    started = true;
    unblock.join();
    T::onFlip(nullptr);
    EXPECT_EQ(status, 0) << fifo;
    EXPECT_GE(toMenu, 0) << fifo << ": never came to the menu";
    EXPECT_LT(toMenu, 10.0) << fifo << ": the start waited on the icon";
    std::istringstream lines(err);
    int iconLines = 0;
    for (std::string line; std::getline(lines, line);)
      if (line.find("window icon") != std::string::npos) {
        ++iconLines;
        EXPECT_NE(line.find(icon.substr(icon.find("images/")).c_str()), std::string::npos) << line;
        EXPECT_NE(line.find(fifo ? "not a regular file" : "pixels"), std::string::npos) << line;
      }
    EXPECT_EQ(iconLines, 1) << err;
    T::reset();
  }
}

}  // namespace
