/* SPDX-License-Identifier: Zlib */
/* What the examples need beside the engine, for C and C++ alike: the command line's --frames N
 * (run that many frames and stop, for tests; headless with ENGINE3D_BACKEND=headless), and the
 * small files they make for themselves at start-up, so that each runs with nothing beside it: a
 * glow and a tile picture (24-bit BMP), a tone (16-bit WAV) and a gem (a DirectX .x model). */
#ifndef ENGINE3D_EXAMPLE_FILES_H
#define ENGINE3D_EXAMPLE_FILES_H

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* -1 (run until Esc or a close) unless the command line says --frames N. */
static inline long exFrames(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (strcmp(argv[i], "--frames") == 0) return strtol(argv[i + 1], NULL, 10);
  return -1;
}

/* A scratch file of this process's own: $TMPDIR/engine3d_example_<pid>_<name>. */
static inline void exPath(char* out, size_t size, const char* name) {
  const char* tmp = getenv("TMPDIR");
  snprintf(out, size, "%s/engine3d_example_%ld_%s", tmp && *tmp ? tmp : "/tmp", (long)getpid(), name);
}

static inline void exU16(FILE* f, unsigned v) {
  fputc((int)(v & 255), f);
  fputc((int)((v >> 8) & 255), f);
}
static inline void exU32(FILE* f, unsigned long v) {
  exU16(f, (unsigned)(v & 65535));
  exU16(f, (unsigned)((v >> 16) & 65535));
}

/* A size x size picture; pixel(x, y, rgb) gives each pixel's colour. */
static inline int exWriteBmp(const char* path, int size, void (*pixel)(int x, int y, int size, unsigned char rgb[3])) {
  FILE* f = fopen(path, "wb");
  if (!f) return 0;
  const unsigned long row = ((unsigned long)size * 3 + 3) & ~3ul, bytes = row * (unsigned long)size;
  fputs("BM", f);
  exU32(f, 54 + bytes), exU32(f, 0), exU32(f, 54);
  exU32(f, 40), exU32(f, (unsigned long)size), exU32(f, (unsigned long)size);
  exU16(f, 1), exU16(f, 24), exU32(f, 0), exU32(f, bytes), exU32(f, 2835), exU32(f, 2835), exU32(f, 0), exU32(f, 0);
  for (int y = size - 1; y >= 0; --y) { /* bottom row first */
    for (int x = 0; x < size; ++x) {
      unsigned char rgb[3];
      pixel(x, y, size, rgb);
      fputc(rgb[2], f), fputc(rgb[1], f), fputc(rgb[0], f);
    }
    for (unsigned long pad = (unsigned long)size * 3; pad < row; ++pad) fputc(0, f);
  }
  return fclose(f) == 0;
}

/* A white glow on black, bright in the middle: a particle, which blends additively. */
static inline void exGlowPixel(int x, int y, int size, unsigned char rgb[3]) {
  const double dx = (x + 0.5) / size * 2 - 1, dy = (y + 0.5) / size * 2 - 1, r = sqrt(dx * dx + dy * dy);
  const double v = r >= 1 ? 0 : pow(1 - r, 2);
  rgb[0] = rgb[1] = rgb[2] = (unsigned char)(255 * v);
}
static inline int exWriteGlow(const char* path) { return exWriteBmp(path, 32, exGlowPixel); }

/* A tile of four colours with magenta corners, which engMaskImage can leave out. */
static inline void exTilePixel(int x, int y, int size, unsigned char rgb[3]) {
  const int h = size / 2, corner = size / 6;
  const int edgeX = x < corner || x >= size - corner, edgeY = y < corner || y >= size - corner;
  static const unsigned char colours[4][3] = {{230, 80, 60}, {60, 170, 230}, {250, 210, 70}, {90, 200, 110}};
  const unsigned char* c = edgeX && edgeY ? (const unsigned char*)"\377\000\377" : colours[(x >= h) + 2 * (y >= h)];
  memcpy(rgb, c, 3);
}
static inline int exWriteTile(const char* path) { return exWriteBmp(path, 64, exTilePixel); }

/* seconds of a sine at hz, fading when fade is 1 (an effect) or steady (a loop), 22050 Hz mono. */
static inline int exWriteTone(const char* path, double hz, double seconds, int fade) {
  FILE* f = fopen(path, "wb");
  if (!f) return 0;
  const unsigned long rate = 22050, n = (unsigned long)(rate * seconds);
  fputs("RIFF", f), exU32(f, 36 + 2 * n), fputs("WAVEfmt ", f);
  exU32(f, 16), exU16(f, 1), exU16(f, 1), exU32(f, rate), exU32(f, rate * 2), exU16(f, 2), exU16(f, 16);
  fputs("data", f), exU32(f, 2 * n);
  for (unsigned long i = 0; i < n; ++i) {
    const double t = (double)i / rate, env = fade ? exp(-t * 6) : 0.5;
    const long v = lround(12000 * env * sin(6.283185307 * hz * t));
    exU16(f, (unsigned)(v & 65535));
  }
  return fclose(f) == 0;
}

/* A gem: an octahedron of eight faces in one red material, radius 1, as a text .x file. */
static inline int exWriteGem(const char* path) {
  FILE* f = fopen(path, "w");
  if (!f) return 0;
  fputs("xof 0303txt 0032\n"
        "Mesh Gem {\n"
        "  6;\n"
        "  0;1;0;, 1;0;0;, 0;0;1;, -1;0;0;, 0;0;-1;, 0;-1;0;;\n"
        "  8;\n"
        "  3;0,1,2;, 3;0,2,3;, 3;0,3,4;, 3;0,4,1;, 3;5,2,1;, 3;5,3,2;, 3;5,4,3;, 3;5,1,4;;\n"
        "  MeshMaterialList {\n"
        "    1;\n"
        "    8;\n"
        "    0,0,0,0,0,0,0,0;;\n"
        "    Material Ruby {\n"
        "      0.85;0.15;0.2;1.0;;\n"
        "      30.0;\n"
        "      1.0;1.0;1.0;;\n"
        "      0.0;0.0;0.0;;\n"
        "    }\n"
        "  }\n"
        "}\n",
        f);
  return fclose(f) == 0;
}

#endif
