// SPDX-License-Identifier: Zlib
// The game's sounds, the one way the game reaches the engine's audio.
#pragma once

class Master;

// The game's effects (sounds/<name>.wav) and its two music tracks, loaded with each world. An
// effect is panned by how far its source lies left or right of the player's ship.
enum class Sfx {
  Shot, EnemyShot, BossShot, Explode, Ram, Hit, Rock, Bonus, ShieldHit, LevelUp, BossAlarm, BossDown,
  Hover, Click, GameOver, Count
};
enum class Tune { Menu, Play, Count };

void loadsounds();
void delsounds();
void sound(Sfx which, float x);     // x: the source's world x
void soundlistener(float x);       // the player's ship's x, once a step
// The effects' level against the music, 0 to 1 (1 in play): quieter behind a demo, silent while a
// replay is checked unseen.
void effectslevel(float scale);
void music(Tune which);            // a track already playing goes on
void stopmusic();
void duckmusic(bool down);         // quieter under the pause picture
// The level each is played at, 0 to 1 of its file, before the volume: what the mix is made of.
float soundlevel(Sfx which);
float tunelevel(Tune which);

// Sound on or off and the volume, 0 to 100 %, for the whole run: the one place they are kept, so
// that start-up can set them before the first screen.
bool soundon();
void setsoundon(bool on);
int soundvolume();
void setsoundvolume(int percent);
// The effects' and the music's own levels, 0 to 100 % each under the volume above (the options
// screen sets them): an effect already playing keeps its level, the music changes at once.
int effectsvolume();
void seteffectsvolume(int percent);
int musicvolume();
void setmusicvolume(int percent);
// M toggles the sound, - and = step the volume by 10 %. Called once a frame (through the screen's
// ScreenFrame) by every screen that takes them, before its flip: it draws what changed for a
// second (`fps` frames of that screen); with fps 0 (a screen that does not redraw) it only applies
// the keys. True when they changed the switch or the volume, which the caller keeps.
bool soundkeys(Master* m, int fps);
