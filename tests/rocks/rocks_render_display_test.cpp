// SPDX-License-Identifier: Zlib
// The real renderer with asteroid groups, two splits (one just struck, with its spark) and bonus
// spheres in their glitter. Leaves rocks_shot.bmp in the run folder for a look.
#include "common/gl_game.h"

#include <cmath>

namespace {

struct Px {
  int x, y;
};

// Where the third-person camera (at (0, 3, -10), pitched 15 degrees down, 90 degrees across
// 800 pixels) shows a world point.
Px project(float x, float y, float z) {
  const double p = 15.0 * M_PI / 180.0;
  const double dx = x, dy = y - 3.0, dz = z + 10.0;
  const double zc = -dy * std::sin(p) + dz * std::cos(p);
  const double yc = dy * std::cos(p) + dz * std::sin(p);
  return {static_cast<int>(400 + 400 * dx / zc), static_cast<int>(300 - 400 * yc / zc)};
}

// Pixels brighter than the star sky within r of a screen point.
int litAround(const GlCanvas& pic, Px c, int r, int minSum) {
  int n = 0;
  for (int y = c.y - r; y <= c.y + r; ++y)
    for (int x = c.x - r; x <= c.x + r; ++x) n += pic.inside(x, y) && pic.sum(x, y) > minSum;
  return n;
}

AsteroidMover* parkedGroup(Master* m, int n, float x, float y, float z) {
  auto* g = new AsteroidMover(n, m);
  delete g->a[0];
  g->a[0] = new Asteroid(m, 2, x, y, z, 0, 0, 0, 0.8f, 1.1f, 0.5f);
  return g;
}

Bonus* parkedBonus(Master* m, int kind, float x, float y, float z) {
  auto* b = new Bonus(m, kind);
  b->xv = b->yv = b->zv = 0;
  b->model()->position(x, y, z, 1);
  return b;
}

}  // namespace

// The OpenGL driver is loaded at run time and keeps allocations the leak checker cannot name, so
// this display test skips the leak check at exit; leaks of the game's own objects are caught by
// the headless rock tests.
extern "C" int __lsan_is_turned_off() { return 1; }

using GlRocks = GlGame;

TEST_F(GlRocks, GroupsSplitsAndBonusesAreDrawn) {
  start(8080u);
  player->shield = 0;
  player->shield1->hide();

  // Two whole rocks, a cloud split long ago and one about to be struck.
  const float ax = -7, ay = 2.5f, az = 22;
  const float bx = 7, by = 3.5f, bz = 30;
  space->asteroids[0] = parkedGroup(master, 3, ax, ay, az);
  space->asteroids[1] = parkedGroup(master, 4, bx, by, bz);
  AsteroidMover* cloud = parkedGroup(master, 7, -2, 4.5f, 26);
  space->asteroids[2] = cloud;
  auto* shooter = new PlMissile(master, "images/missile1.bmp", -2, 4.5f, 26, 0.9f);
  ASSERT_TRUE(cloud->hit(shooter));
  delete shooter;
  const float sx = 2.5f, sy = 0.5f, sz = 16;
  AsteroidMover* struck = parkedGroup(master, 5, sx, sy, sz);
  space->asteroids[3] = struck;

  // The gun bonus and the shield bonus, hanging in view.
  const float gx = -3.5f, gy = -0.5f, gz = 9;
  const float hx = 4.5f, hy = 1.5f, hz = 12;
  space->bonuses[0] = parkedBonus(master, 8, gx, gy, gz);
  space->bonuses[1] = parkedBonus(master, 5, hx, hy, hz);

  for (int step = 0; step < 45; ++step) {
    if (step == 42) {
      // The strike comes through the section: points, spark and the split.
      delete player->missiles[0];
      player->missiles[0] = new PlMissile(master, "images/missile1.bmp", sx, sy, sz - 0.5f, 0.9f);
      space->updateasteroids(master);
      ASSERT_EQ(player->points(), 50u);
      ASSERT_EQ(player->missile(0), nullptr);
    } else {
      cloud->move();
    }
    space->updateexplosions();
    for (int j = 0; j < 2; ++j) ASSERT_TRUE(space->bonuses[j]->move());
    master->update(1.0f);
  }
  int sparks = 0;
  for (auto* e : space->expl) sparks += e != nullptr;
  EXPECT_EQ(sparks, 1);
  int smalls = 0;
  for (int i = 0; i < struck->maxast; ++i) smalls += struck->a[i] != nullptr && struck->a[i]->size() == 1;
  EXPECT_EQ(smalls, 5);

  shot("rocks_shot.bmp");

  // Something lit where each whole rock, the cloud, the new split and each bonus should be.
  struct Spot {
    const char* what;
    Px at;
    int r, min;
  } spots[] = {
      {"whole rock A", project(ax, ay, az), 12, 30},
      {"whole rock B", project(bx, by, bz), 10, 20},
      {"split cloud", project(-2, 4.5f, 26), 30, 30},
      {"new split", project(sx, sy, sz), 14, 30},
      {"gun bonus", project(gx, gy, gz), 20, 60},
      {"shield bonus", project(hx, hy, hz), 16, 40},
  };
  for (const Spot& s : spots) {
    SCOPED_TRACE(std::string(s.what) + " at " + std::to_string(s.at.x) + ", " + std::to_string(s.at.y));
    EXPECT_GT(litAround(canvas, s.at, s.r, 90), s.min);
  }
  // Empty sky well away from everything stays dark.
  EXPECT_LT(litAround(canvas, {400, 60}, 30, 200), 200);
  master->flip(1);

  // The glitter shows: with its particles hidden, the pixels around the gun bonus change.
  FXEmitter* glitter = space->bonuses[0]->glitter;
  ASSERT_GT(glitter->liveParticles(), 0);
  for (int i = 0; i < glitter->slots(); ++i)
    if (FX* p = glitter->particle(i)) engHideEntity(p->en());
  master->render(1.0f);
  space->drawimages(master);
  const GlCanvas bare = GlCanvas::read();
  const Px g = project(gx, gy, gz);
  int changed = 0;
  for (int y = g.y - 40; y <= g.y + 40; ++y)
    for (int x = g.x - 40; x <= g.x + 40; ++x) {
      const GlPixel a = at(x, y), b = bare.at(x, y);
      changed += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 24;
    }
  EXPECT_GT(changed, 3) << "no glitter drawn around the gun bonus";
  master->flip(1);
}
