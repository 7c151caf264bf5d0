// SPDX-License-Identifier: Zlib
// A fresh world for the player, missile, dust and world-step tests, with small lookups.
#pragma once

#include "common/fixture.h"

#include <string>
#include <vector>

// Reads an emitter's protected parameters without touching its type.
struct EmitterPeek : FXEmitter {
  // Naming the member through the derived struct satisfies the protected access rule, yet the
  // pointer has the type of a member of FXEmitter. It can therefore be applied to any emitter,
  // with no cast and no EmitterPeek object. The other readers work the same way.
  static int prOf(const FXEmitter& f) { return f.*(&EmitterPeek::pr); }
  static float scale1Of(const FXEmitter& f) { return f.*(&EmitterPeek::scale1); }
  static float scale2Of(const FXEmitter& f) { return f.*(&EmitterPeek::scale2); }
  static float decay1Of(const FXEmitter& f) { return f.*(&EmitterPeek::decay1); }
  static float decay2Of(const FXEmitter& f) { return f.*(&EmitterPeek::decay2); }
  static float vel1Of(const FXEmitter& f) { return f.*(&EmitterPeek::vel1); }
  static float vel2Of(const FXEmitter& f) { return f.*(&EmitterPeek::vel2); }
  static float d_sizeOf(const FXEmitter& f) { return f.*(&EmitterPeek::d_size); }
  static float p1Of(const FXEmitter& f) { return f.*(&EmitterPeek::p1); }
  static float p2Of(const FXEmitter& f) { return f.*(&EmitterPeek::p2); }
  static float y1Of(const FXEmitter& f) { return f.*(&EmitterPeek::y1); }
  static float y2Of(const FXEmitter& f) { return f.*(&EmitterPeek::y2); }
  static float startangle1Of(const FXEmitter& f) { return f.*(&EmitterPeek::startangle1); }
  static float startangle2Of(const FXEmitter& f) { return f.*(&EmitterPeek::startangle2); }
  static float turnsp1Of(const FXEmitter& f) { return f.*(&EmitterPeek::turnsp1); }
  static float turnsp2Of(const FXEmitter& f) { return f.*(&EmitterPeek::turnsp2); }
};

class WorldTest : public WorldFixture {
 protected:
  // Searches the list of live entities and returns a copy, so a test must call it again after a
  // step to see new values. An unknown handle is recorded as a failure, and the test runs on with
  // an empty record.
  static engine3d::testing::EntityInfo info(EngEntity h) {
    for (const auto& e : engine3d::testing::entities())
      if (e.handle == h) return e;
    ADD_FAILURE() << "no live entity " << h;
    return {};
  }
  // The same search as info(), but a missing handle is a valid answer here, for tests that expect
  // an entity to be gone.
  static bool alive(EngEntity h) {
    for (const auto& e : engine3d::testing::entities())
      if (e.handle == h) return true;
    return false;
  }
  int grains() const {
    int n = 0;
    // The comparison adds 1 for a filled slot and 0 for an empty one.
    for (auto* d : space->dust) n += d != nullptr;
    return n;
  }
  int liveMissiles() const {
    int n = 0;
    for (auto* p : player->missiles) n += p != nullptr;
    return n;
  }
  // What the display draws in one frame: the 2D record of the next flip.
  engine3d::testing::Frame drawnFrame() {
    engine3d::testing::Frame got{};
    engine3d::testing::onFlip([&](const engine3d::testing::Frame& f) { got = f; });
    space->drawimages(master);
    master->flip(1);
    // The callback holds a reference to the local got, so it has to be removed before this
    // function returns.
    engine3d::testing::onFlip(nullptr);
    return got;
  }
};
