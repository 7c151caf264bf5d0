// SPDX-License-Identifier: Zlib
// The game's side of failed loads: a model that cannot be read is fatal with its name, as a
// missing one is; nothing in an asset's place can block the game; an emitter definition file with
// an empty particle name says which file and which name.
#include "common/fixture.h"
#include "xfile/support.h"

#include <SDL.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

class GameSide : public EngineTest {
 protected:
  xtest::Folder dir;
};

TEST_F(GameSide, AModelThatCannotBeReadIsFatalWithItsName) {
  const std::string cut = dir.write("enemy1.x", xenc::bytes("xof 0303txt 0032\nFrame E { Mesh { 3; 0.0;"));
  const std::size_t before = engine3d::testing::entities().size();
  ::testing::internal::CaptureStderr();
  try {
    Mesh m(master, cut.c_str(), nullptr);
    ADD_FAILURE() << "no error for a model cut short";
  } catch (const RuntimeErrorThrown& e) {
    EXPECT_EQ(std::string(e.what()), cut);
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cannot load mesh " + cut + ": line 2:"), std::string::npos) << err;
  EXPECT_EQ(engine3d::testing::entities().size(), before);
  // Again, as the game would for every asteroid: the same, and nothing piles up.
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 100; ++i) EXPECT_THROW(new Mesh(master, cut.c_str(), nullptr), RuntimeErrorThrown);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(engine3d::testing::entities().size(), before);
}

TEST_F(GameSide, NothingInAnAssetsPlaceBlocks) {
  const std::string fifo = dir.file("glow.bmp");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_TRUE(xtest::finishesWithoutBlocking(fifo, [&] {
    EXPECT_THROW(Sprite(master, fifo.c_str(), 2, nullptr), RuntimeErrorThrown);
  }));
  EXPECT_TRUE(xtest::finishesWithoutBlocking(fifo, [&] {
    EXPECT_THROW(Mesh(master, fifo.c_str(), nullptr), RuntimeErrorThrown);
  }));
  EXPECT_TRUE(xtest::finishesWithoutBlocking(fifo, [&] {
    try {
      FXEmitter e(master, fifo.c_str(), nullptr);
      ADD_FAILURE() << "a FIFO read as an emitter definition";
    } catch (const RuntimeErrorThrown& err) {
      EXPECT_EQ(std::string(err.what()), fifo);
    }
  }));
  EXPECT_TRUE(xtest::finishesWithoutBlocking(fifo, [&] { EXPECT_EQ(engLoadImage(fifo.c_str()), 0u); }));
  EXPECT_TRUE(xtest::finishesWithoutBlocking(fifo, [&] { EXPECT_EQ(engLoadTexture(fifo.c_str(), 1), 0u); }));
  EXPECT_TRUE(xtest::finishesWithoutBlocking(fifo, [&] { EXPECT_EQ(engLoadSound(fifo.c_str()), 0u); }));
  EXPECT_TRUE(xtest::finishesWithoutBlocking(fifo, [&] { EXPECT_EQ(engLoadMusic(fifo.c_str()), 0u); }));
}

void put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}

TEST_F(GameSide, AnEmptyParticleNameNamesTheDefinitionFileAndTheName) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 24, SDL_PIXELFORMAT_RGB24);
  const std::string img = dir.file("a.bmp");
  SDL_SaveBMP(s, img.c_str());
  SDL_FreeSurface(s);
  // Two slots, two names: a real picture, then an empty one.
  std::vector<std::uint8_t> def;
  put32(def, 2);
  put32(def, 2);
  def.insert(def.end(), img.begin(), img.end());
  def.push_back(0);
  def.push_back(0);
  // Every spawn parameter zero but the decay (each particle lives one step, so slots keep
  // spawning) and pr 1.
  for (int i = 0; i < 20; ++i) put32(def, i == 14 || i == 15 ? 0x3F800000u : 0u);
  put32(def, 1);
  const std::string file = dir.write("trail.fx", def);
  FXEmitter e(master, file.c_str(), nullptr);
  ASSERT_EQ(e.images(), 2);
  std::string message;
  for (int i = 0; i < 50 && message.empty(); ++i) {
    try {
      e.update();
    } catch (const RuntimeErrorThrown& err) {
      message = err.what();
    }
  }
  EXPECT_EQ(message, "emitter file " + file + ": particle image name 2 is empty");
}

}  // namespace
