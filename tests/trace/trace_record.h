// SPDX-License-Identifier: Zlib
// The golden traces' record of a step: where the raw random source stands, the score, kills, level
// and the ship's state, and every object in every slot (its kind, position, hull and how many
// particles its emitter shows). Shared by the traces of tests/trace and tests/replay.
#pragma once

#include "common/fixture.h"
#include "engine3d_testing.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tracerecord {

namespace T = engine3d::testing;

// The scripted players' steering on one axis: holds `neg` or `pos` while the target is more than
// 0.3 away that way, neither within it (d: target minus ship).
inline void steerKeys(int neg, int pos, float d, int& held) {
  const int want = d < -0.3f ? neg : d > 0.3f ? pos : 0;
  if (want == held) return;
  if (held) T::releaseKey(held);
  if (want) T::pressKey(want);
  held = want;
}

inline std::string format(const char* f, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, f);
  std::vsnprintf(buf, sizeof buf, f, ap);
  va_end(ap);
  return buf;
}

using Step = std::vector<std::string>;  // the digest of one step, its first line naming it

inline Step traceDigest(Space* space, int step) {
  std::map<EngEntity, std::string> files;
  for (const auto& info : T::entities()) files[info.handle] = info.file;
  auto kindOf = [&](Enemy* e) {
    for (int k = 0; k < kEnemyKinds; ++k)
      if (files[e->model()->en()] == shipmodels[k]) return k;
    return -1;
  };
  auto at = [](Entity* e) { return format("%.3f %.3f %.3f", e->x(), e->y(), e->z()); };
  PlShip* p = space->player;
  Step s;
  s.push_back(format("step %d rand %08x score %u kills %d level %d hull %d shield %d gun %d speed %.2f rapid %d view %d",
                     step, rawRandState(), p->score, p->enemiesdest, PlShip::level, p->hull, p->shield, p->dmg,
                     p->gunspd, p->rapid1 ? 1 : 0, p->view));
  s.push_back(format(" ship %.3f %.3f v %.3f %.3f flare %d", p->x, p->y, p->xvel, p->yvel, p->flare->liveParticles()));
  for (int j = 0; j < 12; ++j)
    if (PlMissile* m = p->missile(j))
      s.push_back(format(" missile %d %s trail %d", j, at(m->model()).c_str(), m->model()->liveParticles()));
  for (int i = 0; i < 20; ++i)
    if (Enemy* e = space->enemies[i])
      s.push_back(format(" enemy %d kind %d %s hull %d flare %d", i, kindOf(e), at(e->model()).c_str(), e->hull,
                         e->flare->liveParticles()));
  for (int j = 0; j < 14; ++j)
    if (EnemyMissile* m = space->emissiles[j])
      s.push_back(format(" shot %d %s dmg %d trail %d", j, at(m->model()).c_str(), m->dmg(), m->model()->liveParticles()));
  for (int j = 0; j < 30; ++j)
    if (AsteroidMover* g = space->asteroids[j])
      for (int i = 0; i < g->maxast; ++i)
        if (Asteroid* r = g->a[i])
          s.push_back(format(" rock %d.%d size %d %.3f %.3f %.3f", j, i, r->size(), r->x(), r->y(), r->z()));
  for (int j = 0; j < 5; ++j)
    if (Bonus* b = space->bonuses[j])
      s.push_back(format(" bonus %d type %d %s glitter %d", j, b->type, at(b->model()).c_str(), b->glitter->liveParticles()));
  for (int k = 0; k < 25; ++k) {
    if (Explosion* x = space->expl[k])
      s.push_back(format(" expl %d kind %d live %d %s", k, x->kind(), x->liveParticles(), at(x).c_str()));
    if (Light* l = space->expllight[k]) {
      const auto n = engine3d::testing::entityState(l->en());
      s.push_back(format(" flash %d rgb %.0f %.0f %.0f range %.3f", k, n->lightR, n->lightG, n->lightB, n->lightRange));
    }
  }
  if (Boss* b = space->boss)
    s.push_back(format(" boss z %.3f mesh %.3f hull %d reload %d flare %d", b->zcoord(), b->model()->z(), b->hull, b->rch,
                       b->flare->liveParticles()));
  int grains = 0;
  double sx = 0, sy = 0, sz = 0;
  for (Dust* d : space->dust)
    if (d) ++grains, sx += d->x(), sy += d->y(), sz += d->z();
  s.push_back(format(" dust %d sum %.3f %.3f %.3f", grains, sx, sy, sz));
  return s;
}

inline std::vector<Step> readTrace(const char* path) {
  std::vector<Step> steps;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("step ", 0) == 0) steps.emplace_back();
    if (!steps.empty()) steps.back().push_back(line);
  }
  return steps;
}

// The lines of one step that only one side has, in order.
inline std::string difference(const Step& want, const Step& got) {
  std::ostringstream o;
  for (const auto& l : want)
    if (std::find(got.begin(), got.end(), l) == got.end()) o << "  recorded: " << l << "\n";
  for (const auto& l : got)
    if (std::find(want.begin(), want.end(), l) == want.end()) o << "  now:      " << l << "\n";
  return o.str();
}

}  // namespace tracerecord
