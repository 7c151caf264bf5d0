// SPDX-License-Identifier: Zlib
// What reaches the window and what stays resident: the canvas shown pixel for pixel, pictures that
// wait deflated until first drawn, and the software driver's compiler code handed back.
#include "engine3d.h"
#include "engine3d_testing.h"

#include "common/gl_fixture.h"
#include "core/engine.h"
#include "gl/gl_internal.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>


namespace {

class gl_render_present : public GlFixture {
 protected:
  void SetUp() override {
    GlFixture::SetUp();
    openWindow();
  }
  void TearDown() override {
    engEnd();
    GlFixture::TearDown();
  }
};


std::string writeBmp(const std::string& name, int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 3;
      p[0] = static_cast<std::uint8_t>(x * 255 / w);
      p[1] = static_cast<std::uint8_t>(y * 255 / h);
      p[2] = (x / 8 + y / 8) % 2 ? 200 : 40;
    }
  const std::string path = "gl_render_present_" + name;
  SDL_SaveBMP(s, path.c_str());
  SDL_FreeSurface(s);
  return path;
}

TEST_F(gl_render_present, AWindowOfTheCanvasSizeShowsItPixelForPixel) {
  SDL_Window* win = SDL_GL_GetCurrentWindow();
  ASSERT_NE(win, nullptr);
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(win, &dw, &dh);
  if (dw != 800 || dh != 600) GTEST_SKIP() << "the window is not the canvas's size here";
  // Single pixels and one-pixel lines in distinct colours, the corners included: any filtering,
  // offset or flip of the picture on its way to the window changes some of them. Shown both ways
  // a frame is made: drawn over what the canvas held, and drawn from a clear.
  const int spots[][5] = {{0, 0, 255, 0, 0},     {799, 0, 0, 255, 0},   {0, 599, 0, 0, 255},
                          {799, 599, 255, 255, 0}, {400, 300, 255, 0, 255}, {1, 1, 9, 200, 90}};
  const std::string picFile = writeBmp("pic.bmp", 40, 30);
  const EngImage pic = engLoadImage(picFile.c_str());
  ASSERT_NE(pic, 0u);
  for (const bool fromClear : {false, true}) {
    SCOPED_TRACE(fromClear ? "from a clear" : "over the canvas");
    if (fromClear) engCls();
    engColor(0, 0, 60);
    engRect(fromClear ? 40 : 0, 0, 760, 600, 1);
    for (const auto& s : spots) {
      engColor(s[2], s[3], s[4]);
      engPlot(s[0], s[1]);
    }
    engColor(250, 250, 250);
    engLine(10, 20, 10, 580);
    engLine(20, 597, 780, 597);
    engLine(30, 40, 300, 211);
    engColor(200, 120, 20);
    engOval(500, 100, 91, 47, 0);
    engText(600, 500, "Canvas", 0, 0);
    engDrawImage(pic, 123, 321, 0);
    engFlip(0);
    readBack();
    const int w = canvas.w, h = canvas.h;
    // The software rasteriser swaps by copying: the back buffer holds what was shown.
    std::vector<std::uint8_t> shown(std::size_t(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, shown.data());
    long differ = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const GlPixel c = at(x, y);
        const std::uint8_t* s = &shown[(std::size_t(h - 1 - y) * w + x) * 4];  // GL's first row is the bottom
        if (c.r != s[0] || c.g != s[1] || c.b != s[2]) ++differ;
      }
    EXPECT_EQ(differ, 0) << "pixels of the window unlike the canvas";
    for (const auto& s : spots) {
      const GlPixel c = at(s[0], s[1]);
      EXPECT_EQ(c.r, s[2]) << s[0] << "," << s[1];
      EXPECT_EQ(c.g, s[3]) << s[0] << "," << s[1];
      EXPECT_EQ(c.b, s[4]) << s[0] << "," << s[1];
    }
  }
  std::remove(picFile.c_str());
}

TEST_F(gl_render_present, PicturesWaitPackedUntilFirstDrawnThenLeaveNoCopy) {
  const std::string texFile = writeBmp("tex.bmp", 256, 128);
  const std::string imgFile = writeBmp("img.bmp", 200, 100);
  const auto tex = engine3d::loadTextureFile(texFile, 1);
  const auto img = engine3d::loadImageFile(imgFile);
  ASSERT_TRUE(tex && img);
  // Packed after the first frames are out, one picture a flip, so as not to hold them up.
  engFlip(0);
  engFlip(0);
  EXPECT_TRUE(tex->rgba.empty());
  EXPECT_TRUE(img->rgba.empty());
  EXPECT_GT(tex->packed.size(), 0u);
  EXPECT_LT(tex->packed.size(), std::size_t(256) * 128 * 4 / 2) << "a smooth picture packs small";
  EXPECT_GT(img->packed.size(), 0u);

  // Drawn: the picture shows as decoded, and neither copy is kept once the driver has its own.
  const EngImage h = engLoadImage(imgFile.c_str());
  ASSERT_NE(h, 0u);
  engCls();
  engDrawImage(h, 100, 50, 0);
  readBack();
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{199, 99}, std::pair{57, 33}, std::pair{120, 80}}) {
    const GlPixel p = at(100 + x, 50 + y);
    EXPECT_EQ(p.r, x * 255 / 200) << x << "," << y;
    EXPECT_EQ(p.g, y * 255 / 100) << x << "," << y;
    EXPECT_EQ(p.b, (x / 8 + y / 8) % 2 ? 200 : 40) << x << "," << y;
  }
  EXPECT_TRUE(img->rgba.empty());
  EXPECT_TRUE(img->packed.empty());
  std::remove(texFile.c_str());
  std::remove(imgFile.c_str());
}


}  // namespace
