/* SPDX-License-Identifier: Zlib */
/* A window and text: the smallest engine3d program that shows something. It opens a window,
 * loads two fonts and writes a greeting and a clock, until Esc or the window is closed.
 * Usage: window_text [--frames N] */
#include <engine3d/engine3d.h>

#include "example_files.h"

#include <stdio.h>

int main(int argc, char** argv) {
  const long frames = exFrames(argc, argv);
  engAppTitle("engine3d: a window and text");
  engBegin();
  if (!engGraphics3D(640, 480, 32, ENG_WINDOW_RESIZABLE)) {
    fprintf(stderr, "window_text: %s\n", engLastError());
    return 1;
  }
  const EngFont big = engLoadFont("Liberation Serif", 44, 1, 0, 0);
  const EngFont small = engLoadFont("Liberation Sans", 18, 0, 0, 0);
  const EngTimer timer = engCreateTimer(60);
  long frame = 0;
  for (; frames < 0 || frame < frames; ++frame) {
    engWaitTimer(timer);
    if (engKeyHit(ENG_KEY_ESCAPE) || engWindowClosed()) break;
    engCls();
    engSetFont(big);
    engColor(255, 215, 110);
    engTextShadow(1);
    engText(320, 200, "Hello from C", 1, 1);
    engTextShadow(0);
    engSetFont(small);
    engColor(200, 205, 230);
    char line[64];
    snprintf(line, sizeof line, "%d.%03d s since engBegin", engMilliSecs() / 1000, engMilliSecs() % 1000);
    engText(320, 250, line, 1, 0);
    engText(10, 450, "Esc, or close the window, to quit", 0, 0);
    engFlip(1);
  }
  printf("window_text: %ld frames\n", frame);
  engEnd();
  return 0;
}
