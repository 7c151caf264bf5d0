// SPDX-License-Identifier: Zlib
// meshview FILE [--shot OUT.bmp] [--yaw DEGREES] [--mask]
// Shows a .x model spinning under a light, or any picture the engine can load, in the engine's
// own window. With --shot it draws one frame, writes the canvas as a BMP and exits (handy under
// Xvfb for looking at generated assets). --mask cuts magenta out of a picture, as the game does.
#include "assets/assets.h"
#include "engine3d.h"
#include "engine3d_testing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool endsWith(const std::string& s, const char* suffix) {
  const std::size_t n = std::strlen(suffix);
  if (s.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
  return true;
}

int usage() {
  std::fprintf(stderr, "usage: meshview FILE [--shot OUT.bmp] [--yaw DEGREES] [--mask]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string file, shot;
  float yaw = 30;
  bool mask = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--shot" && i + 1 < argc) {
      shot = argv[++i];
    } else if (a == "--yaw" && i + 1 < argc) {
      yaw = static_cast<float>(std::atof(argv[++i]));
    } else if (a == "--mask") {
      mask = true;
    } else if (!a.empty() && a[0] == '-') {
      return usage();
    } else if (file.empty()) {
      file = a;
    } else {
      return usage();
    }
  }
  if (file.empty()) return usage();

  engBegin();
  if (engGraphics3D(800, 600, 32, 1) != 1) return 1;
  const bool model = endsWith(file, ".x");

  EngEntity spin = 0;
  EngImage image = 0;
  if (model) {
    auto data = engine3d::loadMeshFile(file);
    if (!data) {
      std::fprintf(stderr, "meshview: cannot load %s\n", file.c_str());
      engEnd();
      return 1;
    }
    const auto& lo = data->boundsMin;
    const auto& hi = data->boundsMax;
    const float cx = (lo.x + hi.x) / 2, cy = (lo.y + hi.y) / 2, cz = (lo.z + hi.z) / 2;
    const float radius = std::max(0.01f, std::sqrt((hi.x - lo.x) * (hi.x - lo.x) + (hi.y - lo.y) * (hi.y - lo.y) +
                                                   (hi.z - lo.z) * (hi.z - lo.z)) / 2);
    EngEntity cam = engCreateCamera(0);
    engCameraClsColor(cam, 24, 24, 40);
    engCameraRange(cam, radius * 0.05f, radius * 20);
    spin = engCreatePivot(0);
    engPositionEntity(spin, 0, 0, radius * 2.2f, 0);
    EngEntity mesh = engLoadMesh(file.c_str(), spin);
    engPositionEntity(mesh, -cx, -cy, -cz, 0);
    engRotateEntity(spin, 15, yaw, 0, 0);
    EngEntity light = engCreateLight(1, 0);
    engRotateEntity(light, 35, -30, 0, 0);
    engAmbientLight(70, 70, 70);
    std::printf("%s: %zu parts, bounds (%g %g %g) .. (%g %g %g)\n", file.c_str(), data->parts.size(), lo.x, lo.y,
                lo.z, hi.x, hi.y, hi.z);
  } else {
    image = engLoadImage(file.c_str());
    if (!image) {
      std::fprintf(stderr, "meshview: cannot load %s\n", file.c_str());
      engEnd();
      return 1;
    }
    engMidHandle(image);
    if (mask) engMaskImage(image, 255, 0, 255);
    std::printf("%s: %d x %d\n", file.c_str(), engImageWidth(image), engImageHeight(image));
  }

  auto draw = [&] {
    if (model) {
      engRenderWorld(0);
    } else {
      engCls();
      // A checker behind the picture shows where it is transparent.
      for (int y = 0; y < 600; y += 20)
        for (int x = 0; x < 800; x += 20) {
          const int v = ((x + y) / 20) % 2 ? 60 : 90;
          engColor(v, v, v);
          engRect(x, y, 20, 20, 1);
        }
      engDrawImage(image, 400, 300, 0);
    }
    engColor(255, 255, 255);
    engText(6, 580, file.c_str(), 0, 0);
  };

  if (!shot.empty()) {
    draw();
    const bool ok = engine3d::testing::saveCanvas(shot);
    if (!ok) std::fprintf(stderr, "meshview: cannot write %s\n", shot.c_str());
    engEnd();
    return ok ? 0 : 1;
  }
  while (!engKeyHit(1)) {  // Esc; closing the window ends the program too
    if (spin) engTurnEntity(spin, 0, 1, 0, 1);
    draw();
    engFlip(1);
  }
  engEnd();
  return 0;
}
