// SPDX-License-Identifier: Zlib
// The 2D record, text measured with real fonts, images and textures with their caches, failed loads.
#include "canvas/canvas.h"
#include "headless_fixture.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace engine3d;
namespace t = engine3d::testing;

namespace {
// A small BMP written with SDL: w x h, every pixel the given colour, top-left pixel magenta.
std::string writeBmp(const std::string& name, int w, int h, Uint8 r, Uint8 g, Uint8 b) {
  const std::string path = ::testing::TempDir() + name;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, r, g, b));
  // The one odd pixel makes the picture asymmetric, so flipped rows or swapped channels would show
  // up in the tests that read pixels.
  SDL_Rect px{0, 0, 1, 1};
  SDL_FillRect(s, &px, SDL_MapRGB(s->format, 255, 0, 255));
  SDL_SaveBMP(s, path.c_str());
  SDL_FreeSurface(s);
  return path;
}

// Collects a copy of each flipped frame, so a test can draw, call flip() and inspect what the
// engine recorded.
class Canvas : public Headless {
 protected:
  void SetUp() override {
    Headless::SetUp();
    t::onFlip([this](const t::Frame& f) { frames.push_back(f); });
  }
  // The reference points into the vector and the next flip may move its elements, so finish with
  // one frame before asking for another.
  const t::Frame& flip() {
    engFlip(1);
    return frames.back();
  }
  std::vector<t::Frame> frames;
};
}  // namespace

TEST_F(Canvas, FrameRecordsWhatWasDrawnSinceTheLastFlip) {
  engColor(10, 20, 30);
  engLine(1, 2, 3, 4);
  engRect(5, 6, 7, 8, 1);
  engColor(300, -5, 128);  // clamped
  engRect(0, 0, 2, 2, 0);
  engRenderWorld(1);
  const t::Frame& f = flip();
  EXPECT_EQ(f.number, 1);
  EXPECT_TRUE(f.rendered3d);
  ASSERT_EQ(f.lines.size(), 1u);
  EXPECT_EQ(f.lines[0].x2, 3);
  EXPECT_EQ(f.lines[0].b, 30);
  ASSERT_EQ(f.rects.size(), 2u);
  EXPECT_TRUE(f.rects[0].solid);
  EXPECT_EQ(f.rects[0].h, 8);
  EXPECT_FALSE(f.rects[1].solid);
  // 300 is cut to 255, and -5 to 0 below, when the colour is set.
  EXPECT_EQ(f.rects[1].r, 255);
  EXPECT_EQ(f.rects[1].g, 0);
  // Nothing was drawn in between, so this frame must be empty apart from its number. The earlier
  // reference f may be invalid from here on.
  const t::Frame& next = flip();
  EXPECT_EQ(next.number, 2);
  EXPECT_FALSE(next.rendered3d);
  EXPECT_TRUE(next.lines.empty() && next.rects.empty());
}

TEST_F(Canvas, ClsWipesTheRecordedFrame) {
  engLine(0, 0, 1, 1);
  engCls();
  // Drawn after the wipe, so it has to survive: cls drops what came before it, not the whole frame
  // up to the flip.
  engRect(1, 1, 1, 1, 1);
  const t::Frame& f = flip();
  EXPECT_TRUE(f.lines.empty());
  EXPECT_EQ(f.rects.size(), 1u);
}

TEST_F(Canvas, CentredTextIsPlacedByItsMeasuredSize) {
  const EngFont font = engLoadFont("Arial", 24, 0, 0, 0);
  ASSERT_NE(font, 0u);
  engSetFont(font);
  const char* text = "Score 12345";
  const int w = engStringWidth(text);
  const int h = engFontHeight();
  // Wide bounds, since the font file found for the name differs between systems.
  EXPECT_GT(w, 60);
  EXPECT_LT(w, 200);
  EXPECT_GE(h, 24);
  EXPECT_LT(h, 40);
  // the width grows with the text and differs between glyphs: a real measurement
  EXPECT_GT(engStringWidth("WWWW"), engStringWidth("iiii"));

  // Centred both ways, then across only, then not at all, so each flag is seen to act on its own
  // axis.
  engText(400, 300, text, 1, 1);
  engText(400, 300, text, 1, 0);
  engText(400, 300, text, 0, 0);
  const t::Frame& f = flip();
  ASSERT_EQ(f.texts.size(), 3u);
  // The halving is in whole pixels: a width of 85 would give 400 - 42 = 358.
  EXPECT_EQ(f.texts[0].x, 400 - w / 2);
  EXPECT_EQ(f.texts[0].y, 300 - h / 2);
  EXPECT_TRUE(f.texts[0].centreX && f.texts[0].centreY);
  EXPECT_EQ(f.texts[1].x, 400 - w / 2);
  EXPECT_EQ(f.texts[1].y, 300);
  EXPECT_EQ(f.texts[2].x, 400);
  EXPECT_EQ(f.texts[2].text, text);
  EXPECT_EQ(f.texts[2].font, "Arial");
  // The height asked for in engLoadFont, not the measured one in h, which may be larger.
  EXPECT_EQ(f.texts[2].height, 24);
}

TEST_F(Canvas, NamedFacesResolveToInstalledFiles) {
  for (const char* name : {"Times", "Arial", "Georgia"}) {
    // Goes straight to the loader, without a handle, so the file path and the opened font can be
    // looked at.
    auto rec = loadFontRec(name, 20, false, false, false);
    ASSERT_TRUE(rec) << name;
    EXPECT_FALSE(rec->path.empty());
    EXPECT_NE(rec->ttf, nullptr);
  }
  // different faces give different widths for the same text
  auto times = loadFontRec("Times", 40, false, false, false);
  auto arial = loadFontRec("Arial", 40, false, false, false);
  int wt = 0, wa = 0, h = 0;
  measureText(*times, "Corridor", wt, h);
  measureText(*arial, "Corridor", wa, h);
  // Equal widths would suggest that both names ended up at the same font file.
  EXPECT_NE(wt, wa);
  // bold is wider than regular
  auto bold = loadFontRec("Arial", 40, true, false, false);
  int wb = 0;
  measureText(*bold, "Corridor", wb, h);
  EXPECT_GT(wb, wa);
}

TEST_F(Canvas, TextWithoutAFontUsesTheDefaultOne) {
  EXPECT_GT(engFontHeight(), 0);
  EXPECT_GT(engStringWidth("abc"), 0);
  // No font was set in this test. The text must still be measured to be centred, which is why its
  // x ends up left of 10.
  engText(10, 10, "abc", 1, 1);
  const t::Frame& f = flip();
  ASSERT_EQ(f.texts.size(), 1u);
  EXPECT_LT(f.texts[0].x, 10);
  EXPECT_FALSE(f.texts[0].font.empty());
}

TEST_F(Canvas, FontsAreCachedAndAFreedFontStaysUsableWhileCurrent) {
  const EngFont a = engLoadFont("Times", 18, 0, 1, 0);
  const EngFont b = engLoadFont("Times", 18, 0, 1, 0);
  EXPECT_NE(a, b);  // each owner frees its own handle
  // The pointers are compared, not the contents: two handles lead to the same loaded record, so
  // freeing one must leave the other working.
  EXPECT_EQ(canvas().fonts.get(a)->get(), canvas().fonts.get(b)->get());  // one record
  engSetFont(a);
  engFreeFont(a);
  engFreeFont(a);  // twice: nothing happens
  // The handle is gone but the current font is not, so measuring still works.
  EXPECT_GT(engStringWidth("still here"), 0);
  engSetFont(a);  // freed handle: ignored
  EXPECT_EQ(canvas().fonts.get(a), nullptr);
  EXPECT_NE(canvas().fonts.get(b), nullptr);
}

TEST_F(Canvas, InvalidUtf8IsReplacedBeforeMeasuringAndDrawing) {
  // In these cases each rejected byte gives one replacement mark, EF BF BD, and not one per broken
  // sequence: the three bytes of the surrogate turn into three marks. Valid sequences of two or
  // four bytes pass unchanged.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"ok", "ok"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"\xC3", "\xEF\xBF\xBD"},                        // cut short at the end
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},        // overlong
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xF0\x9F\x9A\x80", "\xF0\x9F\x9A\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(sanitizeUtf8(c.in), c.out) << c.in;
  // FE and FF never occur in UTF-8, so two marks are expected in the recorded text.
  engText(0, 0, "bad \xFE\xFF text", 1, 1);
  EXPECT_GT(engStringWidth("\xFE\xFF"), 0);
  const t::Frame& f = flip();
  ASSERT_EQ(f.texts.size(), 1u);
  EXPECT_EQ(f.texts[0].text, "bad \xEF\xBF\xBD\xEF\xBF\xBD text");
  engText(0, 0, nullptr, 0, 0);  // no text at all: no crash
}

TEST_F(Canvas, ImagesDrawAtTheirHandleAndRecordThePointPassed) {
  const std::string file = writeBmp("canvas_img.bmp", 20, 10, 0, 0, 255);
  const EngImage img = engLoadImage(file.c_str());
  ASSERT_NE(img, 0u);
  EXPECT_EQ(engImageWidth(img), 20);
  EXPECT_EQ(engImageHeight(img), 10);
  // Points into the engine's image store and stays good only until another image is loaded, so
  // everything read through it comes before the second load.
  ImageInst* inst = canvas().images.get(img);
  ASSERT_NE(inst, nullptr);
  // pixels are RGBA, top row first: the magenta corner is the first pixel
  EXPECT_EQ(inst->rec->rgba[0], 255);
  EXPECT_EQ(inst->rec->rgba[1], 0);
  EXPECT_EQ(inst->rec->rgba[2], 255);
  // Pixels take four bytes each, so 4 + 2 is the blue of the second pixel, the first one in the
  // file's plain blue.
  EXPECT_EQ(inst->rec->rgba[4 + 2], 255);
  EXPECT_EQ(inst->rec->rgba[4 + 0], 0);
  engMaskImage(img, 255, 0, 255);
  EXPECT_TRUE(inst->masked);
  EXPECT_EQ(inst->maskG, 0);
  engMidHandle(img);
  // Half of 20 x 10.
  EXPECT_EQ(inst->handleX, 10);
  EXPECT_EQ(inst->handleY, 5);
  engDrawImage(img, 400, 300, 0);
  const t::Frame& f = flip();
  ASSERT_EQ(f.images.size(), 1u);
  EXPECT_EQ(f.images[0].file, file);
  // The record keeps the 400,300 the program passed, not the corner at 390,295 that the handle
  // leads to.
  EXPECT_EQ(f.images[0].x, 400);
  EXPECT_EQ(f.images[0].y, 300);

  // a second load shares the pixels but has its own mask and handle
  const auto pixels = inst->rec;
  const EngImage again = engLoadImage(file.c_str());  // (inst may move now)
  ASSERT_NE(again, img);
  EXPECT_EQ(canvas().images.get(again)->rec, pixels);
  EXPECT_FALSE(canvas().images.get(again)->masked);
  // Only this handle dies. Its width reads 0 and drawing it records nothing, while the second
  // handle keeps the shared pixels alive.
  engFreeImage(img);
  EXPECT_EQ(engImageWidth(img), 0);
  engDrawImage(img, 0, 0, 0);
  EXPECT_TRUE(flip().images.empty());
  EXPECT_EQ(engImageWidth(again), 20);
}

TEST_F(Canvas, TexturesAreCachedByFileAndFlags) {
  const std::string file = writeBmp("canvas_tex.bmp", 4, 4, 0, 0, 0);
  const EngTexture a = engLoadTexture(file.c_str(), 1);
  const EngTexture b = engLoadTexture(file.c_str(), 1);
  const EngTexture c = engLoadTexture(file.c_str(), 4);
  ASSERT_NE(a, 0u);
  EXPECT_EQ(a, b);  // no new handle, no new decode
  EXPECT_NE(a, c);
  // Equal shared pointers mean the very same texture object, so the direct loader and the handle
  // use one cache.
  EXPECT_EQ(loadTextureFile(file, 1), *textureOf(a));
  // masked: pure black cut out, the magenta corner kept
  const auto masked = loadTextureFile(file, 4);
  // Index 3 is the alpha of the first pixel and 4 + 3 that of the second.
  EXPECT_EQ(masked->rgba[3], 255);
  EXPECT_EQ(masked->rgba[4 + 3], 0);
  // The same file under flag 1 keeps its black pixel opaque. The flags must be part of the cache
  // key, or the cut-out would leak into the plain texture.
  EXPECT_EQ(loadTextureFile(file, 1)->rgba[4 + 3], 255);

  // sprites share the cached texture; the entity list names the file
  const EngEntity s1 = engLoadSprite(file.c_str(), 4, 0);
  const EngEntity s2 = engLoadSprite(file.c_str(), 4, 0);
  EXPECT_EQ(scene().get(s1)->texture, masked);
  EXPECT_EQ(scene().get(s2)->texture, masked);
  EXPECT_EQ(t::entities()[0].kind, "sprite");
  EXPECT_EQ(t::entities()[0].file, file);

  // an entity texture by handle
  const EngEntity cube = engCreateCube(0);
  engEntityTexture(cube, a, 0, 0);
  EXPECT_EQ(scene().get(cube)->texture.get(), textureOf(a)->get());
}

TEST_F(Canvas, AlphaFlagTakesBrightnessWhenTheFileHasNoAlpha) {
  const std::string file = writeBmp("canvas_glow.bmp", 2, 1, 0, 128, 64);
  // Flag 2 asks for alpha. A 24-bit file has none, so each pixel takes its brightest channel.
  const auto tex = loadTextureFile(file, 2);
  ASSERT_TRUE(tex);
  EXPECT_FALSE(tex->hasAlpha);
  EXPECT_EQ(tex->rgba[3], 255);      // magenta: brightest channel 255
  EXPECT_EQ(tex->rgba[4 + 3], 128);  // (0, 128, 64)
}

TEST_F(Canvas, FailedLoadsGiveZeroAndOneLineNamingTheFile) {
  struct Case {
    const char* what;
    // Wraps each loader so that all of them can be run alike; each returns a handle, with 0 for
    // failure.
    std::function<std::uint32_t()> load;
  } cases[] = {
      {"image", [] { return engLoadImage("no/such/picture.bmp"); }},
      {"texture", [] { return engLoadTexture("no/such/picture.bmp", 1); }},
      {"sprite", [] { return engLoadSprite("no/such/picture.bmp", 1, 0); }},
      {"mesh", [] { return engLoadMesh("no/such/picture.bmp", 0); }},
      {"font", [] { return engLoadFont("Arial", 0, 0, 0, 0); }},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    // The capture spans the load alone, so a failed expectation printed by the test framework
    // cannot add to the line count.
    const std::uint32_t h = c.load();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(h, 0u) << c.what;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
    // The font case fails by its height of 0, not by a missing file, so its message has to name
    // the face instead.
    if (std::string(c.what) != "font") EXPECT_NE(err.find("no/such/picture.bmp"), std::string::npos) << err;
    else EXPECT_NE(err.find("Arial"), std::string::npos) << err;
  }
  // The failed sprite and mesh must not leave a half-made entity behind.
  EXPECT_TRUE(t::entities().empty());
  // a file that exists but is no BMP
  const std::string junk = ::testing::TempDir() + "canvas_junk.bmp";
  // This file opens, so the load has to fail on its contents, a different path from the missing
  // files above.
  std::FILE* f = std::fopen(junk.c_str(), "wb");
  std::fputs("not a picture", f);
  std::fclose(f);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(engLoadImage(junk.c_str()), 0u);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find(junk), std::string::npos);
}

TEST_F(Canvas, HeadlessCanvasCannotBeRead) {
  // Starts at -1, so the 0 expected below shows that the call wrote to it even though it failed.
  int w = -1, h = -1;
  EXPECT_TRUE(t::readCanvas(&w, &h).empty());
  EXPECT_EQ(w, 0);
  EXPECT_FALSE(t::saveCanvas(::testing::TempDir() + "canvas.bmp"));
}

TEST_F(Canvas, AFileWithAlphaKeepsItsOwnAlpha) {
  const std::string path = ::testing::TempDir() + "canvas_alpha.bmp";
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_RGBA32);
  auto* px = static_cast<std::uint8_t*>(s->pixels);
  // Two pixels whose alpha differs clearly from their brightness: 30 against 255, then 200 against
  // 30. Either source of alpha can thus be told from the other.
  const std::uint8_t data[] = {255, 255, 255, 30, 10, 20, 30, 200};
  std::copy(std::begin(data), std::end(data), px);
  ASSERT_EQ(SDL_SaveBMP(s, path.c_str()), 0);
  SDL_FreeSurface(s);
  // The same flag 2 as for the file without alpha, but here the file's own values must win.
  const auto tex = loadTextureFile(path, 2);
  ASSERT_TRUE(tex);
  EXPECT_TRUE(tex->hasAlpha);
  EXPECT_EQ(tex->rgba[3], 30);  // not the brightness (255)
  EXPECT_EQ(tex->rgba[4 + 0], 10);
  EXPECT_EQ(tex->rgba[4 + 2], 30);
  EXPECT_EQ(tex->rgba[4 + 3], 200);
}

// A system where fontconfig finds nothing (here an empty configuration, read by a fresh process):
// every font request gets the built-in font, text is measured as usual, and it is said once.
TEST(CanvasFallback, WithoutAnyFontTheBuiltInOneIsMeasuredAndSaidOnce) {
  // In this style the child starts the program anew and runs up to the death test, instead of
  // continuing a fork of this process. Font settings already read here therefore cannot reach it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string conf = ::testing::TempDir() + "no_fonts_headless.conf";
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // child reads it.
  std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  EXPECT_EXIT(
      {
        setenv("FONTCONFIG_FILE", conf.c_str(), 1);
        engine3d::testing::useHeadless();
        engBegin();
        engGraphics3D(800, 600, 32, 1);
        bool ok = engFontHeight() > 0 && engStringWidth("Hi") > 0;  // the default font
        for (int height : {10, 18, 30}) {
          const EngFont f = engLoadFont("Times", height, 0, 0, 0);
          engSetFont(f);
          // The built-in font need not hit the height exactly: for 18, anything from 13 to 23
          // passes.
          ok = ok && f != 0 && std::abs(engFontHeight() - height) <= 5;
          ok = ok && engStringWidth("MMMM") == 2 * engStringWidth("MM");  // a fixed cell per character
          ok = ok && engStringWidth("\xff") > 0;                            // the replacement mark
        }
        for (int i = 0; i < 200; ++i) engText(10, 10, "High Scores:", 1, 0);
        std::_Exit(ok ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "^engine3d: no font found through fontconfig; text uses the built-in bitmap font\n$");
}
