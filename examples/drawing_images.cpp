// SPDX-License-Identifier: Zlib
// 2D drawing and images, in C++: lines, rectangles, ovals and points on the canvas, and a picture
// drawn from a BMP file with its magenta corners masked out, four copies turning round the
// screen's middle on their centre handle. All 2D coordinates are canvas pixels.
// Usage: drawing_images_cpp [--frames N]
#include <engine3d/engine3d.h>

#include "example_files.h"

#include <cmath>
#include <cstdio>

int main(int argc, char** argv) {
  const long frames = exFrames(argc, argv);
  char tilePath[512];
  exPath(tilePath, sizeof tilePath, "tile_cpp.bmp");
  if (!exWriteTile(tilePath)) {
    std::fprintf(stderr, "drawing_images_cpp: cannot write %s\n", tilePath);
    return 1;
  }
  engAppTitle("engine3d: 2D drawing and images");
  engBegin();
  if (!engGraphics3D(640, 480, 32, ENG_WINDOW_FIXED)) {
    std::fprintf(stderr, "drawing_images_cpp: %s\n", engLastError());
    return 1;
  }
  const EngImage tile = engLoadImage(tilePath);
  std::remove(tilePath);
  if (!tile) {
    std::fprintf(stderr, "drawing_images_cpp: %s\n", engLastError());
    engEnd();
    return 1;
  }
  engMaskImage(tile, 255, 0, 255);
  engMidHandle(tile);

  auto box = [](int x, int y, int w, int h, int r, int g, int b) {
    engColor(r, g, b);
    engRect(x, y, w, h, 1);
    engColor(255, 255, 255);
    engRect(x, y, w, h, 0);
  };
  const EngTimer timer = engCreateTimer(60);
  long frame = 0;
  for (; frames < 0 || frame < frames; ++frame) {
    engWaitTimer(timer);
    if (engKeyHit(ENG_KEY_ESCAPE) || engWindowClosed()) break;
    engCls();
    for (int i = 0; i < 16; ++i) {
      engColor(255 - i * 12, 80 + i * 8, 60);
      engLine(640, 0, 0, i * 32);
    }
    box(40, 300, 160, 120, 70, 200, 120);
    engColor(240, 190, 60);
    engOval(440, 300, 160, 120, 0);
    for (int x = 0; x < 640; x += 4) {
      engColor(255, 255, 255);
      engPlot(x, 240 + static_cast<int>(40 * std::sin((x + frame * 3) * 0.02)));
    }
    for (int k = 0; k < 4; ++k) {
      const double a = frame * 0.03 + k * 1.5707963;
      engDrawImage(tile, 320 + static_cast<int>(120 * std::cos(a)), 240 + static_cast<int>(120 * std::sin(a)), 0);
    }
    engColor(220, 220, 230);
    engText(320, 460, "Esc to quit", 1, 1);
    engFlip(1);
  }
  std::printf("drawing_images_cpp: a %d x %d picture over %ld frames\n", engImageWidth(tile), engImageHeight(tile),
              frame);
  engEnd();
  return 0;
}
