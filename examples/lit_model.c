/* SPDX-License-Identifier: Zlib */
/* A lit model: a gem loaded from a .x file turns under a white light from above and a coloured
 * point light that circles it. The model is written at start-up; a file that cannot be read is
 * said in the engine's own words.
 * Usage: lit_model [--frames N] */
#include <engine3d/engine3d.h>

#include "example_files.h"

#include <stdio.h>

int main(int argc, char** argv) {
  const long frames = exFrames(argc, argv);
  char gem[512];
  exPath(gem, sizeof gem, "gem.x");
  if (!exWriteGem(gem)) {
    fprintf(stderr, "lit_model: cannot write %s\n", gem);
    return 1;
  }
  engAppTitle("engine3d: a lit model");
  engBegin();
  if (!engGraphics3D(640, 480, 32, ENG_WINDOW_RESIZABLE)) {
    fprintf(stderr, "lit_model: %s\n", engLastError());
    return 1;
  }
  const EngEntity camera = engCreateCamera(0);
  engPositionEntity(camera, 0, 1, -4, 0);
  engRotateEntity(camera, 14, 0, 0, 0);
  engCameraClsColor(camera, 16, 18, 30);
  engAmbientLight(30, 30, 40);

  const EngEntity model = engLoadMesh(gem, 0);
  remove(gem); /* read once: the engine keeps what it needs */
  if (!model) {
    fprintf(stderr, "lit_model: %s\n", engLastError());
    engEnd();
    return 1;
  }
  const EngEntity sun = engCreateLight(ENG_LIGHT_DIRECTIONAL, 0);
  engRotateEntity(sun, 60, 20, 0, 0); /* shining down and in */
  engLightColor(sun, 200, 200, 200);
  /* The point light hangs on a pivot at the model's centre: turning the pivot carries it round. */
  const EngEntity rig = engCreatePivot(0);
  const EngEntity lamp = engCreateLight(ENG_LIGHT_POINT, rig);
  engPositionEntity(lamp, 2.5f, 0.5f, 0, 0);
  engLightColor(lamp, 80, 160, 255);
  engLightRange(lamp, 6);
  const EngEntity bulb = engCreateSphere(8, lamp); /* where the lamp is */
  engScaleEntity(bulb, 0.08f, 0.08f, 0.08f, 0);
  engEntityFX(bulb, ENG_FX_FULLBRIGHT);

  const EngTimer timer = engCreateTimer(60);
  long frame = 0;
  for (; frames < 0 || frame < frames; ++frame) {
    engWaitTimer(timer);
    if (engKeyHit(ENG_KEY_ESCAPE) || engWindowClosed()) break;
    engTurnEntity(model, 0, 1, 0, 0);
    engTurnEntity(rig, 0, -2, 0, 0);
    engUpdateWorld(1);
    engRenderWorld(1);
    engColor(220, 220, 230);
    engText(10, 10, "a gem under two lights: Esc to quit", 0, 0);
    engFlip(1);
  }
  printf("lit_model: the gem turned %.0f degrees\n",
         engEntityYaw(model, 1) < 0 ? engEntityYaw(model, 1) + 360 : engEntityYaw(model, 1));
  engEnd();
  return 0;
}
