// SPDX-License-Identifier: Zlib
// The window's back buffer probe and the heap's hand-back, for the OpenGL renderer.
//
// Kept back buffer (8f772e7): a software rasterizer drawing into a window of the canvas's size
// spent about as much on the pass that showed the offscreen canvas as on a bare frame. Where the
// driver hands the back buffer back from a swap as it was, the canvas is that buffer and no second
// pass is drawn. Only software rasterizers are trusted with it: they draw into memory of their
// own, while a GPU's swap chain hands back whichever buffer it likes.
//
// Heap hand-back ("Memory at rest", d9a73f0): the driver builds code of its own as new states are
// first drawn, long after start-up, and leaves its scratch memory free but held; handing the
// heap's free pages back every few seconds (and once the shader compiler goes) lowers the resident
// figure at rest (the start-up bench's "a second later"). The driver's library code itself is left
// to the kernel (45925de): handing back its pages only lowered the figure, not the memory used.
#include "platform/sdl_platform.h"
#include "startup/startup.h"

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <cstdint>
#include <string>

#include <malloc.h>

namespace engine3d {

bool keepsBackBuffer(SdlPlatform& window) {
  const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string renderer = r ? r : "";
  if (renderer.find("llvmpipe") == std::string::npos && renderer.find("softpipe") == std::string::npos)
    return false;
  if (!window.drawable()) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  GLint depthBits = 0;  // 3D is drawn there too
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
  if (depthBits < 16) return false;
  // Two swaps of colours nobody can tell from black.
  bool kept = true;
  for (int v = 1; v <= 2 && kept; ++v) {
    glClearColor(0, 0, v / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    window.swapOnly();
    std::uint8_t px[4] = {0, 0, 0, 0};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    kept = px[2] == v;
  }
  glClearColor(0, 0, 0, 1);
  return kept;
}

void returnFreeHeap() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

}  // namespace engine3d
