// SPDX-License-Identifier: Zlib
// The game's models as tools/meshview draws them: the figures of each picture (pixels that are
// not background, mean colour) were taken with the reader the engine used before its own, and
// must hold. And a texture larger than the driver takes is refused, not uploaded.
#include "common/gl_fixture.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Drawn {
  const char* file;
  long covered;     // pixels other than meshview's background (24, 24, 40)
  double mean[3];   // over the whole 800 x 600 picture
};

const Drawn kDrawn[] = {
    {"ships/shippl.x", 16733, {25.724, 26.858, 42.640}},
    {"ships/enemy1.x", 11246, {26.110, 24.274, 39.960}},
    {"ships/enemy2.x", 10916, {25.609, 24.664, 41.920}},
    {"ships/enemy3.x", 20120, {24.138, 27.122, 42.285}},
    {"ships/enemy4.x", 18507, {27.701, 25.938, 39.507}},
    {"ships/enemy5.x", 23956, {25.883, 25.302, 41.352}},
    {"ships/enemy6.x", 13346, {25.846, 24.994, 40.024}},
    {"ships/enemy7.x", 20062, {26.062, 26.491, 40.252}},
    {"ships/enemy8.x", 11392, {25.129, 25.418, 40.094}},
    {"ships/enemy9.x", 9703, {24.475, 24.824, 41.612}},
    {"ships/enemy10.x", 21511, {26.226, 25.730, 40.917}},
    {"ships/enemy11.x", 16862, {25.793, 25.624, 39.835}},
    {"ships/enemy12.x", 16637, {26.595, 24.429, 39.716}},
    {"ships/enemy13.x", 19198, {27.839, 27.458, 39.844}},
    {"ships/enemy14.x", 15221, {25.129, 26.549, 40.620}},
    {"ships/enemy15.x", 5884, {25.053, 24.419, 40.634}},
    {"ships/boss.x", 18198, {25.207, 24.727, 41.145}},
    {"ships/bcannon.x", 19081, {25.860, 25.136, 41.668}},
    {"ships/asteroid.x", 35448, {29.099, 28.203, 42.147}},
    {"ships/asteroidsm.x", 35937, {29.073, 28.137, 42.096}},
};

TEST(gl_xfile_models, DrawAsRecordedBeforeTheSwitch) {
  const std::string shot = ::testing::TempDir() + "gl_xfile_shot.bmp";
  for (const Drawn& d : kDrawn) {
    std::remove(shot.c_str());
    const std::string cmd = "./meshview " + std::string(d.file) + " --shot " + shot + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    SDL_Surface* raw = SDL_LoadBMP(shot.c_str());
    ASSERT_TRUE(raw) << d.file;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(raw);
    ASSERT_TRUE(s);
    long covered = 0;
    double sum[3] = {0, 0, 0};
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) {
        const auto* p = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 3;
        if (p[0] != 24 || p[1] != 24 || p[2] != 40) ++covered;
        for (int k = 0; k < 3; ++k) sum[k] += p[k];
      }
    const double n = double(s->w) * s->h;
    SDL_FreeSurface(s);
    // The old reader rounded some decimals a bit off; that moves a pixel or two, no more.
    EXPECT_NEAR(covered, d.covered, 10) << d.file;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(sum[k] / n, d.mean[k], 0.01) << d.file << " channel " << k;
  }
}

using gl_xfile_textures = GlFixture;

TEST_F(gl_xfile_textures, LargerThanTheDriverTakesIsRefusedNotUploaded) {
  openWindow();
  GLint most = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
  ASSERT_GT(most, 0);
  // One pixel wide, one row more than the driver takes: a small file.
  const std::string path = ::testing::TempDir() + "gl_xfile_tall.bmp";
  SDL_Surface* tall = SDL_CreateRGBSurfaceWithFormat(0, 1, most + 1, 24, SDL_PIXELFORMAT_RGB24);
  SDL_FillRect(tall, nullptr, SDL_MapRGB(tall->format, 255, 0, 0));
  ASSERT_EQ(SDL_SaveBMP(tall, path.c_str()), 0);
  SDL_FreeSurface(tall);

  EngEntity cam = engCreateCamera(0);
  engCameraClsColor(cam, 0, 0, 0);
  EngEntity cube = engCreateCube(0);
  engPositionEntity(cube, 0, 0, 5, 0);
  engEntityFX(cube, 1);
  const EngTexture tex = engLoadTexture(path.c_str(), 1);
  ASSERT_NE(tex, 0u) << "decoding it is fine: only the driver cannot hold it";
  engEntityTexture(cube, tex, 0, 0);
  const EngEntity sprite = engLoadSprite(path.c_str(), 1, 0);
  engPositionEntity(sprite, 0, 0, 3, 0);
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) {
    engRenderWorld(0);
    engFlip(0);
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  const std::string line = "engine3d: cannot use " + path + ": 1 x " + std::to_string(most + 1) +
                           " pixels, more than the driver's largest " + std::to_string(most) + "\n";
  EXPECT_EQ(err, line) << "once for the picture (the cube's and the sprite's are one), not at every frame";
  // The cube is still drawn (untextured, full-bright white).
  readBack();
  EXPECT_GT(at(400, 300).r, 200);
  engEnd();
}

}  // namespace
