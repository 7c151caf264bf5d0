// SPDX-License-Identifier: Zlib
// The testing hooks' own contract: what reset clears, frame numbering, settings.
#include "bmp/bmp_writer.h"
#include "headless_fixture.h"

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

using namespace engine3d;
namespace t = engine3d::testing;

using Hooks = Headless;

TEST_F(Hooks, ResetClearsHooksScheduleAndPendingInput) {
  int flips = 0, errors = 0, scheduled = 0;
  t::onFlip([&](const t::Frame&) { ++flips; });
  t::onRuntimeError([&](const std::string&) { ++errors; });
  t::schedule(0.01, [&] { ++scheduled; });
  t::pressKey(kKeySpace);
  t::typeText("abc\n");
  t::moveMouse(5, 5);
  t::reset();
  // The reset also dropped the fixture's own error hook, so it is put back for the check below.
  t::onRuntimeError([](const std::string& m) { throw EngineError(m); });
  engFlip(1);
  const EngTimer timer = engCreateTimer(10);
  // Waiting lets engine time pass, giving the call scheduled for 0.01 its chance to run if it had
  // survived.
  engWaitTimer(timer);
  EXPECT_EQ(flips, 0);
  EXPECT_EQ(scheduled, 0);
  EXPECT_EQ(engKeyDown(kKeySpace), 0);
  EXPECT_EQ(engMouseX(), 0);
  EXPECT_THROW(engRuntimeError("x"), EngineError);
  EXPECT_EQ(errors, 0);
  // Only Enter is typed: had "abc" survived, the line would come back as that.
  t::typeText("\n");
  EXPECT_STREQ(engInput(""), "");  // the earlier text was dropped
}

TEST_F(Hooks, FramesAreNumberedFromOneAtEachBegin) {
  std::vector<long> numbers;
  t::onFlip([&](const t::Frame& f) { numbers.push_back(f.number); });
  engFlip(1);
  engFlip(0);
  // Ending and beginning again restarts the numbering but keeps the flip hook, which therefore
  // sees 1, 2 and then 1.
  engEnd();
  engBegin();
  engGraphics3D(800, 600, 32, 1);
  engFlip(1);
  EXPECT_EQ(numbers, (std::vector<long>{1, 2, 1}));
}

TEST_F(Hooks, AHookMayReplaceItselfWhileRunning) {
  int first = 0, second = 0;
  t::onFlip([&](const t::Frame&) {
    ++first;
    // The replacement takes effect from the next flip, so each counter ends at 1.
    t::onFlip([&](const t::Frame&) { ++second; });
  });
  engFlip(1);
  engFlip(1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

TEST_F(Hooks, UnpacedFlipsIsASettingThatOutlivesReset) {
  EXPECT_FALSE(unpacedFlips());
  t::setUnpacedFlips(true);
  t::reset();
  EXPECT_TRUE(unpacedFlips());
  // Put back by hand, since reset() would leave it on for later tests.
  t::setUnpacedFlips(false);
  EXPECT_FALSE(unpacedFlips());
}

TEST_F(Hooks, HeadlessIsKnownBeforeAndAfterOpening) {
  EXPECT_TRUE(t::isHeadless());
  engEnd();
  EXPECT_TRUE(t::isHeadless());  // chosen, not yet open
  engBegin();
  engGraphics3D(800, 600, 32, 1);
  EXPECT_TRUE(platform()->headless());
}

// ---- reading back what a program set -------------------------------------------------------------

namespace {
// A small white picture in the test's own scratch file (tests run side by side).
std::string picture(const char* name) {
  const std::string file = ::testing::TempDir() + "hooks_" + name + "_" + std::to_string(::getpid()) + ".bmp";
  const bmpw::Bytes bmp = bmpw::write(bmpw::Layout{}, [](int, int) { return 0xFFFFFFu; });
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), bmp.size());
  return file;
}
}  // namespace

// Every field set to a value of its own, so that one read from its neighbour shows.
TEST_F(Hooks, EntityStateIsWhatTheCallsSet) {
  const EngEntity cam = engCreateCamera(0);
  engCameraRange(cam, 0.5f, 321);
  engCameraClsColor(cam, 1, 2, 3);
  engCameraFogMode(cam, 1);
  engCameraFogColor(cam, 4, 5, 6);
  engCameraFogRange(cam, 7, 89);
  auto c = t::entityState(cam);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->kind, "camera");
  EXPECT_EQ(std::vector<float>({c->camNear, c->camFar, c->clsR, c->clsG, c->clsB, c->fogR, c->fogG, c->fogB,
                                c->fogNear, c->fogFar}),
            std::vector<float>({0.5f, 321, 1, 2, 3, 4, 5, 6, 7, 89}));
  EXPECT_EQ(c->fogMode, 1);

  const EngEntity light = engCreateLight(2, cam);
  engLightColor(light, 10, 20, 30);
  engLightRange(light, 3.5f);
  auto l = t::entityState(light);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->kind, "light");
  EXPECT_EQ(l->lightType, 2);
  EXPECT_EQ(std::vector<float>({l->lightR, l->lightG, l->lightB, l->lightRange}),
            std::vector<float>({10, 20, 30, 3.5f}));
  EXPECT_EQ(l->parent, cam) << "the parent's handle, not its place in the store";

  const EngEntity pivot = engCreatePivot(0);
  const EngEntity cube = engCreateCube(pivot);
  engPositionEntity(pivot, 100, 100, 100, 1);
  engPositionEntity(cube, 1, 2, 3, 0);
  engScaleEntity(cube, 4, 5, 6, 0);
  engEntityAlpha(cube, 0.25f);
  engEntityBlend(cube, 3);
  engEntityFX(cube, 17);
  engHideEntity(cube);
  engFlipMesh(cube);
  auto b = t::entityState(cube);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->kind, "cube");
  EXPECT_EQ(b->parent, pivot);
  EXPECT_EQ(std::vector<float>({b->pos.x, b->pos.y, b->pos.z}), std::vector<float>({1, 2, 3})) << "its own place";
  EXPECT_EQ(std::vector<float>({b->scale.x, b->scale.y, b->scale.z}), std::vector<float>({4, 5, 6}));
  EXPECT_FLOAT_EQ(b->alpha, 0.25f);
  EXPECT_EQ(b->blend, 3);
  EXPECT_EQ(b->fx, 17);
  EXPECT_FALSE(b->visible);
  EXPECT_TRUE(b->ownMesh);
  EXPECT_EQ(b->texture, nullptr);
  EXPECT_EQ(b->textureFile, "");

  const std::string file = picture("state");
  const EngEntity sprite = engLoadSprite(file.c_str(), 1, 0);
  engRotateSprite(sprite, 30);
  engScaleSprite(sprite, 2, 0.5f);
  auto s = t::entityState(sprite);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->kind, "sprite");
  EXPECT_EQ(std::vector<float>({s->spriteAngle, s->spriteSX, s->spriteSY}), std::vector<float>({30, 2, 0.5f}));
  EXPECT_EQ(s->textureFile, file);
  EXPECT_TRUE(s->visible);
  EXPECT_FALSE(s->ownMesh);
}

TEST_F(Hooks, EntityStateTellsWhichTextureIsWornAndNothingOfAFreedHandle) {
  const std::string file = picture("worn");
  const EngTexture tex = engLoadTexture(file.c_str(), 1);
  ASSERT_NE(tex, 0u);
  const EngEntity a = engCreateCube(0), b = engCreateCube(0), bare = engCreateCube(0);
  engEntityTexture(a, tex, 0, 0);
  engEntityTexture(b, tex, 0, 0);
  const EngEntity other = engLoadSprite(picture("other").c_str(), 1, 0);
  ASSERT_NE(t::entityState(a)->texture, nullptr);
  EXPECT_EQ(t::entityState(a)->texture, t::entityState(b)->texture);
  EXPECT_EQ(t::entityState(a)->textureFile, file);
  EXPECT_NE(t::entityState(other)->texture, t::entityState(a)->texture);
  EXPECT_EQ(t::entityState(bare)->texture, nullptr);

  engFreeEntity(a);
  EXPECT_FALSE(t::entityState(a));
  const EngEntity next = engCreateCube(0);  // may take the freed slot: the old handle still names nothing
  EXPECT_TRUE(t::entityState(next));
  EXPECT_FALSE(t::entityState(a));
  EXPECT_FALSE(t::entityState(0));
  EXPECT_FALSE(t::entityState(0xFFFFFFFFu));
}

TEST_F(Hooks, AmbientImageAndTitleAreWhatTheCallsSet) {
  engAmbientLight(10, 20, 30);
  const t::Colour amb = t::ambientLight();
  EXPECT_EQ(std::vector<float>({amb.r, amb.g, amb.b}), std::vector<float>({10, 20, 30}));

  const std::string file = picture("image");
  const EngImage plain = engLoadImage(file.c_str());
  const EngImage mid = engLoadImage(file.c_str());
  engMidHandle(mid);
  engMaskImage(mid, 255, 0, 128);
  auto p = t::imageState(plain), m = t::imageState(mid);
  ASSERT_TRUE(p);
  ASSERT_TRUE(m);
  EXPECT_EQ(p->file, file);
  EXPECT_EQ(std::vector<int>({p->width, p->height, p->handleX, p->handleY}), std::vector<int>({4, 3, 0, 0}));
  EXPECT_FALSE(p->masked);
  EXPECT_EQ(std::vector<int>({m->handleX, m->handleY}), std::vector<int>({2, 1}));
  EXPECT_TRUE(m->masked);
  EXPECT_EQ(std::vector<int>({m->maskR, m->maskG, m->maskB}), std::vector<int>({255, 0, 128}));
  engFreeImage(plain);
  EXPECT_FALSE(t::imageState(plain));

  const std::string before = t::windowTitle();  // the title outlives engEnd: put it back
  engAppTitle("A Title");
  EXPECT_EQ(t::windowTitle(), "A Title");
  engAppTitle(before.c_str());
}
