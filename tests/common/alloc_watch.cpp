// SPDX-License-Identifier: Zlib
#include "common/alloc_watch.h"

#include <malloc.h>

#include <cstddef>
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own (its header does not come with every compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                         void (*)(const volatile void*));
#endif

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Replaces the global operator new and delete to measure the heap. While watching is on, a request
// raises the shared maximum without a lock; the held bytes are counted whether or not it is on.
// Array forms are counted too, since the standard library's defaults forward here.
std::atomic<bool> g_watch{false};
std::atomic<std::size_t> g_largest{0};
std::atomic<long long> g_held{0};
std::atomic<std::size_t> g_failAbove{0};
}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Under the sanitizer, C's allocations (those of the libraries the engine calls) are seen too.
namespace {
void onMalloc(const volatile void*, std::size_t n) {
  if (!g_watch.load(std::memory_order_relaxed)) return;
  std::size_t cur = g_largest.load(std::memory_order_relaxed);
  // A failed exchange reloads cur, so the loop ends once another thread has stored a size of n or
  // more.
  while (n > cur && !g_largest.compare_exchange_weak(cur, n)) {
  }
}
void onFree(const volatile void*) {}
const int g_hooks = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
}  // namespace
#endif

namespace allocwatch {
bool seesMalloc() {
#if defined(__SANITIZE_ADDRESS__)
  return g_hooks != 0;
#else
  return false;
#endif
}
void start() {
  // Cleared before watching begins, so that no size recorded by another thread is wiped.
  g_largest = 0;
  g_watch = true;
}
std::size_t stop() {
  g_watch = false;
  return g_largest;
}
long long held() { return g_held.load(); }
void failAbove(std::size_t bytes) { g_failAbove = bytes; }
}  // namespace allocwatch

void* operator new(std::size_t n) {
  if (g_watch.load(std::memory_order_relaxed)) {
    std::size_t cur = g_largest.load(std::memory_order_relaxed);
    while (n > cur && !g_largest.compare_exchange_weak(cur, n)) {
    }
  }
  // Checked after the size is recorded: with a limit of 1000, a request for 5000 throws yet stop()
  // reports 5000, and held() stays unchanged.
  const std::size_t most = g_failAbove.load(std::memory_order_relaxed);
  if (most && n > most) throw std::bad_alloc();
  // malloc(0) may return null, which would pass for a full heap.
  if (void* p = std::malloc(n ? n : 1)) {
    // Counts the block's usable size, perhaps more than n, because delete has only the pointer to
    // measure by.
    g_held.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
  }
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return operator new(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
// The pair of the operator new above, which takes its memory from malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
  // Measured before the free, while the block is still valid.
  if (p) g_held.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
#pragma GCC diagnostic pop
