/* SPDX-License-Identifier: Zlib */
/* Sound and music: a looping tune and a chime that pans from left to right and back, started
 * every half second. Both are WAV files written at start-up. Without an audio device (or headless)
 * everything still runs, silently, and the engine says so once.
 * Usage: sound_music [--frames N] */
#include <engine3d/engine3d.h>

#include "example_files.h"

#include <math.h>
#include <stdio.h>

int main(int argc, char** argv) {
  const long frames = exFrames(argc, argv);
  char chimePath[512], tunePath[512];
  exPath(chimePath, sizeof chimePath, "chime.wav");
  exPath(tunePath, sizeof tunePath, "tune.wav");
  if (!exWriteTone(chimePath, 880, 0.4, 1) || !exWriteTone(tunePath, 220, 2.0, 0)) {
    fprintf(stderr, "sound_music: cannot write the sounds\n");
    return 1;
  }
  engAppTitle("engine3d: sound and music");
  engBegin();
  if (!engGraphics3D(640, 480, 32, ENG_WINDOW_RESIZABLE)) {
    fprintf(stderr, "sound_music: %s\n", engLastError());
    return 1;
  }
  const EngSound chime = engLoadSound(chimePath);
  const EngMusic tune = engLoadMusic(tunePath);
  remove(chimePath);
  remove(tunePath);
  if (!chime || !tune) {
    fprintf(stderr, "sound_music: %s\n", engLastError());
    engEnd();
    return 1;
  }
  engMusicVolume(0.4f);
  engPlayMusic(tune);

  const EngTimer timer = engCreateTimer(60);
  long frame = 0, chimes = 0;
  EngChannel last = 0;
  for (; frames < 0 || frame < frames; ++frame) {
    engWaitTimer(timer);
    if (engKeyHit(ENG_KEY_ESCAPE) || engWindowClosed()) break;
    const float pan = (float)sin(frame * 0.02);
    if (frame % 30 == 0) last = engPlaySound(chime, 0.8f, pan), ++chimes;
    engChannelPan(last, pan); /* the chime moves while it sounds */
    engCls();
    engColor(120, 200, 255);
    engOval(320 + (int)(pan * 280) - 12, 228, 24, 24, 1);
    engColor(220, 220, 230);
    engText(320, 300, engChannelPlaying(last) ? "chime" : "", 1, 1);
    engText(320, 460, "Esc to quit", 1, 1);
    engFlip(1);
  }
  printf("sound_music: %ld chimes over the tune\n", chimes);
  engEnd();
  return 0;
}
