// SPDX-License-Identifier: Zlib
/* Counts a program's shown frames for bench/frame_cost.sh, preloaded (LD_PRELOAD) into a game that
   calls SDL_GL_SwapWindow: after each swap the total is written to the file SWAP_COUNT_FILE names.
   Built by the script; not part of the build. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

static void (*real_swap)(void*);
static int fd = -2;
static unsigned long swaps;

void SDL_GL_SwapWindow(void* window) {
  if (!real_swap) real_swap = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  if (real_swap) real_swap(window);
  if (fd == -2) {
    const char* f = getenv("SWAP_COUNT_FILE");
    fd = f ? open(f, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
  }
  ++swaps;
  if (fd >= 0) {
    char line[32];
    int n = snprintf(line, sizeof line, "%20lu\n", swaps);
    if (pwrite(fd, line, (size_t)n, 0) < 0) fd = -1;
  }
}
