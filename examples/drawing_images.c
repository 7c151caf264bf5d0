/* SPDX-License-Identifier: Zlib */
/* 2D drawing and images: lines, rectangles, ovals and points on the canvas, and a picture drawn
 * from a BMP file with its magenta corners masked out, turning round the screen's middle on its
 * centre handle. All 2D coordinates are canvas pixels, whatever size the window is.
 * Usage: drawing_images [--frames N] */
#include <engine3d/engine3d.h>

#include "example_files.h"

#include <math.h>
#include <stdio.h>

int main(int argc, char** argv) {
  const long frames = exFrames(argc, argv);
  char tilePath[512];
  exPath(tilePath, sizeof tilePath, "tile.bmp");
  if (!exWriteTile(tilePath)) {
    fprintf(stderr, "drawing_images: cannot write %s\n", tilePath);
    return 1;
  }
  engAppTitle("engine3d: 2D drawing and images");
  engBegin();
  if (!engGraphics3D(640, 480, 32, ENG_WINDOW_FIXED)) {
    fprintf(stderr, "drawing_images: %s\n", engLastError());
    return 1;
  }
  const EngImage tile = engLoadImage(tilePath);
  remove(tilePath);
  if (!tile) {
    fprintf(stderr, "drawing_images: %s\n", engLastError());
    engEnd();
    return 1;
  }
  engMaskImage(tile, 255, 0, 255); /* the corners */
  engMidHandle(tile);              /* drawn centred on the point given */

  const EngTimer timer = engCreateTimer(60);
  long frame = 0;
  for (; frames < 0 || frame < frames; ++frame) {
    engWaitTimer(timer);
    if (engKeyHit(ENG_KEY_ESCAPE) || engWindowClosed()) break;
    engCls();
    for (int i = 0; i < 16; ++i) { /* a fan of lines from the top left */
      engColor(40 + i * 12, 80, 255 - i * 12);
      engLine(0, 0, 640, i * 32);
    }
    engColor(70, 200, 120);
    engRect(40, 300, 160, 120, 1);
    engColor(255, 255, 255);
    engRect(40, 300, 160, 120, 0);
    engColor(240, 190, 60);
    engOval(440, 300, 160, 120, 1);
    for (int x = 0; x < 640; x += 4) { /* a sine of points */
      engColor(255, 255, 255);
      engPlot(x, 240 + (int)(40 * sin((x + frame * 3) * 0.02)));
    }
    const double a = frame * 0.03;
    engDrawImage(tile, 320 + (int)(120 * cos(a)), 240 + (int)(120 * sin(a)), 0);
    engColor(220, 220, 230);
    engText(320, 460, "Esc to quit", 1, 1);
    engFlip(1);
  }
  printf("drawing_images: a %d x %d picture over %ld frames\n", engImageWidth(tile), engImageHeight(tile), frame);
  engEnd();
  return 0;
}
