// SPDX-License-Identifier: Zlib
// A model viewer: any DirectX .x file (text, binary or compressed) turning slowly under a point light
// that you move around it. The game never lets you walk a light around one of its models; this is
// where to look at how a model takes light from every side.
//
// Usage: model_viewer FILE.x [--distance D] [--frames N]
//   arrow keys  move the light around the model (left/right: around, up/down: over and under)
//   W and S     camera nearer and further          Space   stop or start the turning
//   Esc         quit                               --frames N   quit after N frames (for tests)
#include <engine3d/engine3d.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
int usage() {
  std::fprintf(stderr, "usage: model_viewer FILE.x [--distance D] [--frames N]\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  const char* file = nullptr;
  float distance = 6;
  long frames = -1;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--distance") && i + 1 < argc) {
      distance = std::strtof(argv[++i], nullptr);
    } else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
      frames = std::strtol(argv[++i], nullptr, 10);
    } else if (argv[i][0] == '-' || file) {
      return usage();
    } else {
      file = argv[i];
    }
  }
  if (!file || !(distance > 0)) return usage();

  engAppTitle("engine3d model viewer");
  engBegin();
  if (!engGraphics3D(800, 600, 32, ENG_WINDOW_RESIZABLE)) {
    std::fprintf(stderr, "model_viewer: %s\n", engLastError());
    return 1;
  }

  EngEntity camera = engCreateCamera(0);
  engCameraRange(camera, 0.1f, 500);
  engCameraClsColor(camera, 20, 24, 36);
  engAmbientLight(40, 40, 50);

  EngEntity model = engLoadMesh(file, 0);
  if (!model) {
    std::fprintf(stderr, "model_viewer: cannot load %s as a model\n", file);
    engEnd();
    return 1;
  }

  // The light hangs on a pivot at the model's centre: turning the pivot carries it round.
  EngEntity rig = engCreatePivot(0);
  EngEntity light = engCreateLight(ENG_LIGHT_POINT, rig);
  engLightColor(light, 255, 235, 200);
  engLightRange(light, 50);
  engPositionEntity(light, 0, 0, -distance, 0);
  // A small full-bright ball shows where the light is.
  EngEntity bulb = engCreateSphere(8, light);
  engScaleEntity(bulb, 0.12f, 0.12f, 0.12f, 0);
  engEntityFX(bulb, ENG_FX_FULLBRIGHT);

  EngFont font = engLoadFont("Liberation Sans", 16, 0, 0, 0);
  engSetFont(font);

  float lightYaw = 45, lightPitch = 20, spin = 0;
  bool turning = true;
  EngTimer timer = engCreateTimer(60);
  for (long frame = 0; frames < 0 || frame < frames; ++frame) {
    engWaitTimer(timer);
    if (engKeyHit(ENG_KEY_ESCAPE) || engWindowClosed()) break;
    if (engKeyHit(ENG_KEY_SPACE)) turning = !turning;
    lightYaw += (engKeyDown(ENG_KEY_RIGHT) - engKeyDown(ENG_KEY_LEFT)) * 2.0f;
    lightPitch += (engKeyDown(ENG_KEY_UP) - engKeyDown(ENG_KEY_DOWN)) * 2.0f;
    if (lightPitch > 89) lightPitch = 89;
    if (lightPitch < -89) lightPitch = -89;
    distance *= engKeyDown(ENG_KEY_W) ? 0.98f : engKeyDown(ENG_KEY_S) ? 1.02f : 1.0f;
    if (turning) spin += 0.5f;

    engPositionEntity(camera, 0, distance * 0.3f, -distance, 0);
    engPointEntity(camera, model, 0);
    engRotateEntity(model, 0, spin, 0, 0);
    engRotateEntity(rig, lightPitch, lightYaw, 0, 0);
    engPositionEntity(light, 0, 0, -distance * 0.8f, 0);

    engUpdateWorld(0);
    engRenderWorld(1);
    engColor(230, 230, 230);
    engText(10, 10, file, 0, 0);
    char line[128];
    std::snprintf(line, sizeof line, "light: around %.0f, over %.0f    distance %.1f", std::fmod(lightYaw, 360.0f),
                  lightPitch, distance);
    engText(10, 32, line, 0, 0);
    engText(10, 574, "arrows: move the light   W/S: nearer/further   Space: stop turning   Esc: quit", 0, 0);
    engFlip(1);
  }
  std::printf("model_viewer: %s shown\n", file);
  engEnd();
  return 0;
}
