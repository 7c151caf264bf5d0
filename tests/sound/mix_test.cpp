// SPDX-License-Identifier: Zlib
// The mix as it is heard: each file's loudness times the level the game plays it at. Effects sit
// over the music, and the level-up fanfare is heard through the blast of the kill that brings it.
#include "3dclasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Mono {
  int rate = 0;
  std::vector<float> v;  // -1 .. 1
};

std::uint32_t le(const std::string& b, std::size_t at, int n) {
  std::uint32_t x = 0;
  for (int i = n - 1; i >= 0; --i) x = x << 8 | static_cast<unsigned char>(b[at + i]);
  return x;
}

// The game's sounds are 16-bit mono PCM (their own test says so); this reads just that.
Mono load(const std::string& rel) {
  std::ifstream f(std::string(SC_RUN_DIR) + "/" + rel, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  Mono m;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::string id = b.substr(at, 4);
    const std::size_t len = le(b, at + 4, 4);
    if (id == "fmt ") m.rate = static_cast<int>(le(b, at + 12, 4));
    if (id == "data") {
      for (std::size_t i = 0; i + 1 < len && at + 9 + i < b.size(); i += 2)
        m.v.push_back(static_cast<float>(static_cast<std::int16_t>(le(b, at + 8 + i, 2))) / 32768.0f);
      break;
    }
    at += 8 + len + (len & 1);
  }
  return m;
}

// The same sound at `rate` (the music is kept at half the effects' rate): each sample held.
Mono at(const Mono& m, int rate) {
  if (m.rate == rate || m.rate == 0) return m;
  Mono r;
  r.rate = rate;
  const double k = double(m.rate) / rate;
  for (std::size_t i = 0; i < static_cast<std::size_t>(double(m.v.size()) / k); ++i) r.v.push_back(m.v[static_cast<std::size_t>(double(i) * k)]);
  return r;
}

double rmsDb(const Mono& m, float level) {
  double e = 0;
  for (float x : m.v) e += double(x) * x;
  return 20 * std::log10(std::sqrt(e / double(m.v.size())) * level);
}

struct Named {
  const char* file;
  Sfx which;
};
const Named kEffects[] = {
    {"sounds/shot.wav", Sfx::Shot},         {"sounds/enemyshot.wav", Sfx::EnemyShot}, {"sounds/bossshot.wav", Sfx::BossShot},
    {"sounds/explode.wav", Sfx::Explode},   {"sounds/ram.wav", Sfx::Ram},             {"sounds/hit.wav", Sfx::Hit},
    {"sounds/rock.wav", Sfx::Rock},         {"sounds/bonus.wav", Sfx::Bonus},         {"sounds/shieldhit.wav", Sfx::ShieldHit},
    {"sounds/levelup.wav", Sfx::LevelUp},   {"sounds/bossalarm.wav", Sfx::BossAlarm}, {"sounds/bossdown.wav", Sfx::BossDown},
    {"sounds/hover.wav", Sfx::Hover},       {"sounds/click.wav", Sfx::Click},         {"sounds/gameover.wav", Sfx::GameOver},
};

// Every effect, the quiet ones that come all the time included, is at least 3 dB over both tunes;
// and the tunes stay a bed, not silence.
TEST(Mix, EveryEffectSitsOverTheMusic) {
  const double menu = rmsDb(load("sounds/menu.wav"), tunelevel(Tune::Menu));
  const double play = rmsDb(load("sounds/play.wav"), tunelevel(Tune::Play));
  EXPECT_GT(menu, -34.0);
  EXPECT_GT(play, -34.0);
  for (const Named& e : kEffects) {
    const double db = rmsDb(load(e.file), soundlevel(e.which));
    EXPECT_GE(db, play + 3.0) << e.file << " at " << db << " dBFS, the play music at " << play;
    EXPECT_GE(db, menu + 3.0) << e.file << " at " << db << " dBFS, the menu music at " << menu;
  }
}

// How much of a mix is the template: the normalised correlation of the two over the template's
// length, as a listener picking the sound out of what is playing.
double likeness(const std::vector<float>& mix, const std::vector<float>& tmpl) {
  double dot = 0, mm = 0, tt = 0;
  for (std::size_t i = 0; i < tmpl.size(); ++i) {
    dot += double(mix[i]) * tmpl[i];
    mm += double(mix[i]) * mix[i];
    tt += double(tmpl[i]) * tmpl[i];
  }
  return dot / std::sqrt(mm * tt);
}

// The kill that raises the level starts its blast and the fanfare in the same step, over the play
// music: the fanfare must stand out of that as plainly as a blast stands out of the music alone
// (it was 0.34 against 0.72 before the fanfare was raised and the blast held under it).
TEST(Mix, TheLevelUpIsHeardThroughItsKillsBlast) {
  const Mono lu = load("sounds/levelup.wav"), ex = load("sounds/explode.wav");
  ASSERT_EQ(lu.rate, ex.rate);
  const Mono tune = at(load("sounds/play.wav"), lu.rate);
  ASSERT_GT(tune.v.size(), 20u * static_cast<std::size_t>(lu.rate));
  const float gl = soundlevel(Sfx::LevelUp), ge = soundlevel(Sfx::Explode), gm = tunelevel(Tune::Play);
  for (int second : {0, 5, 11, 17}) {  // wherever in the tune it falls
    const std::size_t off = static_cast<std::size_t>(second) * static_cast<std::size_t>(lu.rate);
    std::vector<float> both(lu.v.size()), blastAlone(ex.v.size());
    for (std::size_t i = 0; i < both.size(); ++i)
      both[i] = gl * lu.v[i] + (i < ex.v.size() ? ge * ex.v[i] : 0.0f) + gm * tune.v[off + i];
    for (std::size_t i = 0; i < blastAlone.size(); ++i) blastAlone[i] = ge * ex.v[i] + gm * tune.v[off + i];
    EXPECT_GT(likeness(both, lu.v), 0.65) << "at " << second << " s of the tune";
    EXPECT_GT(likeness(blastAlone, ex.v), 0.9) << "at " << second << " s of the tune";
  }
}

}  // namespace
