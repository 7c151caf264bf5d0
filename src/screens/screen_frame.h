// SPDX-License-Identifier: Zlib
// What every screen does besides its own drawing and keys.
#pragma once

#include "facade/facade.h"
#include "facade/keys.h"

#include <type_traits>

class Choices;
class FrameCounter;

// Each screen opens one of these for as long as it is on and shows its frames through it, so that a
// new screen behaves as the others do:
//  - as it opens, the hits made before it are forgotten (`flush`) or only an Enter left over from
//    the screen before is (`dropEnter`), and the pad's Start stands for `start` until it closes
//    (Enter on the menus and the pause, P in play, where Enter means nothing);
//  - before each flip the sound keys (M, - and =) are taken, their notice drawn for a second of
//    `fps` frames, and what they changed is kept in the player's settings (`choices`); the frame-rate
//    counter, where the screen has one, is switched by F3, drawn, and told of each frame shown;
//  - a screen opened from this one (`open`) leaves the hits made there behind when it closes.
// A flush takes in the window's events as well, so each screen flushes exactly where it did
// before this helper: the tests' scripted input arrives at the same moments.
class ScreenFrame {
 public:
  struct Setup {
    int start = kKeyEnter;  // the key the pad's Start is while the screen is on
    bool flush = true;
    bool dropEnter = false;
    bool soundKeys = true;
    int fps = 60;  // the screen's frames a second, which time the sound keys' notice
    FrameCounter* counter = nullptr;
    Choices* choices = nullptr;
  };
  ScreenFrame(Master* m, const Setup& setup);
  ~ScreenFrame();  // Start means again what it meant before
  ScreenFrame(const ScreenFrame&) = delete;
  ScreenFrame& operator=(const ScreenFrame&) = delete;

  void setFps(int fps) { setup_.fps = fps; }
  // The sound keys alone, for a screen that waits without redrawing: what they change is heard at
  // once and shown once frames are drawn again.
  void keys();
  // Shows the frame the screen has drawn, with the sound keys' notice and the counter over it.
  void flip();
  // Runs a screen opened from this one; what was hit there stays there.
  template <class Screen>
  auto open(Screen&& screen) -> decltype(screen()) {
    if constexpr (std::is_void_v<decltype(screen())>) {
      screen();
      m_->flushhits();
    } else {
      auto result = screen();
      m_->flushhits();
      return result;
    }
  }

 private:
  void soundKeys(int fps);
  Master* m_;
  Setup setup_;
  int startBefore_;
};
