// SPDX-License-Identifier: Zlib
// What the decoders' tests see of the heap: the largest single allocation while watching (a count
// the file cannot back must never become a reservation), and the bytes held now (what a repeated
// failure leaves behind). Counted in the replacement operator new of alloc_watch.cpp.
#pragma once

#include <cstddef>

namespace allocwatch {

void start();               // forget the largest so far and watch
std::size_t stop();         // stop watching; the largest single allocation since start()
long long held();           // bytes allocated through operator new and not yet deleted
// From now on, a single allocation of more than `bytes` throws std::bad_alloc, as a full heap
// would (0: never). The failure's way out of a loader is what this shows.
void failAbove(std::size_t bytes);
// Whether the largest allocation counts C's malloc too (under the address sanitizer, as ./test
// builds), and so what the libraries the engine calls allocate.
bool seesMalloc();

}  // namespace allocwatch
