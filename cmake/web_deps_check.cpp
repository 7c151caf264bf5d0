// SPDX-License-Identifier: Zlib
// The browser build's libraries, each called once: SDL starts (with no subsystem), zlib inflates
// what it deflated, SDL_ttf starts freetype. Prints what it found and exits 0 when all is well.
#include <SDL.h>
#include <SDL_ttf.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

int main() {
  int failures = 0;
  if (SDL_Init(0) != 0) {
    std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
    ++failures;
  }
  SDL_version sdl;
  SDL_GetVersion(&sdl);

  const char text[] = "Star Corridor, Star Corridor, Star Corridor";
  unsigned char packed[128], back[128];
  uLongf packedLen = sizeof packed, backLen = sizeof back;
  if (compress(packed, &packedLen, reinterpret_cast<const Bytef*>(text), sizeof text) != Z_OK ||
      uncompress(back, &backLen, packed, packedLen) != Z_OK || backLen != sizeof text ||
      std::memcmp(back, text, sizeof text) != 0) {
    std::fprintf(stderr, "zlib: the text did not come back\n");
    ++failures;
  }

  if (TTF_Init() != 0) {
    std::fprintf(stderr, "SDL_ttf: %s\n", TTF_GetError());
    ++failures;
  }
  int ftMajor = 0, ftMinor = 0, ftPatch = 0;
  TTF_GetFreeTypeVersion(&ftMajor, &ftMinor, &ftPatch);
  const SDL_version* ttf = TTF_Linked_Version();

  std::printf("SDL %d.%d.%d, SDL_ttf %d.%d.%d, freetype %d.%d.%d, zlib %s: %s\n", sdl.major, sdl.minor, sdl.patch,
              ttf->major, ttf->minor, ttf->patch, ftMajor, ftMinor, ftPatch, zlibVersion(), failures ? "FAILED" : "ok");
  TTF_Quit();
  SDL_Quit();
  return failures ? 1 : 0;
}
