// SPDX-License-Identifier: Zlib
// Pictures that wait for their upload, and the large picture converted on a worker.
//
// Deflated waiting pictures (since "Memory at rest", d9a73f0): the game loads every texture before
// the title menu, and most are first drawn only in play; until the driver takes its copy (and the
// pixels are let go), each waits deflated at zlib's fastest level, which shrinks pictures of
// glows, stars and flat colour five to twenty times. Packed one a flip after the first frame, not
// as they load (994fa59): deflating them all at load put that work in front of the first frame.
//
// The conversion worker (41cfe5b): the 1,024 x 1,024 sky, loaded at start and first drawn in play,
// cost about 7 ms of conversion in front of the first menu frame; its header and size are checked
// before the load returns, so what the worker does cannot fail. Started only once the pictures
// waiting before it are packed (the title menu's peak: its file's bytes and its pixels, about
// 7 MB, had been held at once with the driver's start-up around the first frame), one at a time.
// Only with a window (60012da):
// without one there is no start-up to shorten, and a thread left converting is lost by a process
// that forks (the tests' child processes), picture and all.
#include "startup/startup.h"

#include <zlib.h>

#include <chrono>
#include <cstddef>
#include <future>
#include <new>
#include <system_error>

namespace engine3d {

namespace {
// Pictures loaded since the display opened that may still wait for their upload.
struct WaitingPictures {
  bool packs = false;  // the renderer uploads (a window's): pictures wait packed for it
  std::vector<std::weak_ptr<TextureRec>> textures;
  std::vector<std::weak_ptr<ImageRec>> images;
  bool noThreads = false;  // a worker could not be had: large pictures are converted when wanted
};
// Never destroyed, as the rest of the engine's state.
WaitingPictures& g_waiting = *new WaitingPictures;

// Pictures of this many pixels and more (the 1024 x 1024 sky) are converted on a worker.
constexpr std::size_t kConvertLaterPixels = 512 * 512;

bool stillConverting(const TextureRec& rec) {
  return rec.later ||
         (rec.converting.valid() && rec.converting.wait_for(std::chrono::seconds(0)) != std::future_status::ready);
}
bool stillConverting(const ImageRec&) { return false; }

// Packs the last picture loaded that still waits for its upload, passing over those whose pixels
// are still to come.
template <class Rec>
bool packOne(std::vector<std::weak_ptr<Rec>>& waiting) {
  for (std::size_t i = waiting.size(); i-- > 0;) {
    std::shared_ptr<Rec> rec = waiting[i].lock();
    if (rec && stillConverting(*rec)) continue;
    waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
    if (rec) settlePixels(*rec);
    if (rec && !rec->rgba.empty()) {  // still waiting for its upload
      packPixels(rec->rgba, rec->packed);
      return true;
    }
  }
  return false;
}

// With nothing else to pack: one large picture's conversion started on a worker, when none is
// under way. Where no thread can be had, the picture is converted when it is first wanted.
void startOneConversion() {
  std::shared_ptr<TextureRec> next;
  for (const auto& w : g_waiting.textures) {
    std::shared_ptr<TextureRec> rec = w.lock();
    if (!rec) continue;
    if (rec->converting.valid()) return;  // one at a time (packOne has not taken it in yet)
    if (rec->later && !next) next = rec;
  }
  if (!next || g_waiting.noThreads) return;
#ifdef __EMSCRIPTEN__
  g_waiting.noThreads = true;  // the browser build has no threads (convertOnWorker took nothing)
#else
  const std::shared_ptr<PixelJob> job = next->later;
  try {
    next->converting = std::async(std::launch::async, [job] {
      try {
        return (*job)();
      } catch (const std::bad_alloc&) {
        // Drawn without its pixels, as a texture the driver refuses is; settlePixels says so, on
        // the thread of the engine's calls, where the program's handler of messages is called.
        return std::vector<std::uint8_t>();
      }
    });
    next->later.reset();
  } catch (const std::system_error&) {
    g_waiting.noThreads = true;  // left to settlePixels, when the picture is first wanted
  }
#endif
}
}  // namespace

void setWaitingPictures(bool packs) { g_waiting.packs = packs; }

bool packsWaitingPixels() { return g_waiting.packs; }

void waitsForUpload(const std::shared_ptr<TextureRec>& rec) {
  if (g_waiting.packs) g_waiting.textures.push_back(rec);
}
void waitsForUpload(const std::shared_ptr<ImageRec>& rec) {
  if (g_waiting.packs) g_waiting.images.push_back(rec);
}

void forgetWaitingPictures() {
  g_waiting.textures.clear();
  g_waiting.images.clear();
}

void packWaitingPixels() {
  if (!g_waiting.packs) return;
  if (!packOne(g_waiting.textures) && !packOne(g_waiting.images)) startOneConversion();
}

void packPixels(std::vector<std::uint8_t>& rgba, std::vector<std::uint8_t>& packed) {
  packed.clear();
  if (rgba.empty()) return;
  // The fastest level: pictures of glows, stars and flat colour shrink five to twenty times.
  uLongf n = compressBound(static_cast<uLong>(rgba.size()));
  std::vector<std::uint8_t> out;
  try {
    out.resize(n);
  } catch (const std::bad_alloc&) {
    return;  // kept as it is
  }
  if (compress2(out.data(), &n, rgba.data(), static_cast<uLong>(rgba.size()), 1) != Z_OK || n >= rgba.size())
    return;  // kept as it is: nothing gained
  out.resize(n);
  out.shrink_to_fit();
  packed = std::move(out);
  std::vector<std::uint8_t>().swap(rgba);
}

std::vector<std::uint8_t> unpackPixels(const std::vector<std::uint8_t>& rgba, const std::vector<std::uint8_t>& packed,
                                       std::size_t size) {
  if (!rgba.empty() || packed.empty()) return rgba;
  std::vector<std::uint8_t> out;
  try {
    out.resize(size);
  } catch (const std::bad_alloc&) {
    return {};  // none to be had: drawn without them
  }
  uLongf n = static_cast<uLongf>(size);
  if (uncompress(out.data(), &n, packed.data(), static_cast<uLong>(packed.size())) != Z_OK || n != size) return {};
  return out;
}

bool convertOnWorker(TextureRec& rec, std::size_t pixels, const std::shared_ptr<PixelJob>& convert) {
  // Only with a window, and with a renderer that uploads: where no start-up is to be shortened
  // (the headless backend, the tools) no thread is left running.
  if (pixels < kConvertLaterPixels || !g_waiting.packs) return false;
#ifdef __EMSCRIPTEN__
  // The browser build has no threads (they would need headers a plain static host cannot send).
  (void)rec;
  (void)convert;
  return false;
#else
  rec.later = convert;  // started by packWaitingPixels, once the pictures before it are packed
  return true;
#endif
}

}  // namespace engine3d
