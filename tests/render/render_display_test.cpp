// SPDX-License-Identifier: Zlib
// The real OpenGL backend, checked by reading the canvas back: lighting, fog, blending, hierarchy,
// 2D pictures and text, and .x models as the game's files describe them.
#include "common/gl_fixture.h"

#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace t = engine3d::testing;

namespace {

using Px = GlPixel;

class GlRender : public GlFixture {
 protected:
  void SetUp() override {
    GlFixture::SetUp();
    openWindow();
    engAmbientLight(0, 0, 0);
  }
  void TearDown() override {
    engEnd();
    GlFixture::TearDown();
  }

  // Camera at the origin looking along +z, black background.
  EngEntity camera() {
    EngEntity cam = engCreateCamera(0);
    engCameraClsColor(cam, 0, 0, 0);
    engCameraRange(cam, 0.1f, 1000);
    return cam;
  }
  EngEntity brightCube(float x, float y, float z, int fx = 1) {
    EngEntity c = engCreateCube(0);
    engPositionEntity(c, x, y, z, 0);
    engEntityFX(c, fx);
    return c;
  }
  void frame() { readBack(); }
  void render() {
    engRenderWorld(0);
    frame();
  }
};

// Suite names carry the folder's name so that `ctest -R gl_render` picks them all.
using gl_render_scene = GlRender;
using gl_render_models = GlRender;
using gl_render_canvas = GlRender;

std::string runPath(const std::string& name) { return "gl_render_" + name; }

// A 24-bit BMP (no alpha channel) from a colour function.
std::string writeBmp(const std::string& name, int w, int h, std::function<Px(int, int)> colour) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Px c = colour(x, y);
      auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 3;
      p[0] = c.r, p[1] = c.g, p[2] = c.b;
    }
  const std::string path = runPath(name);
  SDL_SaveBMP(s, path.c_str());
  SDL_FreeSurface(s);
  return path;
}

// ---- .x fixtures: a red quad at +x and a green one at -x, both facing -z (towards a camera at
// the origin when the model stands at +z), wound clockwise as the format does.
struct Quad {
  float x0, x1;
  float r, g, b;
};
const Quad kQuads[2] = {{1.0f, 2.0f, 1, 0, 0}, {-2.0f, -1.0f, 0, 1, 0}};

std::string textX() {
  std::string s = "xof 0303txt 0032\n";
  for (int q = 0; q < 2; ++q) {
    const Quad& k = kQuads[q];
    char buf[2048];
    std::snprintf(buf, sizeof buf,
                  "Mesh quad%d {\n 4;\n %g;-0.5;0.0;,\n %g;0.5;0.0;,\n %g;0.5;0.0;,\n %g;-0.5;0.0;;\n"
                  " 2;\n 3;0,1,2;,\n 3;0,2,3;;\n"
                  " MeshNormals {\n  1;\n  0.0;0.0;-1.0;;\n  2;\n  3;0,0,0;,\n  3;0,0,0;;\n }\n"
                  " MeshMaterialList {\n  1;\n  2;\n  0,\n  0;\n"
                  "  Material {\n   %g;%g;%g;1.0;;\n   0.0;\n   0.0;0.0;0.0;;\n   0.0;0.0;0.0;;\n  }\n }\n}\n",
                  q, k.x0, k.x0, k.x1, k.x1, k.r, k.g, k.b);
    s += buf;
  }
  return s;
}

// The same model in the binary form: tokens of names, braces, integer and float lists.
std::string binaryX() {
  std::string s = "xof 0303bin 0032";
  auto word = [&s](std::uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); };
  auto dword = [&s](std::uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); };
  auto name = [&](const std::string& n) {
    word(1);
    dword(static_cast<std::uint32_t>(n.size()));
    s += n;
  };
  auto ints = [&](std::vector<std::uint32_t> v) {
    word(6);
    dword(static_cast<std::uint32_t>(v.size()));
    for (auto x : v) dword(x);
  };
  auto floats = [&](std::vector<float> v) {
    word(7);
    dword(static_cast<std::uint32_t>(v.size()));
    for (float f : v) s.append(reinterpret_cast<const char*>(&f), 4);
  };
  auto open = [&] { word(10); };
  auto close = [&] { word(11); };
  for (int q = 0; q < 2; ++q) {
    const Quad& k = kQuads[q];
    name("Mesh");
    name("quad" + std::to_string(q));
    open();
    ints({4});
    floats({k.x0, -0.5f, 0, k.x0, 0.5f, 0, k.x1, 0.5f, 0, k.x1, -0.5f, 0});
    ints({2, 3, 0, 1, 2, 3, 0, 2, 3});
    name("MeshNormals");
    open();
    ints({1});
    floats({0, 0, -1});
    ints({2, 3, 0, 0, 0, 3, 0, 0, 0});
    close();
    name("MeshMaterialList");
    open();
    ints({1, 2, 0, 0});
    name("Material");
    open();
    floats({k.r, k.g, k.b, 1, 0, 0, 0, 0, 0, 0, 0});
    close();
    close();
    close();
  }
  return s;
}

// The compressed form: the same body after a "tzip" / "bzip" header, in MSZIP blocks of raw
// deflate data. zlib is reached at run time so the test needs nothing more at link time; an empty
// result means it is not there.
std::string compressedX(const std::string& plain) {
  using Init = int (*)(z_streamp, int, int, int, int, int, const char*, int);
  using Deflate = int (*)(z_streamp, int);
  void* z = dlopen("libz.so.1", RTLD_NOW);
  if (!z) return {};
  auto init = reinterpret_cast<Init>(dlsym(z, "deflateInit2_"));
  auto deflate = reinterpret_cast<Deflate>(dlsym(z, "deflate"));
  auto end = reinterpret_cast<int (*)(z_streamp)>(dlsym(z, "deflateEnd"));
  if (!init || !deflate || !end) return {};
  const std::string body = plain.substr(16);
  std::string packed(body.size() + 1024, '\0');
  z_stream zs{};
  init(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY, ZLIB_VERSION, static_cast<int>(sizeof(z_stream)));
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  zs.avail_in = static_cast<uInt>(body.size());
  zs.next_out = reinterpret_cast<Bytef*>(packed.data());
  zs.avail_out = static_cast<uInt>(packed.size());
  deflate(&zs, Z_FINISH);
  const std::size_t n = zs.total_out;
  end(&zs);
  std::string out = plain.substr(0, 16);
  out.replace(8, 4, plain.compare(8, 3, "bin") == 0 ? "bzip" : "tzip");
  const std::uint32_t total = static_cast<std::uint32_t>(plain.size());
  out.append(reinterpret_cast<const char*>(&total), 4);
  const std::uint16_t block = static_cast<std::uint16_t>(body.size());
  out.append(reinterpret_cast<const char*>(&block), 2);
  const std::uint16_t size = static_cast<std::uint16_t>(n + 2);  // with the "CK" mark
  out.append(reinterpret_cast<const char*>(&size), 2);
  out += "CK";
  out.append(packed.data(), n);
  return out;
}

std::string writeFile(const std::string& name, const std::string& content) {
  const std::string path = runPath(name);
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

// ---- 3D ----------------------------------------------------------------------------------------

// Frames between two world steps draw each entity part of the way from its previous place.
TEST_F(gl_render_scene, AFrameBetweenStepsDrawsTheBlendAndTweenOneTheSceneAsItIs) {
  camera();
  const EngEntity cube = brightCube(2, 0, 10);
  const EngEntity turned = brightCube(0, -4, 14);
  engRotateEntity(turned, 0, 30, 0, 1);
  render();  // nothing kept from any step yet: the scene as it is
  const std::vector<std::uint8_t> plain = canvas.px;

  engPositionEntity(cube, -2, 0, 10, 1);
  engRotateEntity(turned, 0, -20, 0, 1);
  engUpdateWorld(1);
  engPositionEntity(cube, 2, 0, 10, 1);  // four units a step, left to right
  engRotateEntity(turned, 0, 30, 0, 1);
  engUpdateWorld(1);
  engRenderWorld(1);
  frame();
  EXPECT_TRUE(canvas.px == plain) << "tween 1 draws exactly what a scene without steps draws";
  engRenderWorld(3);
  frame();
  EXPECT_TRUE(canvas.px == plain) << "and so does a tween above 1";

  engRenderWorld(0.5f);  // the cube at x 0: in front of the centre
  frame();
  EXPECT_GT(at(400, 300).r, 200);
  EXPECT_EQ(at(480, 300).r, 0);
  engRenderWorld(0);  // where the previous step left it, at x -2
  frame();
  EXPECT_GT(at(320, 300).r, 200);
  EXPECT_EQ(at(400, 300).r, 0);
}

TEST_F(gl_render_scene, DirectionalLightLightsTheFacingSideOnly) {
  camera();
  EngEntity cube = engCreateCube(0);
  engPositionEntity(cube, 0, 0, 5, 0);
  engRotateEntity(cube, 0, 45, 0, 0);  // one face to the left of the centre, one to the right
  EngEntity light = engCreateLight(1, 0);
  engRotateEntity(light, 0, -90, 0, 0);  // shining along +x: from the left
  engAmbientLight(30, 30, 30);
  render();
  const Px left = at(360, 300), right = at(440, 300);
  EXPECT_GT(left.r, 150) << "the side turned to the light";
  EXPECT_LT(right.r, 60) << "the side turned away, ambient only";
  EXPECT_GT(right.r, 10) << "ambient light still reaches it";
  EXPECT_EQ(at(10, 10).r, 0) << "background";
}

TEST_F(gl_render_scene, PointLightFadesOutAtItsRange) {
  struct Case {
    float range;
    bool lit;
  };
  for (Case c : {Case{100, true}, Case{3, false}}) {
    engClearWorld(1, 1, 1);
    camera();
    EngEntity cube = engCreateCube(0);
    engPositionEntity(cube, 0, 0, 6, 0);
    EngEntity light = engCreateLight(2, 0);
    engPositionEntity(light, 0, 0, 1, 0);  // 4 in front of the face
    engLightRange(light, c.range);
    engLightColor(light, 255, 255, 255);
    render();
    if (c.lit)
      EXPECT_GT(at(400, 300).r, 150) << "range " << c.range;
    else
      EXPECT_EQ(at(400, 300).r, 0) << "range " << c.range;
  }
}

TEST_F(gl_render_scene, FacesAreCulledFromInsideUnlessFlipped) {
  camera();
  EngEntity box = brightCube(0, 0, 0);
  engScaleEntity(box, 10, 10, 10, 0);
  render();
  EXPECT_EQ(at(400, 300).r, 0) << "a plain cube seen from inside shows nothing";
  engEntityFX(box, 1 | 16);
  render();
  EXPECT_GT(at(400, 300).r, 200) << "both faces drawn";
  engEntityFX(box, 1);
  engFlipMesh(box);
  render();
  EXPECT_GT(at(400, 300).r, 200) << "turned inside out it surrounds the camera";
  engFlipMesh(box);  // edits the entity's own copy in place: the GPU copy must follow
  render();
  EXPECT_EQ(at(400, 300).r, 0) << "flipped back";
  engFlipMesh(box);
  render();
  EXPECT_GT(at(400, 300).r, 200);
  // The flip is this entity's own: another cube still faces out.
  EngEntity other = brightCube(0, 0, 0);
  engScaleEntity(other, 5, 5, 5, 0);
  engHideEntity(box);
  render();
  EXPECT_EQ(at(400, 300).r, 0);
  (void)other;
}

TEST_F(gl_render_scene, LinearFogBlendsFarThingsToTheFogColour) {
  EngEntity cam = camera();
  engCameraFogMode(cam, 1);
  engCameraFogColor(cam, 0, 0, 255);
  engCameraFogRange(cam, 10, 50);
  struct Case {
    float z;
    int fx;
    int expectR, expectB;
  };
  const Case cases[] = {
      {5, 0, 255, 0},    // before the fog starts
      {100, 0, 0, 255},  // beyond its end: all fog
      {100, 8, 255, 0},  // no-fog flag
  };
  for (const Case& c : cases) {
    engClearWorld(1, 1, 1);
    cam = camera();
    engCameraFogMode(cam, 1);
    engCameraFogColor(cam, 0, 0, 255);
    engCameraFogRange(cam, 10, 50);
    EngEntity cube = engCreateCube(0);
    engPositionEntity(cube, 0, 0, c.z, 0);
    engScaleEntity(cube, c.z / 5, c.z / 5, 1, 0);
    engEntityFX(cube, c.fx);
    engAmbientLight(255, 0, 0);
    render();
    const Px p = at(400, 300);
    EXPECT_NEAR(p.r, c.expectR, 8) << "z " << c.z << " fx " << c.fx;
    EXPECT_NEAR(p.b, c.expectB, 8) << "z " << c.z << " fx " << c.fx;
  }
  // Half way through the range: half and half.
  engClearWorld(1, 1, 1);
  cam = camera();
  engCameraFogMode(cam, 1);
  engCameraFogColor(cam, 0, 0, 255);
  engCameraFogRange(cam, 10, 50);
  EngEntity mid = brightCube(0, 0, 31, 0);
  engScaleEntity(mid, 6, 6, 1, 0);
  engAmbientLight(255, 0, 0);
  render();
  EXPECT_NEAR(at(400, 300).b, 128, 20);
  EXPECT_NEAR(at(400, 300).r, 128, 20);
}

TEST_F(gl_render_scene, AdditiveSpriteGlowsAndLeavesNoBlackSquare) {
  camera();
  // A grey backdrop far behind.
  EngEntity back = brightCube(0, 0, 50);
  engScaleEntity(back, 60, 60, 1, 0);
  engAmbientLight(0, 0, 0);
  const std::string glow = writeBmp("glow.bmp", 64, 64, [](int x, int y) {
    const int dx = x - 32, dy = y - 32;
    const int v = dx * dx + dy * dy < 100 ? 255 : 0;  // a bright dot on black
    return Px{v, v, v};
  });
  EngEntity spr = engLoadSprite(glow.c_str(), 1, 0);  // no alpha flag: additive by default
  ASSERT_NE(spr, 0u);
  engPositionEntity(spr, 0, 0, 5, 0);
  engEntityFX(back, 1);
  // Make the backdrop mid-grey by blending it half with black.
  engEntityAlpha(back, 0.5f);
  render();
  const Px bg = at(20, 20), centre = at(400, 300), corner = at(400 + 70, 300 + 70);
  EXPECT_NEAR(bg.r, 128, 10);
  EXPECT_GT(centre.r, 240) << "the glow adds up";
  EXPECT_NEAR(corner.r, bg.r, 3) << "black parts of the sprite leave the backdrop as it is";
}

TEST_F(gl_render_scene, SpriteTurnsAnticlockwiseAndAlphaSpritesBlend) {
  camera();
  // Left half white, right half black.
  const std::string half = writeBmp("half.bmp", 64, 64, [](int x, int) {
    const int v = x < 32 ? 255 : 0;
    return Px{v, v, v};
  });
  EngEntity spr = engLoadSprite(half.c_str(), 1, 0);
  engPositionEntity(spr, 0, 0, 5, 0);
  render();
  EXPECT_GT(at(350, 300).r, 200);
  EXPECT_EQ(at(450, 300).r, 0);
  engRotateSprite(spr, 90);  // anticlockwise: the left half goes to the bottom
  render();
  EXPECT_GT(at(400, 350).r, 200);
  EXPECT_EQ(at(400, 250).r, 0);
  // With the alpha flag the sprite blends by its brightness: black is transparent, white opaque.
  EngEntity back = brightCube(0, 0, 50);
  engScaleEntity(back, 60, 60, 1, 0);
  engFreeEntity(spr);
  EngEntity a = engLoadSprite(half.c_str(), 2, 0);
  engPositionEntity(a, 0, 0, 5, 0);
  engEntityBlend(back, 1);
  render();
  EXPECT_GT(at(350, 300).r, 240);
  EXPECT_GT(at(450, 300).r, 240) << "the black half shows the white backdrop";
}

// A sprite is drawn only over the part of its quad where its texture shows; what it draws must be
// what the whole quad draws. The reference is the same texture on a cube's face of the sprite's
// size, facing the camera, which is drawn whole. The textures put what shows in the middle, at an
// edge (where a texture that repeats samples the far edge too) or in a corner.
TEST_F(gl_render_scene, SpriteDrawsItsWholeTextureWhereverItShows) {
  camera();
  struct Case {
    const char* name;
    int flags;           // 2: blends by brightness (alpha); else adds its light
    int x0, y0, x1, y1;  // the texels that show, of 16 x 16
  };
  const Case cases[] = {
      {"middle", 1, 6, 5, 9, 9},
      {"middle", 2, 6, 5, 9, 9},
      {"right edge", 1, 15, 0, 15, 15},
      {"right edge", 2, 15, 0, 15, 15},
      {"bottom edge", 1, 4, 15, 11, 15},
      {"top left", 3, 0, 0, 0, 0},
      {"right edge clamped", 1 | 16, 15, 3, 15, 12},
      {"bottom edge clamped", 2 | 32, 3, 15, 12, 15},
      {"corner clamped", 1 | 16 | 32, 15, 15, 15, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " flags " + std::to_string(c.flags));
    const std::string file = writeBmp("shows_" + std::to_string(&c - cases) + ".bmp", 16, 16, [&c](int x, int y) {
      const bool shows = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
      return shows ? Px{255, 200, 120} : Px{0, 0, 0};
    });
    // Both 2.5 units either side of the middle, 10 ahead: 100 pixels apart from the centre, the
    // same place in the pixel grid.
    EngEntity spr = engLoadSprite(file.c_str(), c.flags, 0);
    ASSERT_NE(spr, 0u);
    engPositionEntity(spr, -2.5f, 0, 10, 0);
    engScaleSprite(spr, 2, 2);
    EngEntity face = engCreateCube(0);
    engPositionEntity(face, 2.5f, 0, 10.001f, 0);
    engScaleEntity(face, 2, 2, 0.001f, 0);
    engEntityFX(face, 1);
    engEntityTexture(face, engLoadTexture(file.c_str(), c.flags), 0, 0);
    if (!(c.flags & 2)) engEntityBlend(face, 3);
    render();
    int lit = 0, worst = 0;
    for (int y = 300 - 90; y <= 300 + 90; ++y)
      for (int x = -90; x <= 90; ++x) {
        const Px s = at(300 + x, y), f = at(500 + x, y);
        lit += f.r > 0;
        worst = std::max({worst, std::abs(s.r - f.r), std::abs(s.g - f.g), std::abs(s.b - f.b)});
      }
    EXPECT_GT(lit, 0) << "the reference shows the texture";
    EXPECT_LE(worst, 4) << "the sprite differs from the whole quad's picture";
    engFreeEntity(spr);
    engFreeEntity(face);
  }
}

// A sky box looks the same from frame to frame while nothing it is drawn from changes, and the
// renderer starts such frames from what it kept of it: they must be the frames it would draw,
// the sky hiding what lies beyond it as its depth does, and each change to the sky, the camera,
// the light or the fog must show in the very next frame. Once in a window of the canvas's size
// (the canvas is the window's own buffer there) and once in a window of another (an offscreen
// canvas).
TEST_F(gl_render_scene, AKeptSkyBoxDrawsTheFramesTheSkyWouldAndEveryChangeAtOnce) {
  const std::string halves = writeBmp("sky_halves.bmp", 64, 64, [](int x, int) {
    return x < 32 ? Px{0, 0, 200} : Px{200, 200, 0};
  });
  const std::string quarters = writeBmp("sky_quarters.bmp", 64, 64, [](int x, int y) {
    return (x < 32) == (y < 32) ? Px{0, 150, 150} : Px{150, 0, 150};
  });
  const std::string white = writeBmp("sky_glow.bmp", 8, 8, [](int, int) { return Px{255, 255, 255}; });
  EngEntity cam = camera();
  engCameraFogMode(cam, 1);
  engCameraFogRange(cam, 20, 60);
  engCameraFogColor(cam, 0, 90, 0);
  EngEntity sky = brightCube(0, 0, 0, 1 | 8);
  engScaleEntity(sky, 50, 50, 50, 0);
  engFlipMesh(sky);
  engEntityTexture(sky, engLoadTexture(halves.c_str(), 1), 0, 0);
  engScaleEntity(brightCube(0, 0, 70, 1 | 8), 5, 5, 5, 0);  // beyond the sky's far face: hidden by it
  EngEntity front = brightCube(-3, 0, 10, 1 | 8);           // in front of it
  EngEntity glow = engLoadSprite(white.c_str(), 1, 0);      // an added glow beyond it: hidden too
  engPositionEntity(glow, 0, 10, 70, 0);
  engScaleSprite(glow, 5, 5);
  engEntityFX(glow, 8);
  EngEntity light = 0;

  struct Change {
    const char* what;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"the camera turns", [&] { engTurnEntity(cam, 0, 5, 0, 0); }},
      {"the sky turns", [&] { engTurnEntity(sky, 0, 0, 10, 0); }},
      {"the sky takes another texture", [&] { engEntityTexture(sky, engLoadTexture(quarters.c_str(), 1), 0, 0); }},
      {"the sky is lit (no ambient light)", [&] { engEntityFX(sky, 8); }},
      {"the ambient light rises", [&] { engAmbientLight(128, 128, 128); }},
      {"a light shines",
       [&] {
         light = engCreateLight(1, 0);
         engLightColor(light, 100, 50, 0);
       }},
      {"the light turns", [&] { engTurnEntity(light, 30, 0, 0, 0); }},
      {"the light's colour changes", [&] { engLightColor(light, 0, 60, 120); }},
      {"the sky takes the fog", [&] { engEntityFX(sky, 0); }},
      {"the fog's colour changes", [&] { engCameraFogColor(cam, 90, 0, 90); }},
      {"the fog's range changes", [&] { engCameraFogRange(cam, 30, 90); }},
      {"the sky is flipped to face out (unseen from within)", [&] { engFlipMesh(sky); }},
      {"the sky faces in again", [&] { engFlipMesh(sky); }},
      {"the sky is hidden", [&] { engHideEntity(sky); }},
      {"the sky shows again", [&] { engShowEntity(sky); }},
      {"the camera's range ends before the sky", [&] { engCameraRange(cam, 0.1f, 45); }},
  };
  auto differing = [](const GlCanvas& a, const GlCanvas& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.px.size() && i < b.px.size(); i += 4)
      n += a.px[i] != b.px[i] || a.px[i + 1] != b.px[i + 1] || a.px[i + 2] != b.px[i + 2];
    return n;
  };
  auto sequence = [&](const char* where) {
    SCOPED_TRACE(where);
    render();
    const GlCanvas first = canvas;
    int red = 0;  // the hidden cube is white: beyond the sky nothing shows
    for (int y = 272; y <= 328; ++y)
      for (int x = 372; x <= 428; ++x) red += at(x, y).r == 255 && at(x, y).g == 255;
    EXPECT_EQ(red, 0) << "the sky hides what lies beyond it";
    EXPECT_EQ(at(280, 300).g, 255) << "the cube in front of the sky shows";
    for (int i = 0; i < 4; ++i) {
      render();
      EXPECT_EQ(differing(canvas, first), 0) << "frame " << i + 2 << " of an unchanged scene";
    }
    // What stands before the sky moves back, the sky unchanged: it is drawn where it is now, not
    // hidden by where it was.
    engPositionEntity(front, -3, 0, 14, 0);
    for (int i = 0; i < 3; ++i) {
      render();
      EXPECT_EQ(at(314, 300).r + at(314, 300).g + at(314, 300).b, 3 * 255) << "frame " << i + 1 << " after the move";
    }
    engPositionEntity(front, -3, 0, 10, 0);
    render();
    for (const Change& c : changes) {
      SCOPED_TRACE(c.what);
      const GlCanvas before = canvas;
      c.make();
      render();
      const GlCanvas changed = canvas;
      EXPECT_GT(differing(changed, before), 0) << "the change shows in the next frame";
      for (int i = 0; i < 3; ++i) {
        render();
        EXPECT_EQ(differing(canvas, changed), 0) << "frame " << i + 2 << " after the change";
      }
    }
  };
  sequence("a window of the canvas's size");

  // The same again with the canvas offscreen: a window of another size.
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  ASSERT_NE(window, nullptr);
  SDL_SetWindowSize(window, 960, 300);
  int w = 0, h = 0;
  for (int i = 0; i < 50 && (w != 960 || h != 300); ++i) {  // as the X server takes it in
    engFlip(0);
    SDL_GL_GetDrawableSize(window, &w, &h);
  }
  if (w != 960 || h != 300) GTEST_SKIP() << "this display did not resize the window";
  engTurnEntity(cam, 0, -5, 0, 0);
  engTurnEntity(sky, 0, 0, -10, 0);
  engEntityTexture(sky, engLoadTexture(halves.c_str(), 1), 0, 0);
  engEntityFX(sky, 1 | 8);
  engAmbientLight(0, 0, 0);
  engFreeEntity(light);
  light = 0;
  engCameraFogColor(cam, 0, 90, 0);
  engCameraFogRange(cam, 20, 60);
  engCameraRange(cam, 0.1f, 1000);
  sequence("an offscreen canvas");
}

// Sprites are left out where the view cannot show them, and the fog where it changes nothing: a
// sprite whose centre is off the canvas still draws the part of its quad that reaches in (turned,
// its corner), and a batch reaching past the fog's start is fogged where it does.
TEST_F(gl_render_scene, SpritesDrawWhatReachesIntoTheViewAndFogWhereTheFogIs) {
  EngEntity cam = camera();
  const std::string white = writeBmp("edge_glow.bmp", 8, 8, [](int, int) { return Px{255, 255, 255}; });
  struct Case {
    const char* where;
    float x, y;  // centre, in pixels from the canvas's middle, at 10 ahead (40 pixels a unit)
    float turn;  // degrees
    int px, py;  // a pixel the quad covers
  };
  // Half a side is 40 pixels: 50 beyond an edge, only a corner turned by 45 degrees reaches in
  // (56.6 pixels).
  const Case cases[] = {
      {"left, square", -420, 0, 0, 10, 300}, {"right, square", 420, 0, 0, 789, 300},
      {"top, square", 0, -320, 0, 400, 10},  {"bottom, square", 0, 320, 0, 400, 589},
      {"left, turned", -450, 0, 45, 2, 300}, {"right, turned", 450, 0, 45, 797, 300},
      {"top, turned", 0, -350, 45, 400, 2},  {"bottom, turned", 0, 350, 45, 400, 597},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    EngEntity spr = engLoadSprite(white.c_str(), 1, 0);
    ASSERT_NE(spr, 0u);
    engPositionEntity(spr, c.x / 40, -c.y / 40, 10, 0);
    engRotateSprite(spr, c.turn);
    render();
    EXPECT_EQ(at(c.px, c.py).r, 255) << "the part of the quad inside the view";
    engFreeEntity(spr);
  }

  engCameraFogMode(cam, 1);
  engCameraFogColor(cam, 0, 0, 255);
  engCameraFogRange(cam, 10, 50);
  struct Fogged {
    const char* what;
    float nearZ, farZ;  // two sprites of one batch, 160 pixels left and right of the middle
    Px nearPx, farPx;
  };
  const Fogged batches[] = {
      {"both before the fog", 5, 8, {255, 255, 255}, {255, 255, 255}},
      {"one in the fog", 5, 100, {255, 255, 255}, {0, 0, 255}},
      {"one past its start", 5, 30, {255, 255, 255}, {112, 112, 255}},  // 32.3 away: 44 % its own
  };
  for (const Fogged& f : batches) {
    SCOPED_TRACE(f.what);
    EngEntity a = engLoadSprite(white.c_str(), 2, 0), b = engLoadSprite(white.c_str(), 2, 0);
    engPositionEntity(a, -f.nearZ * 0.4f, 0, f.nearZ, 0);
    engScaleSprite(a, f.nearZ / 10, f.nearZ / 10);
    engPositionEntity(b, f.farZ * 0.4f, 0, f.farZ, 0);
    engScaleSprite(b, f.farZ / 10, f.farZ / 10);
    render();
    for (auto [x, want] : {std::pair{240, f.nearPx}, std::pair{560, f.farPx}}) {
      const Px p = at(x, 300);
      EXPECT_NEAR(p.r, want.r, 6) << "x " << x;
      EXPECT_NEAR(p.b, want.b, 6) << "x " << x;
    }
    engFreeEntity(a);
    engFreeEntity(b);
  }
}

// The render scale draws the 3D scene at a fraction of the pixels and scales it up: its edges go
// soft, nothing moves, and what is drawn in 2D over it keeps the canvas's own pixels. Back at 1,
// the frame is the one drawn before.
TEST_F(gl_render_scene, ARenderScaleDrawsTheSceneCoarserAndTheCanvasAsSharpAsEver) {
  struct Reset {
    ~Reset() { engRenderScale(0); }
  } reset;
  camera();
  engScaleEntity(brightCube(0, 0, 10), 2, 2, 1, 0);  // 320 .. 480 across, 220 .. 380 down
  auto frame = [this] {
    engRenderWorld(0);
    engColor(255, 0, 0);
    engLine(0, 100, 799, 100);
    engLine(0, 250, 799, 250);
    readBack();
  };
  auto softEdge = [this] {
    int between = 0;
    for (int x = 310; x <= 330; ++x) between += at(x, 300).g > 0 && at(x, 300).g < 255;
    return between;
  };
  ASSERT_FLOAT_EQ(engRenderScale(1), 1);
  frame();
  const GlCanvas full = canvas;
  EXPECT_EQ(softEdge(), 0) << "at the full size the cube's edge is a hard one";
  for (float scale : {0.5f, 0.25f}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    EXPECT_FLOAT_EQ(engRenderScale(scale), scale);
    frame();
    EXPECT_GT(softEdge(), 0) << "the scene drawn coarser and scaled up";
    EXPECT_EQ(at(400, 300).g, 255) << "the cube where it was";
    EXPECT_EQ(at(300, 300).g, 0);
    EXPECT_EQ(at(500, 300).g, 0);
    for (int x : {50, 400, 750}) {  // the 2D lines, a pixel wide as ever, over the scene and beside it
      EXPECT_EQ(at(x, 100).r, 255);
      EXPECT_EQ(at(x, 100).g, 0);
      EXPECT_EQ(at(x, 99).r, 0);
      EXPECT_EQ(at(x, 101).r, 0);
      EXPECT_EQ(at(x, 250).r, 255);
      EXPECT_EQ(at(x, 250).g, 0);
    }
    EXPECT_EQ(at(400, 249).b, 255) << "the cube beside the line";
    EXPECT_EQ(at(400, 251).b, 255);
  }
  EXPECT_FLOAT_EQ(engRenderScale(1), 1);
  frame();
  EXPECT_EQ(canvas.px, full.px) << "back at the full size, the frame drawn before";
}

// A sphere small on the canvas is drawn with fewer segments; its outline stays the circle's.
TEST_F(gl_render_scene, SmallSphereKeepsItsRoundOutline) {
  camera();
  for (float z : {20.f, 60.f, 200.f}) {
    SCOPED_TRACE("at " + std::to_string(z));
    EngEntity ball = engCreateSphere(32, 0);
    engPositionEntity(ball, 0, 0, z, 0);
    engScaleEntity(ball, 1.5f, 1.5f, 1.5f, 0);
    engEntityFX(ball, 1);
    render();
    // 90 degrees across the 800 pixels: the outline's radius on the canvas.
    const double radius = 400 * 1.5 / std::sqrt(z * z - 1.5 * 1.5);
    int wrong = 0;
    for (int y = 200; y < 400; ++y)
      for (int x = 300; x < 500; ++x) {
        const double d = std::hypot(x + 0.5 - 400, y + 0.5 - 300);
        if (d < radius - 0.75 && at(x, y).r < 250) ++wrong;  // inside, clear of the edge's pixels
        if (d > radius + 0.75 && at(x, y).r > 5) ++wrong;    // outside
      }
    EXPECT_EQ(wrong, 0) << "pixels off the circle of radius " << radius;
    engFreeEntity(ball);
  }
}

// Draw calls are counted by wrapping the GL entry points the renderer goes through.
int g_draws = 0;
PFNGLDRAWELEMENTSPROC g_realElements = nullptr;
PFNGLDRAWELEMENTSBASEVERTEXPROC g_realBaseVertex = nullptr;
PFNGLDRAWARRAYSPROC g_realArrays = nullptr;
void APIENTRY countElements(GLenum m, GLsizei n, GLenum t, const void* i) {
  ++g_draws;
  g_realElements(m, n, t, i);
}
void APIENTRY countBaseVertex(GLenum m, GLsizei n, GLenum t, const void* i, GLint b) {
  ++g_draws;
  g_realBaseVertex(m, n, t, i, b);
}
void APIENTRY countArrays(GLenum m, GLint f, GLsizei n) {
  ++g_draws;
  g_realArrays(m, f, n);
}

TEST_F(gl_render_scene, SpritesSharingTextureAndBlendAreOneDrawCall) {
  camera();
  const std::string a = writeBmp("batch_a.bmp", 8, 8, [](int, int) { return Px{40, 40, 40}; });
  const std::string b = writeBmp("batch_b.bmp", 8, 8, [](int, int) { return Px{40, 0, 0}; });
  std::vector<EngEntity> sprites;
  for (int i = 0; i < 3000; ++i) {
    // three groups: a added, b alpha-blended, and a again but told to alpha-blend
    EngEntity s = engLoadSprite((i % 3 == 1 ? b : a).c_str(), i % 3 == 1 ? 2 : 1, 0);
    if (i % 3 == 2) engEntityBlend(s, 1);
    engPositionEntity(s, (i % 60) - 30.f, (i / 60) - 25.f, 40.f + (i % 7), 0);
    engRotateSprite(s, i * 7.f);
    engEntityAlpha(s, 0.3f + (i % 5) * 0.1f);
    sprites.push_back(s);
  }
  render();  // uploads, and resolves the GL entry points
  g_realElements = epoxy_glDrawElements;
  g_realBaseVertex = epoxy_glDrawElementsBaseVertex;
  g_realArrays = epoxy_glDrawArrays;
  epoxy_glDrawElements = countElements;
  epoxy_glDrawElementsBaseVertex = countBaseVertex;
  epoxy_glDrawArrays = countArrays;
  g_draws = 0;
  engRenderWorld(0);
  const int draws = g_draws;
  epoxy_glDrawElements = g_realElements;
  epoxy_glDrawElementsBaseVertex = g_realBaseVertex;
  epoxy_glDrawArrays = g_realArrays;
  EXPECT_EQ(draws, 3) << "one call per texture and blend mode, not one per sprite";
  frame();
  EXPECT_GT(at(400, 300).r, 0) << "and they were drawn";
}

TEST_F(gl_render_scene, MaskedTextureCutsOutPureBlackOnly) {
  EngEntity cam = camera();
  engCameraClsColor(cam, 0, 0, 255);
  // Left half pure black, right half a very dark grey that must stay.
  const std::string file = writeBmp("masktex.bmp", 16, 16, [](int x, int) { return x < 8 ? Px{0, 0, 0} : Px{8, 8, 8}; });
  struct Case {
    int flags;
    bool cut;
  };
  for (Case c : {Case{1, false}, Case{1 | 4, true}}) {
    EngEntity cube = brightCube(0, 0, 5);
    engEntityTexture(cube, engLoadTexture(file.c_str(), c.flags | 16 | 32), 0, 0);
    render();
    const Px left = at(360, 300), right = at(440, 300);
    if (c.cut)
      EXPECT_EQ(left.b, 255) << "black is cut out: the clear colour shows";
    else
      EXPECT_EQ(left.b, 0) << "unmasked black is drawn";
    EXPECT_LT(right.b, 30) << "flags " << c.flags << ": near-black is not the mask";
    engFreeEntity(cube);
  }
}

TEST_F(gl_render_scene, InvisibleThingsDrawNothing) {
  struct Case {
    const char* what;
    std::function<void(EngEntity cube, EngEntity parent)> apply;
  };
  const Case cases[] = {
      {"alpha 0", [](EngEntity c, EngEntity) { engEntityAlpha(c, 0); }},
      {"alpha below 0", [](EngEntity c, EngEntity) { engEntityAlpha(c, -1); }},
      {"hidden", [](EngEntity c, EngEntity) { engHideEntity(c); }},
      {"hidden parent", [](EngEntity, EngEntity p) { engHideEntity(p); }},
  };
  for (const Case& c : cases) {
    engClearWorld(1, 1, 1);
    camera();
    EngEntity parent = engCreatePivot(0);
    EngEntity cube = engCreateCube(parent);
    engPositionEntity(cube, 0, 0, 5, 0);
    engEntityFX(cube, 1);
    render();
    ASSERT_GT(at(400, 300).r, 200) << c.what << ": visible before";
    c.apply(cube, parent);
    render();
    EXPECT_EQ(at(400, 300).r, 0) << c.what;
  }
  // Alpha above 1 draws as 1 (opaque).
  engClearWorld(1, 1, 1);
  camera();
  EngEntity cube = brightCube(0, 0, 5);
  engEntityAlpha(cube, 3);
  render();
  EXPECT_EQ(at(400, 300).r, 255);
}

TEST_F(gl_render_scene, ChildFollowsItsParent) {
  camera();
  EngEntity parent = engCreatePivot(0);
  EngEntity child = engCreateCube(parent);
  engEntityFX(child, 1);
  engPositionEntity(child, 0, 0, 10, 0);
  render();
  EXPECT_GT(at(400, 300).r, 200);
  engPositionEntity(parent, 4, 0, 0, 0);  // 0.4 of the half width at distance 10
  render();
  EXPECT_EQ(at(400, 300).r, 0);
  EXPECT_GT(at(560, 300).r, 200);
  engRotateEntity(parent, 0, 90, 0, 0);  // yaw left: the child swings to -x from the pivot
  engPositionEntity(parent, 10, 0, 10, 0);
  render();
  EXPECT_GT(at(400, 300).r, 200);
}

TEST_F(gl_render_scene, NewestCameraWinsAndClearsWithItsColour) {
  EngEntity a = camera();
  engCameraClsColor(a, 0, 255, 0);
  EngEntity b = camera();
  engCameraClsColor(b, 0, 0, 255);
  render();
  EXPECT_EQ(at(5, 5).b, 255);
  EXPECT_EQ(at(5, 5).g, 0);
  engHideEntity(b);
  render();
  EXPECT_EQ(at(5, 5).g, 255);
}

// ---- models ------------------------------------------------------------------------------------

TEST_F(gl_render_models, XModelsDrawUnmirroredWithTheirMaterialColours) {
  struct Case {
    const char* name;
    std::string content;
  };
  const Case cases[] = {{"text.x", textX()},
                        {"binary.x", binaryX()},
                        {"text_compressed.x", compressedX(textX())},
                        {"binary_compressed.x", compressedX(binaryX())}};
  for (const Case& c : cases) {
    if (c.content.empty()) {
      ADD_FAILURE() << c.name << ": zlib is not available to write the compressed fixture";
      continue;
    }
    engClearWorld(1, 1, 1);
    camera();
    const std::string file = writeFile(c.name, c.content);
    EngEntity m = engLoadMesh(file.c_str(), 0);
    ASSERT_NE(m, 0u) << c.name;
    engPositionEntity(m, 0, 0, 5, 0);
    EngEntity light = engCreateLight(1, 0);  // shining along +z, onto the faces
    (void)light;
    render();
    // +x of the model is on the right of the screen: red there, green on the left.
    const Px right = at(400 + 120, 300), left = at(400 - 120, 300);
    EXPECT_GT(right.r, 200) << c.name;
    EXPECT_LT(right.g, 30) << c.name;
    EXPECT_GT(left.g, 200) << c.name;
    EXPECT_LT(left.r, 30) << c.name;
    EXPECT_EQ(at(400, 300).r, 0) << c.name << ": nothing between the quads";
  }
}

TEST_F(gl_render_models, BlendModesCombineWithWhatIsBehind) {
  const std::string file = writeFile("blend.x", textX());
  struct Case {
    int blend;
    Px expect;  // over a mid-grey backdrop, the red quad full-bright
  };
  const Case cases[] = {{1, {255, 0, 0}}, {2, {128, 0, 0}}, {3, {255, 128, 128}}};
  for (const Case& c : cases) {
    engClearWorld(1, 1, 1);
    camera();
    EngEntity back = brightCube(0, 0, 50);
    engScaleEntity(back, 60, 60, 1, 0);
    engEntityAlpha(back, 0.5f);  // half white over black
    EngEntity m = engLoadMesh(file.c_str(), 0);
    ASSERT_NE(m, 0u);
    engPositionEntity(m, 0, 0, 5, 0);
    engEntityFX(m, 1);
    engEntityBlend(m, c.blend);
    render();
    const Px p = at(400 + 120, 300);
    EXPECT_NEAR(p.r, c.expect.r, 6) << "blend " << c.blend;
    EXPECT_NEAR(p.g, c.expect.g, 6) << "blend " << c.blend;
    EXPECT_NEAR(p.b, c.expect.b, 6) << "blend " << c.blend;
    EXPECT_NEAR(at(400, 300).r, 128, 6) << "the backdrop between the quads";
  }
}

TEST_F(gl_render_models, VertexColoursAndFlatShadingFollowTheirFlags) {
  // One quad, white material, its left corners red and its right corners blue.
  const std::string file = writeFile("vcol.x", R"(xof 0303txt 0032
Mesh quad {
 4;
 -1.0;-1.0;0.0;,
 -1.0;1.0;0.0;,
 1.0;1.0;0.0;,
 1.0;-1.0;0.0;;
 2;
 3;0,1,2;,
 3;0,2,3;;
 MeshVertexColors {
  4;
  0;1.0;0.0;0.0;1.0;;,
  1;1.0;0.0;0.0;1.0;;,
  2;0.0;0.0;1.0;1.0;;,
  3;0.0;0.0;1.0;1.0;;;
 }
}
)");
  camera();
  EngEntity m = engLoadMesh(file.c_str(), 0);
  ASSERT_NE(m, 0u);
  engPositionEntity(m, 0, 0, 2, 0);
  engEntityFX(m, 1);
  render();
  EXPECT_GT(at(250, 300).g, 200) << "without the flag the material's white";
  engEntityFX(m, 1 | 2);
  render();
  const Px left = at(250, 300), right = at(550, 300);
  EXPECT_GT(left.r, 180);
  EXPECT_LT(left.b, 80);
  EXPECT_GT(right.b, 180);
  EXPECT_LT(right.r, 80);

  // A coarse sphere lit from the side: smooth shading changes across a facet, flat does not.
  engFreeEntity(m);
  EngEntity ball = engCreateSphere(3, 0);
  engPositionEntity(ball, 0, 0, 3, 0);
  EngEntity light = engCreateLight(1, 0);
  engRotateEntity(light, 0, -60, 0, 0);
  render();
  // (330..370, 300) lies inside the facet left of the front, turned towards the light.
  const int smoothA = at(330, 300).r, smoothB = at(370, 300).r;
  EXPECT_NE(smoothA, smoothB) << "smooth shading varies";
  engEntityFX(ball, 4);
  render();
  EXPECT_EQ(at(330, 300).r, at(370, 300).r) << "one colour per facet";
  EXPECT_GT(at(330, 300).r, 100);
  (void)light;
}

// ---- 2D ----------------------------------------------------------------------------------------

TEST_F(gl_render_canvas, MaskedImageLeavesMaskColourPixelsUntouched) {
  const std::string file = writeBmp("masked.bmp", 20, 20, [](int x, int y) {
    const bool inner = x >= 5 && x < 15 && y >= 5 && y < 15;
    return inner ? Px{255, 255, 255} : Px{255, 0, 255};
  });
  EngImage img = engLoadImage(file.c_str());
  ASSERT_NE(img, 0u);
  engMaskImage(img, 255, 0, 255);
  engCls();
  engColor(0, 128, 0);
  engRect(0, 0, 800, 600, 1);
  engDrawImage(img, 100, 100, 0);
  frame();
  EXPECT_EQ(at(101, 101).r, 0) << "magenta is cut out";
  EXPECT_EQ(at(101, 101).g, 128);
  EXPECT_EQ(at(110, 110).r, 255) << "the rest is drawn";
  EXPECT_EQ(at(110, 110).b, 255);
  // Unmasked, the same picture covers its whole rectangle.
  EngImage plain = engLoadImage(file.c_str());
  engDrawImage(plain, 300, 100, 0);
  frame();
  if (plain != img) {
    EXPECT_EQ(at(301, 101).b, 255);
  }
}

TEST_F(gl_render_canvas, ShapesLandOnTheirPixels) {
  engCls();
  engColor(255, 0, 0);
  engRect(10, 20, 30, 40, 1);
  engColor(0, 255, 0);
  engRect(100, 100, 50, 50, 0);
  engColor(0, 0, 255);
  engLine(200, 300, 260, 300);
  engPlot(500, 500);
  frame();
  EXPECT_EQ(at(10, 20).r, 255);
  EXPECT_EQ(at(39, 59).r, 255);
  EXPECT_EQ(at(40, 59).r, 0);
  EXPECT_EQ(at(39, 60).r, 0);
  EXPECT_EQ(at(100, 100).g, 255);
  EXPECT_EQ(at(149, 149).g, 255);
  EXPECT_EQ(at(125, 125).g, 0) << "an outline is hollow";
  EXPECT_EQ(at(200, 300).b, 255);
  EXPECT_EQ(at(260, 300).b, 255);
  EXPECT_EQ(at(230, 301).b, 0);
  EXPECT_EQ(at(500, 500).b, 255);
  EXPECT_EQ(at(501, 500).b, 0);
}

TEST_F(gl_render_canvas, TextGoesWhereItWasDrawnAndCentresWhenAsked) {
  EngFont font = engLoadFont("Arial", 24, 0, 0, 0);
  ASSERT_NE(font, 0u);
  engSetFont(font);
  auto bounds = [this](int& x0, int& y0, int& x1, int& y1) {
    x0 = y0 = 1 << 30;
    x1 = y1 = -1;
    for (int y = 0; y < canvas.h; ++y)
      for (int x = 0; x < canvas.w; ++x)
        if (at(x, y).r > 100) {
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
  };
  engCls();
  engColor(255, 255, 0);
  engText(100, 100, "HELLO", 0, 0);
  frame();
  int x0, y0, x1, y1;
  bounds(x0, y0, x1, y1);
  ASSERT_GE(x1, 0) << "no text pixels at all";
  EXPECT_GE(x0, 100);
  EXPECT_LT(x0, 110);
  EXPECT_GE(y0, 100);
  EXPECT_LE(x1, 100 + engStringWidth("HELLO"));
  EXPECT_LE(y1, 100 + engFontHeight());
  EXPECT_GT(at(x0, y0 + (y1 - y0) / 2).g, 0) << "drawn in the current colour";
  EXPECT_EQ(at((x0 + x1) / 2, (y0 + y1) / 2).b, 0);

  engCls();
  engText(400, 300, "HELLO", 1, 1);
  frame();
  bounds(x0, y0, x1, y1);
  ASSERT_GE(x1, 0);
  EXPECT_NEAR((x0 + x1) / 2.0, 400, 4);
  EXPECT_NEAR((y0 + y1) / 2.0, 300, 6);
}

TEST_F(gl_render_canvas, CanvasKeepsItsContentAcrossFlipsUntilCleared) {
  engColor(255, 255, 255);
  engRect(0, 0, 10, 10, 1);
  engFlip(0);
  engFlip(0);
  frame();
  EXPECT_EQ(at(5, 5).r, 255);
  engCls();
  frame();
  EXPECT_EQ(at(5, 5).r, 0);
}

}  // namespace
