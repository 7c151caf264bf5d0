// SPDX-License-Identifier: Zlib
// The generated assets: every file the game names exists and loads through the engine's own
// loaders, models have the sizes and engine positions the game relies on, pictures have the sizes
// their screen layout needs, and the generator writes the same bytes every time.
#include "assets/assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <unistd.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using engine3d::loadImageFile;
using engine3d::loadMeshFile;
using engine3d::loadTextureFile;
using engine3d::MeshData;

namespace {

const std::string kRun = SC_RUN_DIR;

std::string runPath(const std::string& rel) { return kRun + "/" + rel; }

// ---- the files the game loads -------------------------------------------------------------------
const std::vector<std::string> kModels = {
    "ships/shippl.x",  "ships/enemy1.x",  "ships/enemy2.x",  "ships/enemy3.x",  "ships/enemy4.x",
    "ships/enemy5.x",  "ships/enemy6.x",  "ships/enemy7.x",  "ships/enemy8.x",  "ships/enemy9.x",
    "ships/enemy10.x", "ships/enemy11.x", "ships/enemy12.x", "ships/enemy13.x", "ships/enemy14.x",
    "ships/enemy15.x", "ships/boss.x",    "ships/bcannon.x", "ships/asteroid.x", "ships/asteroidsm.x"};

// Particle images: drawn additively, so they must be glows on black.
std::vector<std::string> glowImages() {
  std::vector<std::string> v = {"images/emissile.bmp", "images/missileexp.bmp", "images/hitexp1.bmp",
                                "images/hitexp2.bmp"};
  for (int i = 1; i <= 3; ++i) {
    v.push_back("images/flare" + std::to_string(i) + ".bmp");
    v.push_back("images/missile" + std::to_string(i) + ".bmp");
    v.push_back("images/bmissile" + std::to_string(i) + ".bmp");
  }
  for (int i = 1; i <= 6; ++i) v.push_back("images/bflare" + std::to_string(i) + ".bmp");
  for (int i = 1; i <= 4; ++i) v.push_back("images/exp" + std::to_string(i) + ".bmp");
  for (int i = 1; i <= 7; ++i) v.push_back("images/bonusglitter" + std::to_string(i) + ".bmp");
  return v;
}

const std::vector<std::string> kBonusTextures = {
    "textures/bonus500.bmp",  "textures/bonus1000.bmp",       "textures/bonusslow.bmp",
    "textures/bonusfast.bmp", "textures/bonusrapidfire.bmp", "textures/bonusshield.bmp",
    "textures/bonushull.bmp", "textures/bonusreset.bmp",     "textures/bonusgun.bmp"};

std::vector<std::string> dustTextures() {
  std::vector<std::string> v;
  for (int i = 1; i <= 10; ++i) v.push_back("textures/spacedust" + std::to_string(i) + ".bmp");
  return v;
}

// Screens: file, required width and height (0 = any, checked separately).
struct Screen {
  std::string file;
  int w, h;
};
const std::vector<Screen> kScreens = {
    {"images/playc.bmp", 150, 150},   {"images/playc_on.bmp", 150, 150},   // Play: radius 75
    {"images/quitc.bmp", 100, 100},   {"images/quitc_on.bmp", 100, 100},   // the others: radius 50
    {"images/highscc.bmp", 100, 100}, {"images/highscc_on.bmp", 100, 100},
    {"images/instc.bmp", 100, 100},   {"images/instc_on.bmp", 100, 100},
    {"images/optionsc.bmp", 80, 80},  {"images/optionsc_on.bmp", 80, 80},  // Options: radius 40
    {"images/quit.bmp", 100, 50},     {"images/quit_on.bmp", 100, 50},     // the hot rectangles
    {"images/back.bmp", 100, 50},     {"images/back_on.bmp", 100, 50},
    {"images/instructions.bmp", 800, 600},
    {"images/scorepanel.bmp", 560, 314}};  // the score table's rows, drawn at (96, 44)

// The sky of the screens around the menus and the name entry's pictures, which the game's white
// texts are drawn over.
const std::vector<Screen> kSkies = {
    {"images/backdrop.bmp", 800, 600}, {"images/entrybar.bmp", 800, 64}, {"images/newhighscore.bmp", 640, 160}};

std::vector<std::string> allFiles() {
  std::vector<std::string> v = kModels;
  for (auto& f : glowImages()) v.push_back(f);
  for (auto& f : kBonusTextures) v.push_back(f);
  for (auto& f : dustTextures()) v.push_back(f);
  for (auto& s : kScreens) v.push_back(s.file);
  for (auto& s : kSkies) v.push_back(s.file);
  for (const char* f : {"images/title.bmp", "images/pause.bmp", "images/aim.bmp", "textures/starbg.bmp",
                        "textures/shield.bmp"})
    v.push_back(f);
  return v;
}

// ---- helpers ------------------------------------------------------------------------------------
struct Px {
  int r, g, b, a;
};
Px pixel(const std::vector<std::uint8_t>& rgba, int w, int x, int y) {
  const std::uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}
bool magenta(Px p) { return p.r == 255 && p.g == 0 && p.b == 255; }

struct V {
  float x, y, z;
};
// Every vertex position of a mesh, with the emissive flag of its part.
struct Vert {
  V p;
  bool glowing;
};
std::vector<Vert> vertices(const MeshData& m) {
  std::vector<Vert> out;
  for (auto& part : m.parts) {
    bool glow = part.material.er + part.material.eg + part.material.eb > 0.3f;
    for (size_t i = 0; i + 2 < part.positions.size(); i += 3)
      out.push_back({{part.positions[i], part.positions[i + 1], part.positions[i + 2]}, glow});
  }
  return out;
}
size_t triangles(const MeshData& m) {
  size_t n = 0;
  for (auto& part : m.parts) n += part.indices.size() / 3;
  return n;
}
float dist(V a, V b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)); }
// The nearest glowing (engine exhaust) vertex to a point.
float nearestGlow(const MeshData& m, V at) {
  float best = 1e9f;
  for (auto& v : vertices(m))
    if (v.glowing) best = std::min(best, dist(v.p, at));
  return best;
}

std::shared_ptr<MeshData> mesh(const std::string& rel) {
  auto m = loadMeshFile(runPath(rel));
  if (m && m->parts.empty()) return nullptr;  // a loader that reads nothing is no better than none
  return m;
}

std::vector<char> bytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// ---- every file ---------------------------------------------------------------------------------
TEST(AssetFiles, EveryNamedFileExistsAndTheSetIsSmall) {
  std::uintmax_t total = 0;
  auto files = allFiles();
  EXPECT_EQ(std::set<std::string>(files.begin(), files.end()).size(), 93u);
  for (auto& rel : files) {
    std::error_code ec;
    auto n = fs::file_size(runPath(rel), ec);
    EXPECT_FALSE(ec) << rel << " is missing";
    EXPECT_GT(n, 0u) << rel;
    if (!ec) total += n;
  }
  EXPECT_LT(total, 10u * 1024 * 1024) << "all assets together must stay under 10 MB";
}

TEST(AssetFiles, ModelsAreDirectXTextFiles) {
  for (auto& rel : kModels) {
    std::ifstream f(runPath(rel));
    std::string head;
    std::getline(f, head);
    EXPECT_EQ(head.rfind("xof 0303txt 0032", 0), 0u) << rel;
  }
}

// ---- models -------------------------------------------------------------------------------------
TEST(Models, LoadWithinTheTriangleBudgetAndWindConsistently) {
  for (auto& rel : kModels) {
    auto m = mesh(rel);
    ASSERT_TRUE(m) << rel << " does not load";
    size_t tris = triangles(*m);
    EXPECT_GT(tris, 12u) << rel;
    EXPECT_LE(tris, 1000u) << rel;
    // Each face's winding and its normal must agree in the same way throughout a model, or some
    // faces vanish under back-face culling.
    int agree = 0, disagree = 0;
    for (auto& part : m->parts) {
      for (size_t t = 0; t + 2 < part.indices.size(); t += 3) {
        auto P = [&](int k) {
          std::uint32_t i = part.indices[t + k];
          return V{part.positions[3 * i], part.positions[3 * i + 1], part.positions[3 * i + 2]};
        };
        std::uint32_t i0 = part.indices[t];
        V a = P(0), b = P(1), c = P(2);
        V u{b.x - a.x, b.y - a.y, b.z - a.z}, w{c.x - a.x, c.y - a.y, c.z - a.z};
        V n{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
        float d = n.x * part.normals[3 * i0] + n.y * part.normals[3 * i0 + 1] + n.z * part.normals[3 * i0 + 2];
        if (d > 0) ++agree;
        if (d < 0) ++disagree;
      }
    }
    EXPECT_TRUE(agree == 0 || disagree == 0) << rel << ": " << agree << " faces one way, " << disagree << " the other";
    // Hull and rock surfaces name a texture beside the model; it must be found there. Glowing
    // parts (canopies, exhausts) are plain colour.
    for (auto& part : m->parts) {
      bool glowing = part.material.er + part.material.eg + part.material.eb > 0.3f;
      if (!glowing) {
        EXPECT_TRUE(part.material.texture) << rel << ": a hull part lost its texture";
        EXPECT_FALSE(part.uvs.empty()) << rel << ": a textured part has no coordinates";
      }
    }
  }
}

struct EnemyKind {
  int kind;
  std::string file;
  float radius;
  bool gun;
  V muzzle, flare;
};
// The kind table of the game: model, collision radius, muzzle offset and flare position.
const std::vector<EnemyKind> kKinds = {
    {0, "ships/enemy1.x", 1.0f, false, {}, {0, 0.75f, 1.625f}},
    {1, "ships/enemy14.x", 1.0f, false, {}, {0, 0, 2}},
    {2, "ships/enemy4.x", 1.1f, false, {}, {0, -0.375f, 1.625f}},
    {3, "ships/enemy13.x", 1.1f, false, {}, {0, 0, 2}},
    {4, "ships/enemy2.x", 2.0f, false, {}, {0, 0.75f, 1.5f}},
    {5, "ships/enemy5.x", 1.8f, false, {}, {0, 0, 3}},
    {6, "ships/enemy3.x", 1.4f, false, {}, {0, 0.25f, 1.125f}},
    {7, "ships/enemy11.x", 1.8f, true, {0, 0, 1}, {0, 1, 2}},
    {8, "ships/enemy15.x", 1.0f, true, {0, 0.0625f, -2.5f}, {0, 0, 2}},
    {9, "ships/enemy9.x", 1.5f, true, {0, 0.5f, -2}, {0, 0.5f, 2.125f}},
    {10, "ships/enemy8.x", 1.25f, true, {0, -0.5f, -2.8f}, {0, -0.5f, 0.75f}},
    {11, "ships/enemy6.x", 1.38f, true, {0, 0.125f, -2}, {0, 0, 2}},
    {12, "ships/enemy12.x", 4.0f, true, {0, -1, 0}, {0, -2, 1.5f}},
    {13, "ships/enemy10.x", 2.05f, true, {0, -2, -2}, {0, -2, 2}},
    {14, "ships/enemy7.x", 2.0f, true, {0, 0, -0.75f}, {0, 0, 2}},
};

TEST(Models, EnemiesMatchTheirRadiusFaceMinusZAndGlowAtTheirFlare) {
  std::map<int, float> span;
  for (auto& k : kKinds) {
    SCOPED_TRACE("kind " + std::to_string(k.kind) + " " + k.file);
    auto m = mesh(k.file);
    ASSERT_TRUE(m);
    const auto &lo = m->boundsMin, &hi = m->boundsMax;
    float halfX = std::max(-lo.x, hi.x);
    // Sized to the collision radius: not a speck inside it, not a wall far beyond it.
    EXPECT_GT(halfX, 0.6f * k.radius);
    EXPECT_LT(halfX, 2.0f * k.radius);
    EXPECT_LT(std::max(-lo.y, hi.y), 2.0f * k.radius + 0.8f);
    // The engines are where the flare leaves: at the rear (+z), with a glowing nozzle there.
    EXPECT_GE(k.flare.z, hi.z - 0.35f) << "flare is not at the tail";
    EXPECT_LT(nearestGlow(*m, k.flare), 0.35f + 0.1f * k.radius) << "no engine glow at the flare";
    // The ship points at -z: the nose reaches further forward than the flare lies behind.
    EXPECT_LT(lo.z, -0.7f * k.radius);
    // A gun that fires forward ends near its muzzle.
    if (k.gun && k.muzzle.z < -1) {
      EXPECT_LT(lo.z, k.muzzle.z + 0.5f) << "the barrel stops short of the muzzle";
    }
    span[k.kind] = (hi.x - lo.x) * (hi.z - lo.z);
  }
  // The big 1250-point ship looks it: larger than every other kind.
  for (auto& [kind, s] : span)
    if (kind != 12) {
      EXPECT_GT(span[12], 2 * s) << "kind 12 against kind " << kind;
    }
}

// The player tells the kinds apart by colour as well as shape: the colour that covers most of
// each kind's hull differs clearly from every other kind's.
TEST(Models, EnemyKindsHaveColoursOfTheirOwn) {
  std::vector<std::array<float, 3>> colours;
  for (auto& k : kKinds) {
    auto m = mesh(k.file);
    ASSERT_TRUE(m) << k.file;
    std::map<std::array<float, 3>, double> area;  // by diffuse colour
    for (auto& part : m->parts)
      for (size_t t = 0; t + 2 < part.indices.size(); t += 3) {
        auto P = [&](int j) {
          std::uint32_t i = part.indices[t + j];
          return V{part.positions[3 * i], part.positions[3 * i + 1], part.positions[3 * i + 2]};
        };
        V a = P(0), b = P(1), c = P(2);
        V u{b.x - a.x, b.y - a.y, b.z - a.z}, w{c.x - a.x, c.y - a.y, c.z - a.z};
        area[{part.material.r, part.material.g, part.material.b}] +=
            std::sqrt(std::pow(u.y * w.z - u.z * w.y, 2) + std::pow(u.z * w.x - u.x * w.z, 2) +
                      std::pow(u.x * w.y - u.y * w.x, 2));
      }
    ASSERT_FALSE(area.empty()) << k.file;
    auto main = std::max_element(area.begin(), area.end(), [](auto& x, auto& y) { return x.second < y.second; });
    colours.push_back(main->first);
  }
  for (size_t i = 0; i < colours.size(); ++i)
    for (size_t j = i + 1; j < colours.size(); ++j) {
      float d = std::sqrt(std::pow(colours[i][0] - colours[j][0], 2) + std::pow(colours[i][1] - colours[j][1], 2) +
                          std::pow(colours[i][2] - colours[j][2], 2));
      EXPECT_GT(d, 0.15f) << "kinds " << i << " and " << j << " look alike";
    }
}

TEST(Models, PlayerShipFacesPlusZWithItsEngineAtTheTail) {
  auto m = mesh("ships/shippl.x");
  ASSERT_TRUE(m);
  EXPECT_NEAR(m->boundsMin.z, -2.0f, 0.3f) << "tail near z -2";
  EXPECT_GT(m->boundsMax.z, 1.5f) << "nose forward along +z";
  float halfX = std::max(-m->boundsMin.x, m->boundsMax.x);
  EXPECT_GT(halfX, 1.0f);
  EXPECT_LT(halfX, 2.2f);  // collision radius 1.5
  EXPECT_LT(nearestGlow(*m, {0, 0.25f, -2}), 0.4f) << "engine glow at the flare position";
}

TEST(Models, BossSurroundsItsAxisAndCarriesItsFlareAndCannon) {
  auto boss = mesh("ships/boss.x");
  ASSERT_TRUE(boss);
  // Missiles strike it within 3 units of its axis: its body should fill about that much.
  float nearAxis = 0;
  for (auto& v : vertices(*boss)) {
    float r = std::hypot(v.p.x, v.p.y);
    if (r < 3.6f) nearAxis = std::max(nearAxis, r);
  }
  EXPECT_GT(nearAxis, 2.5f);
  EXPECT_GT(boss->boundsMax.x - boss->boundsMin.x, 10.0f) << "wings spread well beyond the core";
  EXPECT_LT(nearestGlow(*boss, {0, -4, 8}), 1.0f) << "the boss's engine glows at its flare";
  EXPECT_LE(triangles(*boss), 1000u);

  auto cannon = mesh("ships/bcannon.x");
  ASSERT_TRUE(cannon);
  // The barrel points along -z in the file (the game turns the mesh half a circle), and the
  // turret sits on the boss's centre, where the game places it.
  EXPECT_LT(cannon->boundsMin.z, -3.0f);
  EXPECT_LT(cannon->boundsMax.z, 2.0f);
  EXPECT_LT(std::fabs(cannon->boundsMin.x + cannon->boundsMax.x), 0.2f);
  // And it pokes out of the boss's open front, so the player can see it turn.
  EXPECT_LT(cannon->boundsMin.z, boss->boundsMin.z + 2.0f);
}

TEST(Models, RocksAreLumpyBallsOfTheirRadius) {
  for (auto [file, radius] : std::vector<std::pair<std::string, float>>{{"ships/asteroid.x", 1.0f},
                                                                        {"ships/asteroidsm.x", 0.5f}}) {
    SCOPED_TRACE(file);
    auto m = mesh(file);
    ASSERT_TRUE(m);
    double sum = 0, sum2 = 0;
    auto vs = vertices(*m);
    for (auto& v : vs) {
      float r = dist(v.p, {0, 0, 0});
      EXPECT_GT(r, 0.55f * radius);
      EXPECT_LT(r, 1.45f * radius);
      sum += r;
      sum2 += double(r) * r;
    }
    double mean = sum / vs.size(), sd = std::sqrt(std::max(0.0, sum2 / vs.size() - mean * mean));
    EXPECT_NEAR(mean, radius, 0.15 * radius);
    EXPECT_GT(sd, 0.04 * radius) << "a rock should not be a smooth ball";
    // Every face of a ball-like rock looks outwards.
    for (auto& part : m->parts)
      for (size_t t = 0; t + 2 < part.indices.size(); t += 3) {
        std::uint32_t i = part.indices[t];
        float d = part.positions[3 * i] * part.normals[3 * i] + part.positions[3 * i + 1] * part.normals[3 * i + 1] +
                  part.positions[3 * i + 2] * part.normals[3 * i + 2];
        EXPECT_GT(d, 0) << "an inward normal";
        if (d <= 0) return;
      }
  }
}

// ---- pictures -----------------------------------------------------------------------------------
TEST(Images, ScreensHaveTheSizesOfTheirLayout) {
  for (auto& s : kScreens) {
    auto img = loadImageFile(runPath(s.file));
    ASSERT_TRUE(img) << s.file;
    EXPECT_EQ(img->w, s.w) << s.file;
    EXPECT_EQ(img->h, s.h) << s.file;
  }
  // The title is centred at (400, 60) above the Play button (top at y 185); the pause picture is
  // centred on the screen; the cross-hair is small.
  auto title = loadImageFile(runPath("images/title.bmp"));
  ASSERT_TRUE(title);
  EXPECT_LE(title->w, 800);
  EXPECT_LE(60 + title->h / 2, 185);
  auto pause = loadImageFile(runPath("images/pause.bmp"));
  ASSERT_TRUE(pause);
  EXPECT_LE(pause->w, 800);
  EXPECT_LE(pause->h, 600);
  auto aim = loadImageFile(runPath("images/aim.bmp"));
  ASSERT_TRUE(aim);
  EXPECT_LE(aim->w, 128);
  EXPECT_LE(aim->h, 128);
}

TEST(Images, ButtonsAreMaskedOutsideTheirShapeAndSolidInside) {
  std::vector<std::string> masked = {"images/title.bmp", "images/pause.bmp", "images/aim.bmp"};
  for (auto& s : kScreens)
    if (s.file != "images/instructions.bmp") masked.push_back(s.file);
  for (auto& f : masked) {
    auto img = loadImageFile(runPath(f));
    ASSERT_TRUE(img) << f;
    // Corners are transparent (exact magenta, the colour the game masks).
    for (auto [x, y] : {std::pair{0, 0}, {img->w - 1, 0}, {0, img->h - 1}, {img->w - 1, img->h - 1}})
      EXPECT_TRUE(magenta(pixel(img->rgba, img->w, x, y))) << f << " corner " << x << "," << y;
    // Something is drawn in the middle.
    EXPECT_FALSE(magenta(pixel(img->rgba, img->w, img->w / 2, img->h / 2))) << f;
  }
  // A round button's hot circle is drawn: a point just inside the hover radius is not masked.
  auto play = loadImageFile(runPath("images/playc.bmp"));
  ASSERT_TRUE(play);
  EXPECT_FALSE(magenta(pixel(play->rgba, play->w, 75, 75 - 68)));
  // Normal and lit images differ.
  auto lit = loadImageFile(runPath("images/playc_on.bmp"));
  ASSERT_TRUE(lit);
  EXPECT_NE(play->rgba, lit->rgba);
}

TEST(Images, InstructionsPictureIsOpaqueAndKeepsTheButtonStripFree) {
  auto img = loadImageFile(runPath("images/instructions.bmp"));
  ASSERT_TRUE(img);
  long masked = 0;
  for (int y = 0; y < img->h; ++y)
    for (int x = 0; x < img->w; ++x) masked += magenta(pixel(img->rgba, img->w, x, y));
  EXPECT_EQ(masked, 0) << "the picture is drawn full screen: no holes";
  // Under the Quit and Back buttons (y 540 to 590) there is only the dark backdrop, no lettering
  // or panel edges, which are bright: allow a few stars.
  long bright = 0;
  for (int y = 540; y <= 590; ++y)
    for (int x = 240; x < 560; ++x) {
      Px p = pixel(img->rgba, img->w, x, y);
      bright += (p.r + p.g + p.b) > 300;
    }
  EXPECT_LT(bright, 60);
  // The text area carries lettering: plenty of bright pixels above the strip.
  long text = 0;
  for (int y = 90; y < 530; ++y)
    for (int x = 0; x < img->w; ++x) {
      Px p = pixel(img->rgba, img->w, x, y);
      text += (p.r + p.g + p.b) > 450;
    }
  EXPECT_GT(text, 5000);
}

// The sky and the entry's bar fill their place (no holes) and stay dark, so that white text reads
// on them, as on the instructions' sky they share; the heading is masked around its lettering.
TEST(Images, TheMenusSkyIsDarkAndWhole) {
  for (const auto& s : kSkies) {
    auto img = loadImageFile(runPath(s.file));
    ASSERT_TRUE(img) << s.file;
    EXPECT_EQ(std::make_pair(img->w, img->h), std::make_pair(s.w, s.h)) << s.file;
    long masked = 0, bright = 0;
    for (int y = 0; y < img->h; ++y)
      for (int x = 0; x < img->w; ++x) {
        const Px p = pixel(img->rgba, img->w, x, y);
        masked += magenta(p);
        bright += !magenta(p) && p.r + p.g + p.b > 450;
      }
    if (s.file == "images/newhighscore.bmp") {
      EXPECT_TRUE(magenta(pixel(img->rgba, img->w, 0, 0))) << s.file;
      EXPECT_GT(bright, 5000) << "the lettering";
      continue;
    }
    EXPECT_EQ(masked, 0) << s.file;
    EXPECT_LT(bright, img->w * img->h / 100) << s.file << ": a few stars, no more";
  }
  // The sky is the instructions' own: the same below their panels, where both are bare.
  auto sky = loadImageFile(runPath("images/backdrop.bmp"));
  auto inst = loadImageFile(runPath("images/instructions.bmp"));
  ASSERT_TRUE(sky && inst);
  long same = 0;
  for (int y = 540; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const Px a = pixel(sky->rgba, 800, x, y), b = pixel(inst->rgba, 800, x, y);
      same += a.r == b.r && a.g == b.g && a.b == b.b;
    }
  EXPECT_GT(same, 60 * 800 * 9 / 10);
}

TEST(Images, ParticlesAreGlowsOnBlack) {
  for (auto& f : glowImages()) {
    auto img = loadImageFile(runPath(f));
    ASSERT_TRUE(img) << f;
    EXPECT_EQ(img->w, img->h) << f;
    int maxEdge = 0;
    for (int i = 0; i < img->w; ++i)
      for (auto [x, y] : {std::pair{i, 0}, {i, img->h - 1}, {0, i}, {img->w - 1, i}}) {
        Px p = pixel(img->rgba, img->w, x, y);
        maxEdge = std::max({maxEdge, p.r, p.g, p.b});
      }
    EXPECT_LE(maxEdge, 24) << f << ": the rim must fade to black";
    Px c = pixel(img->rgba, img->w, img->w / 2, img->h / 2);
    EXPECT_GT(c.r + c.g + c.b, 450) << f << ": the core must be bright";
  }
}

// ---- textures -----------------------------------------------------------------------------------
TEST(Textures, DustCarriesAnAlphaChannel) {
  for (auto& f : dustTextures()) {
    auto t = loadTextureFile(runPath(f), 2);
    ASSERT_TRUE(t) << f;
    EXPECT_TRUE(t->hasAlpha) << f;
    int maxA = 0;
    for (size_t i = 3; i < t->rgba.size(); i += 4) maxA = std::max(maxA, int(t->rgba[i]));
    EXPECT_GT(maxA, 128) << f << " has no visible grain";
    EXPECT_EQ(t->rgba[3], 0) << f << ": corners are clear";
  }
}

TEST(Textures, SkyTilesAndTexturesHavePowerOfTwoSizes) {
  auto pow2 = [](int v) { return v > 0 && (v & (v - 1)) == 0; };
  auto sky = loadTextureFile(runPath("textures/starbg.bmp"), 1);
  ASSERT_TRUE(sky);
  EXPECT_EQ(sky->w, sky->h);
  EXPECT_TRUE(sky->w == 512 || sky->w == 1024);
  // Seamless: the step across the wrap (last column to first) is no bigger than a step inside.
  auto colDiff = [&](int a, int b) {
    double d = 0;
    for (int y = 0; y < sky->h; ++y)
      for (int k = 0; k < 3; ++k)
        d += std::abs(int(sky->rgba[(size_t(y) * sky->w + a) * 4 + k]) - int(sky->rgba[(size_t(y) * sky->w + b) * 4 + k]));
    return d / sky->h;
  };
  auto rowDiff = [&](int a, int b) {
    double d = 0;
    for (int x = 0; x < sky->w; ++x)
      for (int k = 0; k < 3; ++k)
        d += std::abs(int(sky->rgba[(size_t(a) * sky->w + x) * 4 + k]) - int(sky->rgba[(size_t(b) * sky->w + x) * 4 + k]));
    return d / sky->w;
  };
  double inside = (colDiff(100, 101) + colDiff(400, 401) + rowDiff(100, 101) + rowDiff(400, 401)) / 4;
  EXPECT_LT(colDiff(sky->w - 1, 0), inside * 2 + 1);
  EXPECT_LT(rowDiff(sky->h - 1, 0), inside * 2 + 1);

  std::vector<std::string> tex = kBonusTextures;
  tex.push_back("textures/shield.bmp");
  for (auto& f : dustTextures()) tex.push_back(f);
  for (auto& f : tex) {
    auto t = loadTextureFile(runPath(f), 1);
    ASSERT_TRUE(t) << f;
    EXPECT_TRUE(pow2(t->w) && pow2(t->h)) << f << " is " << t->w << "x" << t->h;
  }
}

TEST(Textures, BonusSpheresGlowDarkAndTheirWordsAreBrightOnBlack) {
  // The sphere is drawn additively from both sides, so its own texture carries no lettering (it
  // would read mirrored through it); the word is on a second texture, bright on black, for a
  // sphere that shows only its near side. Each kind's pair is its own.
  std::set<std::vector<std::uint8_t>> seen;
  for (auto& f : kBonusTextures) {
    const std::string word = "textures/bonuslabel" + f.substr(std::string("textures/bonus").size());
    auto glow = loadTextureFile(runPath(f), 1);
    auto label = loadTextureFile(runPath(word), 1);
    ASSERT_TRUE(glow) << f;
    ASSERT_TRUE(label) << word;
    EXPECT_GE(label->w, 256) << word << " is too small to read";
    auto count = [](const engine3d::TextureRec& t, int below, int above, long& dark, long& bright) {
      dark = bright = 0;
      for (size_t i = 0; i < t.rgba.size(); i += 4) {
        int s = t.rgba[i] + t.rgba[i + 1] + t.rgba[i + 2];
        bright += s > above;
        dark += s < below;
      }
    };
    long dark = 0, bright = 0;
    count(*glow, 150, 600, dark, bright);
    const long n = long(glow->w) * glow->h;
    EXPECT_GT(dark, n / 3) << f;
    EXPECT_LT(bright, n / 200) << f << " has letters of its own";
    count(*label, 30, 600, dark, bright);
    const long m = long(label->w) * label->h;
    EXPECT_GT(bright, m / 50) << word;
    EXPECT_GT(dark, m / 2) << word << ": the rest of the word's sphere must add nothing";
    EXPECT_TRUE(seen.insert(glow->rgba).second) << f << " repeats another bonus";
    EXPECT_TRUE(seen.insert(label->rgba).second) << word << " repeats another bonus";
  }
}

// ---- the generator ------------------------------------------------------------------------------
TEST(Generator, WritesTheSameBytesEveryRun) {
  fs::path gen = fs::path(kRun).parent_path() / "assetgen";
  ASSERT_TRUE(fs::exists(gen)) << gen;
  fs::path base = fs::temp_directory_path() / ("assetgen_test_" + std::to_string(::getpid()));
  fs::remove_all(base);
  fs::path a = base / "a", b = base / "b";
  for (auto& dir : {a, b}) {
    std::string cmd = "\"" + gen.string() + "\" \"" + dir.string() + "\" > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  // Everything written, named by the game or not (the models' own textures), is compared.
  std::set<std::string> written;
  for (auto& e : fs::recursive_directory_iterator(a))
    if (e.is_regular_file()) written.insert(fs::relative(e.path(), a).string());
  for (auto& rel : allFiles()) EXPECT_TRUE(written.count(rel)) << rel << " was not written";
  for (auto& rel : written) {
    auto ba = bytes(a / rel), bb = bytes(b / rel), br = bytes(fs::path(kRun) / rel);
    EXPECT_FALSE(ba.empty()) << rel;
    EXPECT_TRUE(ba == bb) << rel << " differs between two runs";
    EXPECT_TRUE(ba == br) << rel << " differs from the build's copy";
  }
  fs::remove_all(base);
}

TEST(Generator, FailsCleanlyWithoutAUsableFolder) {
  fs::path gen = fs::path(kRun).parent_path() / "assetgen";
  ASSERT_TRUE(fs::exists(gen));
  EXPECT_NE(std::system(("\"" + gen.string() + "\" > /dev/null 2>&1").c_str()), 0) << "no folder given";
  EXPECT_NE(std::system(("\"" + gen.string() + "\" /proc/version/x > /dev/null 2>&1").c_str()), 0)
      << "a folder that cannot be made";
}

}  // namespace

// ---- when the heap is full ----------------------------------------------------------------------
#include "common/alloc_watch.h"
#include "engine3d.h"
#include "engine3d_testing.h"

namespace {

// A file the heap cannot hold is a failed load that names it, never an abort: models, sounds and
// music, as the game's own files (pictures: tests/bmp).
TEST(Loaders, NoMemoryIsAFailedLoadNamingTheFile) {
  engine3d::testing::reset();
  engine3d::testing::useHeadless();
  engBegin();
  ASSERT_EQ(engGraphics3D(800, 600, 32, 1), 1);
  engine3d::clearAssetCaches();  // nothing loaded by the tests before
  const struct {
    const char* what;
    std::string file;
    std::function<bool(const std::string&)> load;
  } cases[] = {
      {"model", runPath("ships/boss.x"), [](const std::string& f) { return loadMeshFile(f) != nullptr; }},
      {"sound", runPath("sounds/explode.wav"), [](const std::string& f) { return engLoadSound(f.c_str()) != 0; }},
      {"music", runPath("sounds/menu.wav"), [](const std::string& f) { return engLoadMusic(f.c_str()) != 0; }},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    bool loaded = true;
    allocwatch::failAbove(16 * 1024);  // smaller than each file
    EXPECT_NO_THROW(loaded = c.load(c.file)) << c.what;
    allocwatch::failAbove(0);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(loaded) << c.what;
    EXPECT_NE(err.find(c.file + ": not enough memory"), std::string::npos) << c.what << ": " << err;
    engine3d::clearAssetCaches();  // a model that failed is remembered until its file changes
    EXPECT_TRUE(c.load(c.file)) << c.what << ": with the memory back, it loads";
  }
  engEnd();
  engine3d::testing::reset();
}

}  // namespace
