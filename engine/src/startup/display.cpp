// SPDX-License-Identifier: Zlib
// The display's start-up: the threads that overlap it and what waits until its first frame.
//
// Font warm-up (aa45b28): fontconfig's own start-up (6-7 ms) runs while the video system and the
// GL driver load, instead of in front of the first text.
// The sound device after the first frame (aa45b28): the audio probe loads and tries the system's
// sound libraries; beside the first frame it slowed it, so it opens (on its own thread, audio/)
// once the first frame is shown, when the video system is up and the two SDL start-ups never run
// at once.
#include "audio/audio.h"
#include "startup/startup.h"

#include <system_error>

namespace engine3d {

namespace {
void waitsForUploadTexture(const std::shared_ptr<TextureRec>& rec) { waitsForUpload(rec); }
void waitsForUploadImage(const std::shared_ptr<ImageRec>& rec) { waitsForUpload(rec); }
}  // namespace

void displayOpened(bool packs, bool windowed) {
  setWaitingPictures(packs);
  setLoadHooks(LoadHooks{waitsForUploadTexture, waitsForUploadImage, convertOnWorker});
  if (windowed) audioAfterFirstFrame();
}

void displayClosed() {
  setLoadHooks(LoadHooks{});
  setWaitingPictures(false);
  forgetWaitingPictures();
}

void frameShown() {
  audioFrameShown();
  packWaitingPixels();
}

FontWarmUp::FontWarmUp(bool windowed) {
  if (!windowed) return;
#ifdef __EMSCRIPTEN__
  return;  // no threads in the browser build, and no font system to start
#endif
  try {
    thread_ = std::thread(warmUpFonts);
  } catch (const std::system_error&) {
    // No thread to be had: the first font loaded starts it instead.
  }
}

void FontWarmUp::join() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace engine3d
