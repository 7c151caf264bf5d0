// SPDX-License-Identifier: Zlib
// Sprites and particles, in C++: a fountain of glowing sparks, each a sprite (a picture that
// always faces the camera) that rises, falls, turns and fades, then starts again from the
// fountain's mouth. Sprites whose texture has no alpha blend additively, so the black around each
// glow vanishes; ENG_BLEND_ALPHA on half of them shows the difference.
// Usage: sprites_particles_cpp [--frames N]
#include <engine3d/engine3d.h>

#include "example_files.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {
std::uint32_t seed = 2024;
float frand() {  // 0 .. 1: a small xorshift of our own
  seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
  return (seed >> 8) / 16777216.0f;
}

struct Spark {
  EngEntity sprite;
  float vx = 0, vy = 0, vz = 0, life = 0;
  void launch() {
    vx = (frand() - 0.5f) * 0.06f, vz = (frand() - 0.5f) * 0.06f, vy = 0.12f + frand() * 0.06f;
    life = 0.6f + frand() * 0.4f;
    engPositionEntity(sprite, 0, 0, 0, 1);
  }
  bool step(long frame) {  // false once it has burnt out and started again
    vy -= 0.004f;
    engTranslateEntity(sprite, vx, vy, vz, 1);
    engRotateSprite(sprite, frame * 4.0f);
    life -= 0.01f;
    engEntityAlpha(sprite, life);
    if (life > 0) return true;
    launch();
    return false;
  }
};
}  // namespace

int main(int argc, char** argv) {
  const long frames = exFrames(argc, argv);
  char glow[512];
  exPath(glow, sizeof glow, "glow_cpp.bmp");
  if (!exWriteGlow(glow)) {
    std::fprintf(stderr, "sprites_particles_cpp: cannot write %s\n", glow);
    return 1;
  }
  engAppTitle("engine3d: sprites and particles");
  engBegin();
  if (!engGraphics3D(640, 480, 32, ENG_WINDOW_RESIZABLE)) {
    std::fprintf(stderr, "sprites_particles_cpp: %s\n", engLastError());
    return 1;
  }
  const EngEntity camera = engCreateCamera(0);
  engPositionEntity(camera, 0, 2, -6, 0);
  engRotateEntity(camera, 10, 0, 0, 0);
  std::vector<Spark> sparks;
  for (int i = 0; i < 300; ++i) {
    const EngEntity sprite = engLoadSprite(glow, ENG_TEXTURE_COLOR, 0);  // one texture, loaded once
    if (!sprite) {
      std::fprintf(stderr, "sprites_particles_cpp: %s\n", engLastError());
      engEnd();
      return 1;
    }
    engScaleSprite(sprite, 0.12f, 0.12f);
    if (i % 2) engEntityBlend(sprite, ENG_BLEND_ALPHA);
    sparks.push_back(Spark{sprite});
    sparks.back().launch();
    sparks.back().life = frand();  // not all at once
  }
  std::remove(glow);

  const EngTimer timer = engCreateTimer(60);
  long frame = 0, relaunched = 0;
  for (; frames < 0 || frame < frames; ++frame) {
    engWaitTimer(timer);
    if (engKeyHit(ENG_KEY_ESCAPE) || engWindowClosed()) break;
    for (Spark& s : sparks) relaunched += s.step(frame) ? 0 : 1;
    engUpdateWorld(1);
    engRenderWorld(1);
    engColor(220, 220, 230);
    engText(10, 10, "300 sprites, one texture, two blends: Esc to quit", 0, 0);
    engFlip(1);
  }
  std::printf("sprites_particles_cpp: %zu sparks, %ld started again\n", sparks.size(), relaunched);
  engEnd();
  return 0;
}
