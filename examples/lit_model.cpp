// SPDX-License-Identifier: Zlib
// A lit model, in C++: a gem loaded from a .x file turns under a white light from above and a
// coloured point light that circles it. The model is written at start-up; a file that cannot be
// read is said in the engine's own words.
// Usage: lit_model_cpp [--frames N]
#include <engine3d/engine3d.h>

#include "example_files.h"

#include <cmath>
#include <cstdio>

namespace {
// A point light on a pivot at the origin: turning the pivot carries the light round.
struct Orbit {
  EngEntity rig = engCreatePivot(0);
  EngEntity lamp = engCreateLight(ENG_LIGHT_POINT, rig);
  Orbit(float radius, float r, float g, float b) {
    engPositionEntity(lamp, radius, 0.5f, 0, 0);
    engLightColor(lamp, r, g, b);
    engLightRange(lamp, 6);
    const EngEntity bulb = engCreateSphere(8, lamp);
    engScaleEntity(bulb, 0.08f, 0.08f, 0.08f, 0);
    engEntityFX(bulb, ENG_FX_FULLBRIGHT);
  }
  void turn(float degrees) const { engTurnEntity(rig, 0, degrees, 0, 0); }
};
}  // namespace

int main(int argc, char** argv) {
  const long frames = exFrames(argc, argv);
  char gem[512];
  exPath(gem, sizeof gem, "gem_cpp.x");
  if (!exWriteGem(gem)) {
    std::fprintf(stderr, "lit_model_cpp: cannot write %s\n", gem);
    return 1;
  }
  engAppTitle("engine3d: a lit model");
  engBegin();
  if (!engGraphics3D(640, 480, 32, ENG_WINDOW_RESIZABLE)) {
    std::fprintf(stderr, "lit_model_cpp: %s\n", engLastError());
    return 1;
  }
  const EngEntity camera = engCreateCamera(0);
  engPositionEntity(camera, 0, 1, -4, 0);
  engRotateEntity(camera, 14, 0, 0, 0);
  engCameraClsColor(camera, 16, 18, 30);
  engAmbientLight(30, 30, 40);
  const EngEntity model = engLoadMesh(gem, 0);
  std::remove(gem);
  if (!model) {
    std::fprintf(stderr, "lit_model_cpp: %s\n", engLastError());
    engEnd();
    return 1;
  }
  const EngEntity sun = engCreateLight(ENG_LIGHT_DIRECTIONAL, 0);
  engRotateEntity(sun, 60, 20, 0, 0);
  engLightColor(sun, 200, 200, 200);
  const Orbit blue(2.5f, 80, 160, 255), red(-2.5f, 255, 90, 60);

  const EngTimer timer = engCreateTimer(60);
  long frame = 0;
  for (; frames < 0 || frame < frames; ++frame) {
    engWaitTimer(timer);
    if (engKeyHit(ENG_KEY_ESCAPE) || engWindowClosed()) break;
    engTurnEntity(model, 0, 1, 0, 0);
    blue.turn(-2);
    red.turn(1.5f);
    engUpdateWorld(1);
    engRenderWorld(1);
    engColor(220, 220, 230);
    engText(10, 10, "a gem under three lights: Esc to quit", 0, 0);
    engFlip(1);
  }
  const float yaw = engEntityYaw(model, 1);
  std::printf("lit_model_cpp: the gem turned %.0f degrees\n", yaw < 0 ? yaw + 360 : yaw);
  engEnd();
  return 0;
}
