// SPDX-License-Identifier: Zlib
// Pictures loaded before they are drawn wait packed for their upload, but the packing comes after
// the first frame, a picture a flip: nothing of it holds up the frame the player sees first, and
// a picture drawn later, packed or not, shows its own pixels.
#include "common/gl_fixture.h"
#include "assets/bmp.h"
#include "bmp/bmp_writer.h"
#include "core/engine.h"
#include "startup/startup.h"

#include <algorithm>
#include <chrono>
#include <fstream>

#include <string>
#include <thread>
#include <vector>

namespace {

class WaitingPictures : public GlFixture {};

TEST_F(WaitingPictures, ArePackedAfterTheFirstFrameOneAFlipAndDrawTheirOwnPixels) {
  openWindow();
  const std::vector<std::string> textures = {"textures/bonus500.bmp", "textures/bonusgun.bmp", "textures/shield.bmp"};
  for (const auto& t : textures) ASSERT_NE(engLoadTexture(t.c_str(), 1), 0u) << t;
  const EngImage first = engLoadImage("images/back.bmp");
  const EngImage later = engLoadImage("images/back_on.bmp");
  ASSERT_NE(first, 0u);
  ASSERT_NE(later, 0u);
  auto tex = [](const std::string& f) { return engine3d::loadTextureFile(f, 1); };
  const auto laterRec = engine3d::loadImageFile("images/back_on.bmp");
  const std::vector<std::uint8_t> laterPixels = laterRec->rgba;
  const int w = laterRec->w, h = laterRec->h;
  for (const auto& t : textures) EXPECT_TRUE(tex(t)->packed.empty()) << "nothing packed before the first frame: " << t;
  EXPECT_TRUE(laterRec->packed.empty());

  engCls();
  engDrawImage(first, 0, 0, 0);
  engFlip(0);
  int packed = 0;
  for (const auto& t : textures) packed += !tex(t)->packed.empty();
  EXPECT_EQ(packed, 1) << "one picture a flip";
  for (int i = 0; i < 6; ++i) engFlip(0);
  for (const auto& t : textures) {
    EXPECT_FALSE(tex(t)->packed.empty()) << t;
    EXPECT_TRUE(tex(t)->rgba.empty()) << t;
  }
  EXPECT_FALSE(laterRec->packed.empty());
  const auto firstRec = engine3d::loadImageFile("images/back.bmp");
  EXPECT_TRUE(firstRec->packed.empty()) << "uploaded at the first frame, so never packed";

  // Drawn from its packed form, a picture is what its file holds.
  engCls();
  engDrawImage(later, 0, 0, 0);
  engFlip(0);
  const GlCanvas c = GlCanvas::read();
  ASSERT_GE(c.w, w);
  ASSERT_GE(c.h, h);
  for (int y = 0; y < h; y += 7)
    for (int x = 0; x < w; x += 7) {
      const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
      if (laterPixels[i + 3] < 255) continue;  // masked or see-through: the cleared canvas shows
      const GlPixel p = c.at(x, y);
      ASSERT_NEAR(p.r, laterPixels[i], 2) << x << "," << y;
      ASSERT_NEAR(p.g, laterPixels[i + 1], 2) << x << "," << y;
      ASSERT_NEAR(p.b, laterPixels[i + 2], 2) << x << "," << y;
    }
}

// A large plain picture is converted on a worker (loaded at start, it is drawn much later), or at
// once when it is wanted before the worker was started: what comes out is what converting it at
// load gives, with the alpha each flag asks for, in either row order.
TEST_F(WaitingPictures, ALargePictureConvertedOnAWorkerIsThePictureAsDecoded) {
  openWindow();
  struct Case {
    int flags;
    bool topDown;
    bool onWorker;  // else wanted before its conversion was started
  };
  for (const Case c : {Case{1, false, true}, Case{2, false, false}, Case{4, true, true}, Case{2 | 4, true, false}}) {
    SCOPED_TRACE("flags " + std::to_string(c.flags) + (c.topDown ? ", top down" : "") +
                 (c.onWorker ? ", on a worker" : ", at once"));
    bmpw::Layout L;
    L.w = 1000, L.h = 300, L.topDown = c.topDown;  // past the size converted later, rows padded
    const bmpw::Bytes b = bmpw::write(L, [](int x, int y) {
      return (x % 7 == 0 && y % 5 == 0) ? 0u : static_cast<std::uint32_t>((x * 7) << 16 | (y * 3) << 8 | ((x + y) & 255));
    });
    const std::string path = ::testing::TempDir() + "bmp_large_" + std::to_string(c.flags) + ".bmp";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
    engine3d::Picture now;
    std::string why;
    ASSERT_TRUE(engine3d::decodeBmp(b.data(), b.size(), now, why)) << why;
    std::vector<std::uint8_t> want = now.rgba;
    for (std::size_t i = 0; i < want.size(); i += 4) {
      if (!(c.flags & 2)) want[i + 3] = 255;
      else want[i + 3] = std::max({want[i], want[i + 1], want[i + 2]});
      if ((c.flags & 4) && !want[i] && !want[i + 1] && !want[i + 2]) want[i + 3] = 0;
    }
    const auto rec = engine3d::findTexture(path, c.flags);
    ASSERT_TRUE(rec);
    EXPECT_TRUE(rec->later && rec->rgba.empty()) << "not converted at load";
    EXPECT_EQ(rec->w, 1000);
    EXPECT_EQ(rec->h, 300);
    EXPECT_FALSE(rec->hasAlpha);
    if (c.onWorker) {
      for (int i = 0; i < 20 && rec->later; ++i) engine3d::packWaitingPixels();
      EXPECT_TRUE(rec->converting.valid()) << "converted on a worker";
    }
    engine3d::settlePixels(*rec);
    EXPECT_FALSE(rec->converting.valid());
    EXPECT_FALSE(rec->later);
    EXPECT_TRUE(rec->rgba == want);
    EXPECT_EQ(engine3d::loadTextureFile(path, c.flags), rec) << "the same record, from the cache";
  }
  engine3d::clearAssetCaches();
}

// The large picture's conversion (its file's bytes and its pixels at once) waits until the
// pictures loaded before it are packed, so that it is not held with the first frame's memory; then
// it is converted on a worker and packed in its turn, never holding up a flip.
TEST_F(WaitingPictures, ALargePictureIsConvertedOnceThePicturesBeforeItArePacked) {
  openWindow();
  const std::vector<std::string> textures = {"textures/bonus500.bmp", "textures/bonusgun.bmp", "textures/shield.bmp"};
  for (const auto& t : textures) ASSERT_NE(engLoadTexture(t.c_str(), 1), 0u) << t;
  bmpw::Layout L;
  L.w = 600, L.h = 500;
  const bmpw::Bytes b = bmpw::write(L, [](int x, int y) { return static_cast<std::uint32_t>((x & 255) << 8 | (y & 255)); });
  const std::string path = ::testing::TempDir() + "bmp_large_waits.bmp";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
  const auto large = engine3d::findTexture(path, 1);
  ASSERT_TRUE(large);
  auto unpacked = [&] {
    int n = 0;
    for (const auto& t : textures) n += engine3d::loadTextureFile(t, 1)->packed.empty();
    return n;
  };
  engCls();
  engFlip(0);
  for (int i = 0; i < 6 && unpacked() > 0; ++i) {
    EXPECT_TRUE(large->later) << "not started while " << unpacked() << " pictures wait to be packed";
    EXPECT_FALSE(large->converting.valid());
    engFlip(0);
  }
  EXPECT_EQ(unpacked(), 0);
  for (int i = 0; i < 200 && large->packed.empty(); ++i) {
    engFlip(0);
    if (large->converting.valid()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(large->later);
  EXPECT_FALSE(large->converting.valid()) << "taken in once converted";
  EXPECT_FALSE(large->packed.empty()) << "packed in its turn";
  EXPECT_TRUE(large->rgba.empty());
  engine3d::Picture now;
  std::string why;
  ASSERT_TRUE(engine3d::decodeBmp(b.data(), b.size(), now, why)) << why;
  EXPECT_TRUE(engine3d::unpackPixels(large->rgba, large->packed, now.rgba.size()) == now.rgba)
      << "its own pixels, from their packed form";
  engine3d::clearAssetCaches();
}

}  // namespace
