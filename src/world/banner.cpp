// SPDX-License-Identifier: Zlib
// The events play shows over the scene: a level reached and the boss on its way.
#include "world/banner.h"

#include "facade/facade.h"
#include "world/boss.h"

#include <cstdio>

EventBanner::~EventBanner() = default;

void EventBanner::step(int level) {
  if (left_ > 0) --left_;
  if (level > level_) left_ = kLevelSteps;  // shown from this step's frames on
  level_ = level;
}

void EventBanner::draw(Master* m, const Boss* boss) {
  const bool warning = boss != nullptr && !boss->st1;  // summoned, not yet at its hold
  const int level = announced();
  if (!warning && level == 0) return;
  if (!big_) big_ = std::make_unique<Font>("Times", 48, 1, 0, 0);
  if (!small_) small_ = std::make_unique<Font>("Times", 34, 1, 0, 0);
  // Above the middle of the screen, clear of the ship and of the status texts at the top.
  if (level > 0) {
    char text[24];
    std::snprintf(text, sizeof text, "LEVEL %d", level);
    m->text(400, 190, text, big_.get(), 1, 1, 255, 255, 255);
  }
  if (warning) m->text(400, level > 0 ? 245 : 200, kWarning, small_.get(), 1, 1, 255, 80, 60);
}
