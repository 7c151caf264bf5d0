// SPDX-License-Identifier: Zlib
// Sound and music, in C++: a looping tune and a chime that pans from left to right and back,
// started every half second; M stops and starts the music. Both are WAV files written at start-up.
// Without an audio device (or headless) everything still runs, silently, and the engine says so once.
// Usage: sound_music_cpp [--frames N]
#include <engine3d/engine3d.h>

#include "example_files.h"

#include <cmath>
#include <cstdio>

int main(int argc, char** argv) {
  const long frames = exFrames(argc, argv);
  char chimePath[512], tunePath[512];
  exPath(chimePath, sizeof chimePath, "chime_cpp.wav");
  exPath(tunePath, sizeof tunePath, "tune_cpp.wav");
  if (!exWriteTone(chimePath, 660, 0.4, 1) || !exWriteTone(tunePath, 330, 2.0, 0)) {
    std::fprintf(stderr, "sound_music_cpp: cannot write the sounds\n");
    return 1;
  }
  engAppTitle("engine3d: sound and music");
  engBegin();
  if (!engGraphics3D(640, 480, 32, ENG_WINDOW_RESIZABLE)) {
    std::fprintf(stderr, "sound_music_cpp: %s\n", engLastError());
    return 1;
  }
  const EngSound chime = engLoadSound(chimePath);
  const EngMusic tune = engLoadMusic(tunePath);
  std::remove(chimePath);
  std::remove(tunePath);
  if (!chime || !tune) {
    std::fprintf(stderr, "sound_music_cpp: %s\n", engLastError());
    engEnd();
    return 1;
  }
  engMasterVolume(0.8f);
  engMusicVolume(0.4f);
  engPlayMusic(tune);
  bool music = true;

  const EngTimer timer = engCreateTimer(60);
  long frame = 0, chimes = 0;
  EngChannel last = 0;
  for (; frames < 0 || frame < frames; ++frame) {
    engWaitTimer(timer);
    if (engKeyHit(ENG_KEY_ESCAPE) || engWindowClosed()) break;
    if (engKeyHit(ENG_KEY_M)) {
      music = !music;
      music ? engPlayMusic(tune) : engStopMusic();
    }
    const float pan = static_cast<float>(std::sin(frame * 0.02));
    if (frame % 30 == 0) {
      last = engPlaySound(chime);  // C++: at full volume, in the middle, unless told otherwise
      engChannelVolume(last, 0.8f);
      ++chimes;
    }
    engChannelPan(last, pan);
    engCls();
    engColor(255, 160, 120);
    engOval(320 + static_cast<int>(pan * 280) - 12, 228, 24, 24, 1);
    engColor(220, 220, 230);
    engText(320, 460, music ? "M: music off   Esc: quit" : "M: music on   Esc: quit", 1, 1);
    engFlip(1);
  }
  std::printf("sound_music_cpp: %ld chimes over the tune\n", chimes);
  engEnd();
  return 0;
}
