/* SPDX-License-Identifier: Zlib */
/* A program of another project, on engine3d built from source with it: a window (headless in the
 * test), a sphere drawn, a failed load said in the engine's words. */
#include <engine3d/engine3d.h>

#include <stdio.h>

int main(void) {
  engBegin();
  if (!engGraphics3D(320, 240, 32, ENG_WINDOW_FIXED)) {
    fprintf(stderr, "consumer: %s\n", engLastError());
    return 1;
  }
  engCreateCamera(0);
  const EngEntity ball = engCreateSphere(12, 0);
  engPositionEntity(ball, 0, 0, 4, 0);
  engRenderWorld(1);
  engFlip(0);
  engOnError(NULL, NULL);
  const EngEntity none = engLoadMesh("no-such.x", 0);
  printf("consumer: ball %s, missing model %u: %s\n", ball ? "made" : "missing", (unsigned)none, engLastError());
  engEnd();
  return 0;
}
