// SPDX-License-Identifier: Zlib
// What play shows of its events over the scene.
#pragma once

#include <memory>

class Boss;
class Font;
class Master;

// Over the scene and under the status texts, centred and outlined as they are: "LEVEL N" for two
// seconds of play from the step in which the level rose, and a warning from the step the boss is
// summoned until it has arrived at its hold. It reads the world and changes nothing of it; the
// level's time is counted in steps, so a pause holds it as it holds the world.
class EventBanner {
 public:
  static constexpr int kLevelSteps = 50;  // two seconds at 25 steps a second
  static constexpr const char* kWarning = "WARNING: BOSS APPROACHING";
  EventBanner() = default;
  ~EventBanner();
  EventBanner(const EventBanner&) = delete;
  EventBanner& operator=(const EventBanner&) = delete;
  // Once a step, after it has run: the level the player is at now.
  void step(int level);
  // The level announced in the frames of this step, 0 for none.
  int announced() const { return left_ > 0 ? level_ : 0; }
  void draw(Master* m, const Boss* boss);

 private:
  int level_ = 1;  // as at the start of every game
  int left_ = 0;   // steps the level still shows
  std::unique_ptr<Font> big_;  // loaded when first drawn
  std::unique_ptr<Font> small_;
};

