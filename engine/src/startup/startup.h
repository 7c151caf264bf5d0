// SPDX-License-Identifier: Zlib
// Start-up and memory tuning, kept apart from the plain paths it hooks into (a picture decoded to
// pixels and uploaded; a display opened and flipped). Each item says what it was measured to save.
// Without any of it the engine draws the same pictures; it only starts sooner and rests smaller.
#pragma once

#include "assets/assets.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace engine3d {

class SdlPlatform;

// ---- the display's life (called by the core) ---------------------------------------------------
// The display is open: `packs` is the renderer's packsWaitingPixels, `windowed` whether a real
// window is (the headless backend starts no thread and packs nothing). The hooks into loading
// (LoadHooks, assets/assets.h) are set from here on.
void displayOpened(bool packs, bool windowed);
void displayClosed();  // nothing waits for an upload any more
// After each flip has presented its frame.
void frameShown();

// The font system's start-up on a thread of its own while the window opens, joined before the
// display call returns; nothing when headless or when no thread can be had.
class FontWarmUp {
 public:
  explicit FontWarmUp(bool windowed);
  ~FontWarmUp() { join(); }
  FontWarmUp(const FontWarmUp&) = delete;
  FontWarmUp& operator=(const FontWarmUp&) = delete;
  void join();

 private:
  std::thread thread_;
};

// ---- pictures that wait for their upload (the loading hooks, and the renderer) -----------------
// Whether decoded pixels wait packed for their upload (a renderer that uploads asks for it).
void setWaitingPictures(bool packs);
bool packsWaitingPixels();
// A picture just loaded: packed at a later flip if still not uploaded by then.
void waitsForUpload(const std::shared_ptr<TextureRec>& rec);
void waitsForUpload(const std::shared_ptr<ImageRec>& rec);
void forgetWaitingPictures();
// After each flip: packs one picture loaded since and not yet uploaded; with none left, starts one
// large picture's conversion on a worker.
void packWaitingPixels();
// Pack moves rgba into packed (deflated); unpack gives the pixels back (rgba when it holds them,
// else inflated from packed), empty when damaged.
void packPixels(std::vector<std::uint8_t>& rgba, std::vector<std::uint8_t>& packed);
std::vector<std::uint8_t> unpackPixels(const std::vector<std::uint8_t>& rgba, const std::vector<std::uint8_t>& packed,
                                       std::size_t size);

// A large picture's conversion to pixels, which cannot fail: on a worker when that is worth it (a
// picture of `pixels` pixels, with a window), left in rec.later until packWaitingPixels starts it
// (rec.converting then), to be settled by settlePixels (which converts it at once when it had not
// started). False when it was left to the caller, who runs `convert` at once.
bool convertOnWorker(TextureRec& rec, std::size_t pixels, const std::shared_ptr<PixelJob>& convert);

// ---- the window's memory and its back buffer (called by the OpenGL renderer) -------------------
// Whether the driver hands the window's back buffer back from a swap as it was (so the canvas can
// be that buffer). Asked with two swaps of the open window's GL context.
bool keepsBackBuffer(SdlPlatform& window);
// The heap's free pages back to the system.
void returnFreeHeap();

}  // namespace engine3d
