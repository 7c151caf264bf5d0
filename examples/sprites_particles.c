/* SPDX-License-Identifier: Zlib */
/* Sprites and particles: a fountain of glowing sparks, each a sprite (a picture that always faces
 * the camera) that rises, falls, turns and fades, then starts again from the fountain's mouth.
 * Sprites whose texture has no alpha blend additively, so the black around each glow vanishes.
 * Usage: sprites_particles [--frames N] */
#include <engine3d/engine3d.h>

#include "example_files.h"

#include <stdint.h>
#include <stdio.h>

#define SPARKS 300

typedef struct {
  EngEntity sprite;
  float vx, vy, vz, life;
} Spark;

static uint32_t seed = 2024;
static float frand(void) { /* 0 .. 1: a small xorshift of our own */
  seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
  return (float)(seed >> 8) / 16777216.0f;
}

static void launch(Spark* s) {
  s->vx = (frand() - 0.5f) * 0.06f, s->vz = (frand() - 0.5f) * 0.06f, s->vy = 0.12f + frand() * 0.06f;
  s->life = 0.6f + frand() * 0.4f;
  engPositionEntity(s->sprite, 0, 0, 0, 1);
}

int main(int argc, char** argv) {
  const long frames = exFrames(argc, argv);
  char glow[512];
  exPath(glow, sizeof glow, "glow.bmp");
  if (!exWriteGlow(glow)) {
    fprintf(stderr, "sprites_particles: cannot write %s\n", glow);
    return 1;
  }
  engAppTitle("engine3d: sprites and particles");
  engBegin();
  if (!engGraphics3D(640, 480, 32, ENG_WINDOW_RESIZABLE)) {
    fprintf(stderr, "sprites_particles: %s\n", engLastError());
    return 1;
  }
  const EngEntity camera = engCreateCamera(0);
  engPositionEntity(camera, 0, 2, -6, 0);
  engRotateEntity(camera, 10, 0, 0, 0);

  /* One texture for every spark: loading the same file again costs nothing. */
  Spark sparks[SPARKS];
  for (int i = 0; i < SPARKS; ++i) {
    sparks[i].sprite = engLoadSprite(glow, ENG_TEXTURE_COLOR, 0);
    if (!sparks[i].sprite) {
      fprintf(stderr, "sprites_particles: %s\n", engLastError());
      engEnd();
      return 1;
    }
    engScaleSprite(sparks[i].sprite, 0.12f, 0.12f);
    launch(&sparks[i]);
    sparks[i].life = frand(); /* not all at once */
  }
  remove(glow);

  const EngTimer timer = engCreateTimer(60);
  long frame = 0, relaunched = 0;
  for (; frames < 0 || frame < frames; ++frame) {
    engWaitTimer(timer);
    if (engKeyHit(ENG_KEY_ESCAPE) || engWindowClosed()) break;
    for (int i = 0; i < SPARKS; ++i) {
      Spark* s = &sparks[i];
      s->vy -= 0.004f; /* gravity */
      engTranslateEntity(s->sprite, s->vx, s->vy, s->vz, 1);
      engRotateSprite(s->sprite, frame * 4.0f + i);
      s->life -= 0.01f;
      engEntityAlpha(s->sprite, s->life);
      if (s->life <= 0) launch(s), ++relaunched;
    }
    engUpdateWorld(1);
    engRenderWorld(1);
    engColor(220, 220, 230);
    engText(10, 10, "300 sprites, one texture: Esc to quit", 0, 0);
    engFlip(1);
  }
  printf("sprites_particles: %d sparks, %ld started again\n", SPARKS, relaunched);
  engEnd();
  return 0;
}
