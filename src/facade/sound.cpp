// SPDX-License-Identifier: Zlib
// The game's sounds: the effects and their levels, the music, and the sound switch and volume with
// the keys that change them.
#include "facade/sound.h"

#include "facade/facade.h"
#include "facade/keys.h"

#include <algorithm>
#include <cstdio>

namespace {

struct Effect {
  const char* file;
  float volume;  // against the others and the music
};
// Every effect sits a few dB over the music, even the quiet ones that come all the time (the gun,
// enemy fire, the buttons). The kill's blast is held under the level-up fanfare, which comes with
// a kill in the same moment and must still be heard through it.
constexpr Effect kEffects[] = {
    {"sounds/shot.wav", 0.65f},      {"sounds/enemyshot.wav", 0.9f}, {"sounds/bossshot.wav", 0.8f},
    {"sounds/explode.wav", 0.7f},    {"sounds/ram.wav", 1.0f},       {"sounds/hit.wav", 0.8f},
    {"sounds/rock.wav", 0.65f},      {"sounds/bonus.wav", 0.8f},     {"sounds/shieldhit.wav", 0.85f},
    {"sounds/levelup.wav", 1.0f},    {"sounds/bossalarm.wav", 0.85f}, {"sounds/bossdown.wav", 1.0f},
    {"sounds/hover.wav", 0.8f},      {"sounds/click.wav", 0.7f},     {"sounds/gameover.wav", 1.0f}};
constexpr int kCount = static_cast<int>(Sfx::Count);
static_assert(sizeof kEffects / sizeof kEffects[0] == kCount, "one file per effect");

constexpr int kTuneCount = static_cast<int>(Tune::Count);
constexpr const char* kTunes[] = {"sounds/menu.wav", "sounds/play.wav"};
static_assert(sizeof kTunes / sizeof kTunes[0] == kTuneCount, "one file per tune");
constexpr float kTuneVolume[kTuneCount] = {0.12f, 0.1f};  // a bed under the effects, not over them
constexpr float kDucked = 0.3f;

// A source this far to the side of the ship is heard almost wholly on that side; never quite, which
// is tiring in headphones.
constexpr float kPanWidth = 12.0f, kMostPan = 0.85f;

EngSound effects[kCount] = {};
EngMusic tunes[kTuneCount] = {};
int tune = -1;  // the one playing
bool ducked = false;
float listener = 0;
float effectScale = 1;  // the effects against the music: lower under a demo, none in a check

bool on = true;
int volume = 100;
int fxVolume = 100, musicVolume = 100;  // the effects and the music apart, under the master

int held(int percent) { return percent < 0 ? 0 : percent > 100 ? 100 : percent; }
float fraction(int percent) { return static_cast<float>(percent) / 100.0f; }

Font* notefont = nullptr;
char note[48] = "";
float noteLeft = 0;  // seconds the notice still shows

void applyMaster() { engMasterVolume(on ? static_cast<float>(volume) / 100.0f : 0.0f); }

void applyTune() {
  if (tune >= 0) engMusicVolume(kTuneVolume[tune] * (ducked ? kDucked : 1.0f) * fraction(musicVolume));
}

}  // namespace

void loadsounds() {
  for (int i = 0; i < kCount; ++i) effects[i] = engLoadSound(kEffects[i].file);
  for (int t = 0; t < kTuneCount; ++t) tunes[t] = engLoadMusic(kTunes[t]);
  delete notefont;
  notefont = new Font("Arial", 20, 1, 0, 0);
  applyMaster();
}

void delsounds() {
  for (EngSound& s : effects) {
    engFreeSound(s);
    s = 0;
  }
  for (EngMusic& t : tunes) {
    engFreeMusic(t);  // stops it when it plays
    t = 0;
  }
  tune = -1;
  ducked = false;
  delete notefont;
  notefont = nullptr;
  noteLeft = 0;
}

void sound(Sfx which, float x) {
  const int i = static_cast<int>(which);
  if (i < 0 || i >= kCount) return;
  float pan = (x - listener) / kPanWidth;
  if (pan > kMostPan) pan = kMostPan;
  if (pan < -kMostPan) pan = -kMostPan;
  if (effectScale > 0) engPlaySound(effects[i], kEffects[i].volume * fraction(fxVolume) * effectScale, pan);
}

float soundlevel(Sfx which) {
  const int i = static_cast<int>(which);
  return i >= 0 && i < kCount ? kEffects[i].volume : 0.0f;
}

float tunelevel(Tune which) {
  const int t = static_cast<int>(which);
  return t >= 0 && t < kTuneCount ? kTuneVolume[t] : 0.0f;
}

void soundlistener(float x) { listener = x; }

void effectslevel(float scale) { effectScale = scale < 0 ? 0 : scale > 1 ? 1 : scale; }

void music(Tune which) {
  const int t = static_cast<int>(which);
  if (t < 0 || t >= kTuneCount) return;
  ducked = false;
  tune = t;
  applyTune();  // before it starts, so it starts at its level
  engPlayMusic(tunes[t]);
}

void stopmusic() {
  engStopMusic();
  tune = -1;
  ducked = false;
}

void duckmusic(bool down) {
  ducked = down;
  applyTune();
}

bool soundon() { return on; }

void setsoundon(bool on1) {
  on = on1;
  applyMaster();
}

int soundvolume() { return volume; }

void setsoundvolume(int percent) {
  volume = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  applyMaster();
}

int effectsvolume() { return fxVolume; }
void seteffectsvolume(int percent) { fxVolume = held(percent); }
int musicvolume() { return musicVolume; }
void setmusicvolume(int percent) {
  musicVolume = held(percent);
  applyTune();
}

bool soundkeys(Master* m, int fps) {
  // Hits already taken in by the screen's own queries: reading these takes in nothing new.
  const int toggles = engKeyHitPending(kKeyM);
  const int steps = engKeyHitPending(kKeyEquals) + engKeyHitPending(kKeyPadPlus) - engKeyHitPending(kKeyMinus) -
                    engKeyHitPending(kKeyPadMinus);
  if (toggles % 2) setsoundon(!on);
  if (steps) setsoundvolume(volume + 10 * steps);
  const bool changed = toggles % 2 || steps;
  if (steps) {
    std::snprintf(note, sizeof note, on ? "Volume %d%%" : "Volume %d%% (sound off)", volume);
    noteLeft = 1;
  } else if (toggles) {
    std::snprintf(note, sizeof note, "%s", on ? "Sound on" : "Sound off");
    noteLeft = 1;
  }
  if (fps <= 0 || noteLeft <= 1e-3f) return changed;  // the margin takes up rounding in the sum of frames
  // Centred bottom right, but never past the canvas's right edge, however long the notice is.
  engSetFont(notefont->font());
  const int x = std::min(700, 800 - 8 - engStringWidth(note) / 2);
  m->text(x, 572, note, notefont, 1, 1, 255, 200, 80);
  noteLeft -= 1.0f / static_cast<float>(fps);
  return changed;
}
