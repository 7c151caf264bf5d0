// The title menu and its star streaks.
#pragma once

class Master;

// Nobody at the title menu this long: it shows a game behind it.
inline constexpr int kAttractAfterMs = 20000;

// ---- the title screen's star streaks -----------------------------------------------------------
class BeginAnim {
 public:
  BeginAnim();
  ~BeginAnim();
  void draw(Master* m);
  bool move();

  float x = 0, y = 0, z = 0, len = 0;
};

