// SPDX-License-Identifier: Zlib
// contactsheet [sheet.bmp] [run folder]: renders every generated model, sprite, texture and screen
// through the real renderer, page by page, and stitches the pages into one picture (3 x 3 pages
// of 800 x 600). Run it under a display, e.g.
//   xvfb-run -a -s "-screen 0 1024x768x24" env LIBGL_ALWAYS_SOFTWARE=1 ./contactsheet sheet.bmp run
#include "engine3d.h"
#include "engine3d_testing.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// The GL driver and the display library keep allocations until the process ends; under the
// sanitizer build that is not a leak of ours, so leak reports are off for this tool.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

// Page size and grid fix the sheet at 2400 x 1800 pixels. Each page function draws on the same
// canvas and hands it to snap(), which copies it into one Sheet cell before the next page
// overwrites it; main() saves the Sheet at the end. The 800 x 600 in main() and the 400 and 300 in
// project() are written out separately, so a new page size has to be changed there as well.
const int kW = 800, kH = 600, kCols = 3, kRows = 3;

// Holds the stitched picture as tightly packed RGB, top row first, starting black; a cell that
// put() never fills stays black in the saved file.
struct Sheet {
  std::vector<std::uint8_t> rgb = std::vector<std::uint8_t>(size_t(kW) * kCols * kH * kRows * 3, 0);
  // Copies one RGBA canvas into its cell and drops the alpha. Page 4, for example, is column 1,
  // row 1, so its top left corner lands at (800, 600). The page number must be 0 to 8, since it is
  // used as an offset without a check.
  void put(int page, const std::vector<std::uint8_t>& rgba) {
    // A canvas smaller than one full page is skipped, which keeps the loops below from reading
    // past its end.
    if (rgba.size() < size_t(kW) * kH * 4) return;
    int ox = (page % kCols) * kW, oy = (page / kCols) * kH;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        for (int k = 0; k < 3; ++k)
          rgb[(size_t(oy + y) * kW * kCols + ox + x) * 3 + k] = rgba[(size_t(y) * kW + x) * 4 + k];
  }
  bool save(const std::string& path) const {
    // BMP rows are padded to a multiple of four bytes. At the present width 2400 * 3 = 7200 is
    // already a multiple, so row equals w * 3 and the padding loop writes nothing; a width of 801
    // would turn 2403 into 2404.
    int w = kW * kCols, h = kH * kRows, row = (w * 3 + 3) & ~3;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // Writes the low byte first by shifting, so the file comes out little-endian whatever the byte
    // order of the machine.
    auto u32 = [&](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) std::fputc((v >> (8 * i)) & 0xff, f);
    };
    auto u16 = [&](unsigned v) {
      std::fputc(v & 0xff, f);
      std::fputc((v >> 8) & 0xff, f);
    };
    std::fputc('B', f);
    std::fputc('M', f);
    // File size: 14 bytes of file header, 40 of info header, then the pixels. Here that is 54 +
    // 7200 * 1800 = 12960054. The 54 written below is the offset at which the pixels start, so it
    // must match the header bytes actually written.
    u32(54 + row * h);
    u32(0);
    u32(54);
    u32(40);
    u32(w);
    // A positive height tells BMP readers that the bottom row comes first, which is why the pixel
    // loop counts y down.
    u32(h);
    u16(1);
    u16(24);
    u32(0);
    u32(row * h);
    // Resolution in pixels per metre, across and down; 2835 is about 72 dots per inch.
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    for (int y = h - 1; y >= 0; --y) {
      for (int x = 0; x < w; ++x) {
        const std::uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
        // BMP stores blue, green, red, while the buffer holds red, green, blue.
        std::fputc(p[2], f);
        std::fputc(p[1], f);
        std::fputc(p[0], f);
      }
      for (int k = w * 3; k < row; ++k) std::fputc(0, f);
    }
    // Buffered bytes may only reach the disk on closing, so a failed fclose() counts as a failed
    // save.
    return std::fclose(f) == 0;
  }
};

EngEntity g_cam = 0;
// Loaded once by main() after the graphics mode is set, and used by label() on the pages that
// carry captions.
EngFont g_font = 0;

// Starts a 3D page: the previous page's entities are cleared first so they don't show up again,
// then a camera and a light are made. project() holds only for the default arguments; a raised or
// tilted camera would put the ship captions in the wrong places.
void newScene(float camY = 0, float pitch = 0) {
  engClearWorld(1, 0, 0);
  g_cam = engCreateCamera(0);
  engCameraRange(g_cam, 0.2f, 400);
  engCameraClsColor(g_cam, 0, 0, 0);
  engPositionEntity(g_cam, 0, camY, 0, 1);
  engRotateEntity(g_cam, pitch, 0, 0, 1);
  EngEntity light = engCreateLight(1, 0);
  engRotateEntity(light, 60, 40, 0, 1);
  engLightColor(light, 200, 200, 200);
  engAmbientLight(128, 128, 128);
}

// Puts the camera inside a large textured cube. The far range must reach beyond the cube's walls;
// the cameras here use 400 and 200.
void skyBox() {
  EngEntity sky = engCreateCube(0);
  engEntityFX(sky, 9);
  engScaleEntity(sky, 150, 150, 150, 1);
  engEntityTexture(sky, engLoadTexture("textures/starbg.bmp", 1), 0, 0);
  // Turns the cube's faces inward, because it is seen from the inside.
  engFlipMesh(sky);
}

// Screen position of a world point seen by the default page camera (at the origin, looking +z).
void project(float x, float y, float z, int& sx, int& sy) {
  // A point with x equal to z falls on the right edge, and 400 serves both axes so that nothing is
  // stretched. For the first ship caption, (-22.5, 12.3, 30) gives 400 - 300 = 100 across and
  // about 300 - 164 = 136 down. z must be greater than zero.
  sx = int(400 + x / z * 400);
  sy = int(300 - y / z * 400);
}

// Sets font and colour on each call because other drawing changes them: play() leaves its HUD font
// selected, for instance. Call it after engRenderWorld() so the text lies over the scene.
void label(int x, int y, const std::string& s) {
  engSetFont(g_font);
  engColor(200, 230, 255);
  engText(x, y, s.c_str(), 1, 0);
}

void snap(Sheet& sheet, int page) {
  int w = 0, h = 0;
  // The canvas is read before the flip, while it still holds the page just drawn.
  sheet.put(page, engine3d::testing::readCanvas(&w, &h));
  engFlip(0);
}

// The player and the fifteen enemy kinds, each scaled to its cell, all seen from the same side:
// pitch and yaw turn an enemy (nose at -z, towards this camera); the player is turned round first.
void ships(Sheet& sheet, int page, float pitch, float yaw, const char* view) {
  newScene();
  struct S {
    const char* file;
    const char* name;
    float radius;
  };
  const S s[16] = {{"ships/shippl.x", "player", 1.5f},    {"ships/enemy1.x", "kind 0", 1.0f},
                   {"ships/enemy14.x", "kind 1", 1.0f},  {"ships/enemy4.x", "kind 2", 1.1f},
                   {"ships/enemy13.x", "kind 3", 1.1f},  {"ships/enemy2.x", "kind 4", 2.0f},
                   {"ships/enemy5.x", "kind 5", 1.8f},   {"ships/enemy3.x", "kind 6", 1.4f},
                   {"ships/enemy11.x", "kind 7", 1.8f},  {"ships/enemy15.x", "kind 8", 1.0f},
                   {"ships/enemy9.x", "kind 9", 1.5f},   {"ships/enemy8.x", "kind 10", 1.25f},
                   {"ships/enemy6.x", "kind 11", 1.38f}, {"ships/enemy12.x", "kind 12", 4.0f},
                   {"ships/enemy10.x", "kind 13", 2.05f}, {"ships/enemy7.x", "kind 14", 2.0f}};
  // At this depth the column step of 15 units is 200 pixels and the row step of 11 is about 147,
  // so the four by four grid fills the page.
  const float z = 30;
  for (int i = 0; i < 16; ++i) {
    int col = i % 4, row = i / 4;
    float x = -22.5f + 15 * col, y = 16.5f - 11 * row;
    EngEntity e = engLoadMesh(s[i].file, 0);
    // Sized by collision radius against kind 0, so relative sizes still show (capped for kind 12).
    float k = std::min(2.6f, 3.2f / std::sqrt(s[i].radius));
    // The limit of 2.6 applies to radii up to about 1.51: kind 0 would get 3.2 and the player
    // about 2.61, and both end at 2.6. A radius of 4 gives 3.2 / 2 = 1.6.
    engScaleEntity(e, k, k, k, 1);
    engPositionEntity(e, x, y - 0.5f, z, 1);
    bool player = i == 0;
    engRotateEntity(e, pitch, yaw, 0, 1);
    // Turns the player's geometry rather than its entity, so the shared pitch and yaw still act on
    // it as on the enemies.
    if (player) engRotateMesh(e, 0, 180, 0);
  }
  engRenderWorld(1);
  for (int i = 0; i < 16; ++i) {
    int sx, sy;
    // Repeats the grid of the first loop, 4.2 units lower, which puts the name 56 pixels below the
    // cell's centre. Both loops must change together.
    project(-22.5f + 15 * (i % 4), 16.5f - 11 * (i / 4) - 4.2f, z, sx, sy);
    label(sx, sy, s[i].name);
  }
  label(400, 580, view);
  snap(sheet, page);
}

// The boss with its cannon, the rocks, the bonus spheres and the shield, under the sky.
void bossAndThings(Sheet& sheet) {
  newScene();
  skyBox();
  // An unseen aiming point below the camera, for the cannon to turn to.
  EngEntity target = engCreatePivot(0);
  engPositionEntity(target, 0, -6, 0, 1);
  EngEntity boss = engLoadMesh("ships/boss.x", 0);
  engPositionEntity(boss, -8.5f, 4, 24, 1);
  engRotateEntity(boss, -22, 25, 0, 1);
  EngEntity cannon = engLoadMesh("ships/bcannon.x", boss);
  // The half turn is made in the geometry because engPointEntity() sets the entity's own rotation
  // and would replace a turn made there.
  engRotateMesh(cannon, 0, 180, 0);
  engPositionEntity(cannon, 0, 0, 0, 0);
  // Comes after the boss is placed and turned and the cannon sits at the boss's origin, since the
  // direction depends on where the cannon ends up.
  engPointEntity(cannon, target, 0);
  EngEntity big = engLoadMesh("ships/asteroid.x", 0);
  engPositionEntity(big, 12, 8, 26, 1);
  engScaleEntity(big, 2.5f, 2.5f, 2.5f, 1);
  engRotateEntity(big, 20, 30, 10, 1);
  EngEntity small = engLoadMesh("ships/asteroidsm.x", 0);
  engPositionEntity(small, 19, 8, 26, 1);
  engScaleEntity(small, 2.5f, 2.5f, 2.5f, 1);
  engRotateEntity(small, 40, 10, 0, 1);
  const char* bonus[9] = {"textures/bonus500.bmp",  "textures/bonus1000.bmp",       "textures/bonusslow.bmp",
                          "textures/bonusfast.bmp", "textures/bonusrapidfire.bmp", "textures/bonusshield.bmp",
                          "textures/bonushull.bmp", "textures/bonusreset.bmp",     "textures/bonusgun.bmp"};
  for (int i = 0; i < 9; ++i) {
    EngEntity b = engCreateSphere(24, 0);
    engEntityTexture(b, engLoadTexture(bonus[i], 1), 0, 0);
    engScaleEntity(b, 1.6f, 1.6f, 1.6f, 1);
    engEntityFX(b, 17);
    engEntityBlend(b, 3);
    // Centres run from -16 to 16 in steps of 4, leaving a gap between spheres scaled to 1.6.
    engPositionEntity(b, -16 + 4 * i, -9, 22, 1);
    engRotateEntity(b, 0, 200, 0, 1);
  }
  EngEntity player = engLoadMesh("ships/shippl.x", 0);
  engPositionEntity(player, 14, 0, 20, 1);
  engRotateEntity(player, -20, 210, 0, 1);
  EngEntity shield = engCreateSphere(32, 0);
  engEntityTexture(shield, engLoadTexture("textures/shield.bmp", 1), 0, 0);
  engEntityFX(shield, 17);
  engEntityBlend(shield, 3);
  engScaleEntity(shield, 3.5f, 3.5f, 3.5f, 1);
  // The shield is not attached to the player; it only shares the same position, so move both
  // together.
  engPositionEntity(shield, 14, 0, 20, 1);
  engRenderWorld(1);
  label(250, 40, "boss and cannon");
  label(630, 40, "rocks");
  label(630, 420, "player with shield");
  label(400, 560, "bonus spheres");
  snap(sheet, 3);
}

// Every particle image as a sprite (additive), and the dust (alpha).
void sprites(Sheet& sheet) {
  newScene();
  skyBox();
  std::vector<std::string> glow = {"images/flare1.bmp", "images/flare2.bmp", "images/flare3.bmp"};
  for (int i = 1; i <= 6; ++i) glow.push_back("images/bflare" + std::to_string(i) + ".bmp");
  for (int i = 1; i <= 3; ++i) glow.push_back("images/missile" + std::to_string(i) + ".bmp");
  glow.push_back("images/emissile.bmp");
  for (int i = 1; i <= 3; ++i) glow.push_back("images/bmissile" + std::to_string(i) + ".bmp");
  for (int i = 1; i <= 4; ++i) glow.push_back("images/exp" + std::to_string(i) + ".bmp");
  glow.push_back("images/hitexp1.bmp");
  glow.push_back("images/hitexp2.bmp");
  glow.push_back("images/missileexp.bmp");
  for (int i = 1; i <= 7; ++i) glow.push_back("images/bonusglitter" + std::to_string(i) + ".bmp");
  const float z = 20;
  int n = 0;
  for (auto& f : glow) {
    EngEntity s = engLoadSprite(f.c_str(), 1, 0);
    // Eight to a row. The 30 names in the list fill three rows and put six in the fourth, ending
    // at y = -3, well above the dust at y = -12.
    int col = n % 8, row = n / 8;
    engPositionEntity(s, -17.5f + 5 * col, 12 - 5 * row, z, 1);
    engScaleSprite(s, 2.2f, 2.2f);
    ++n;
  }
  for (int i = 0; i < 10; ++i) {
    EngEntity s = engLoadSprite(("textures/spacedust" + std::to_string(i + 1) + ".bmp").c_str(), 2, 0);
    engPositionEntity(s, -18 + 4 * i, -12, z, 1);
    engScaleSprite(s, 1.8f, 1.8f);
  }
  engRenderWorld(1);
  label(400, 10, "particles: flares, boss flares, missiles, enemy and boss shots, explosions, glitter");
  label(400, 470, "space dust");
  snap(sheet, 4);
}

// Cuts out magenta and draws at (x, y), which is the picture's middle when centre is true and its
// top left corner otherwise.
void drawImage(const char* file, int x, int y, bool centre = true) {
  EngImage img = engLoadImage(file);
  engMaskImage(img, 255, 0, 255);
  if (centre) engMidHandle(img);
  engDrawImage(img, x, y, 0);
}

// The title menu as the game lays it out, with Play lit and streaks flying.
void menu(Sheet& sheet) {
  engCls();
  engColor(255, 255, 255);
  // A fixed seed gives the same streaks on each run, so two sheets can be compared. The unsigned
  // arithmetic wraps around by rule, and the result is 0 to 32767.
  unsigned seed = 12345;
  auto rnd = [&]() {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fff;
  };
  for (int i = 0; i < 500; ++i) {
    float x = (int(rnd() % 800) - 400) * 80.0f, y = (int(rnd() % 600) - 300) * 80.0f;
    float z = 20 + float(rnd() % 480), len = 6 + float(rnd() % 13);
    // Keeps the divisor z - len above zero. With z from 20 to 499 and len from 6 to 18 it is at
    // least 2, so this matters only if the ranges change.
    if (z <= len) continue;
    // Joins one point at two depths, so the streak points away from (400, 260), where Play is
    // drawn. With x = 8000, z = 100 and len = 10 it runs from 480 to 488 across.
    engLine(int(x / z) + 400, int(y / z) + 260, int(x / (z - len)) + 400, int(y / (z - len)) + 260);
  }
  drawImage("images/title.bmp", 400, 60);
  drawImage("images/quitc.bmp", 200, 400);
  drawImage("images/playc_on.bmp", 400, 260);
  drawImage("images/highscc.bmp", 600, 400);
  drawImage("images/instc.bmp", 400, 440);
  // From here on come the other states of the same buttons, so that each of the four appears both
  // lit and unlit.
  drawImage("images/quitc_on.bmp", 60, 540);
  drawImage("images/highscc_on.bmp", 170, 540);
  drawImage("images/instc_on.bmp", 630, 540);
  drawImage("images/playc.bmp", 740, 200);
  snap(sheet, 5);
}

// The instructions screen with its buttons (Quit lit).
void instructions(Sheet& sheet) {
  engCls();
  drawImage("images/instructions.bmp", 0, 0, false);
  drawImage("images/quit_on.bmp", 250, 540, false);
  drawImage("images/back.bmp", 450, 540, false);
  snap(sheet, 6);
}

// A moment of play from the game's own camera, with the pause picture over it.
void play(Sheet& sheet) {
  // Sets up its own scene instead of calling newScene(), as it needs fog, a shorter range and a
  // camera above and behind the player.
  engClearWorld(1, 0, 0);
  g_cam = engCreateCamera(0);
  engCameraRange(g_cam, 0.2f, 200);
  engCameraFogMode(g_cam, 1);
  engCameraFogColor(g_cam, 0, 0, 0);
  engCameraFogRange(g_cam, 100, 148);
  engPositionEntity(g_cam, 0, 3, -10, 1);
  engRotateEntity(g_cam, 15, 0, 0, 1);
  EngEntity light = engCreateLight(1, 0);
  engRotateEntity(light, 60, 40, 0, 1);
  engLightColor(light, 200, 200, 200);
  engAmbientLight(128, 128, 128);
  skyBox();
  EngEntity player = engLoadMesh("ships/shippl.x", 0);
  engPositionEntity(player, -1, 0, 0, 1);
  engRotateEntity(player, 0, 0, 8, 1);
  for (int i = 0; i < 12; ++i) {
    EngEntity f = engLoadSprite(i % 3 == 0 ? "images/flare1.bmp" : (i % 3 == 1 ? "images/flare2.bmp" : "images/flare3.bmp"), 1, 0);
    // The trail runs back from z = -2.1 to -5.95 while its sprites shrink from 0.45 to 0.23,
    // staying in front of the camera at z = -10.
    engPositionEntity(f, -1 + 0.05f * (i % 4), 0.25f, -2.1f - 0.35f * i, 1);
    engScaleSprite(f, 0.45f - 0.02f * i, 0.45f - 0.02f * i);
  }
  const char* enemies[6] = {"ships/enemy1.x", "ships/enemy14.x", "ships/enemy4.x", "ships/enemy12.x", "ships/enemy9.x", "ships/enemy7.x"};
  // Positions match the enemies array by index. The explosion below reuses the third one, and the
  // enemy shot sits 12 units in front of the second.
  const float pos[6][3] = {{-6, 2, 30}, {5, 4, 42}, {9, -1, 24}, {-2, 5, 70}, {-10, 1, 50}, {12, 3, 60}};
  for (int i = 0; i < 6; ++i) {
    EngEntity e = engLoadMesh(enemies[i], 0);
    engPositionEntity(e, pos[i][0], pos[i][1], pos[i][2], 1);
  }
  EngEntity rock = engLoadMesh("ships/asteroid.x", 0);
  engPositionEntity(rock, 3, 1, 18, 1);
  engRotateEntity(rock, 30, 40, 0, 1);
  for (int i = 0; i < 4; ++i) {
    EngEntity s = engLoadMesh("ships/asteroidsm.x", 0);
    engPositionEntity(s, -4 + 1.3f * i, -1 + 0.6f * (i % 2), 14 + i, 1);
    engRotateEntity(s, 40.0f * i, 70.0f * i, 0, 1);
  }
  EngEntity b = engCreateSphere(24, 0);
  engEntityTexture(b, engLoadTexture("textures/bonusshield.bmp", 1), 0, 0);
  engScaleEntity(b, 0.75f, 0.75f, 0.75f, 1);
  engEntityFX(b, 17);
  engEntityBlend(b, 3);
  engPositionEntity(b, 2, 0, 9, 1);
  engRotateEntity(b, 0, 210, 0, 1);
  for (int i = 0; i < 3; ++i) {
    EngEntity m = engLoadSprite("images/missile1.bmp", 1, 0);
    engPositionEntity(m, -1, 0, 6 + 4.0f * i, 1);
    engScaleSprite(m, 0.35f, 0.35f);
  }
  EngEntity boom = engLoadSprite("images/exp1.bmp", 1, 0);
  engPositionEntity(boom, 9, -1, 24, 1);
  engScaleSprite(boom, 2.5f, 2.5f);
  EngEntity em = engLoadSprite("images/emissile.bmp", 1, 0);
  engPositionEntity(em, 5, 4, 30, 1);
  engScaleSprite(em, 0.5f, 0.5f);
  unsigned seed = 99;
  auto rnd = [&](float lo, float hi) {
    seed = seed * 1103515245u + 12345u;
    // Scales the 15-bit value to lo through hi, both ends included.
    return lo + (hi - lo) * float((seed >> 16) & 0x7fff) / 32767.0f;
  };
  for (int i = 0; i < 300; ++i) {
    EngEntity d = engLoadSprite(("textures/spacedust" + std::to_string(i % 10 + 1) + ".bmp").c_str(), 2, 0);
    engPositionEntity(d, rnd(-30, 30), rnd(-20, 20), rnd(-5, 80), 1);
    engScaleSprite(d, rnd(0.8f, 1.4f), rnd(0.8f, 1.4f));
    engRotateSprite(d, rnd(0, 360));
  }
  engRenderWorld(1);
  EngFont hud = engLoadFont("Times", 30, 1, 0, 0);
  engSetFont(hud);
  engColor(255, 255, 255);
  engText(0, 0, "Hull: 100%", 0, 0);
  engText(400, 0, "Level 1", 1, 0);
  engText(700, 0, "Score", 1, 0);
  engText(700, 30, "1250", 1, 0);
  drawImage("images/aim.bmp", 400, 300);
  drawImage("images/pause.bmp", 400, 470);
  snap(sheet, 7);
}

// The sphere textures laid flat, as they are written.
void flatTextures(Sheet& sheet) {
  engCls();
  const char* bonus[9] = {"textures/bonus500.bmp",  "textures/bonus1000.bmp",       "textures/bonusslow.bmp",
                          "textures/bonusfast.bmp", "textures/bonusrapidfire.bmp", "textures/bonusshield.bmp",
                          "textures/bonushull.bmp", "textures/bonusreset.bmp",     "textures/bonusgun.bmp"};
  // Cells step by 262 across and 134 down, so the third row starts at 278 and the next would start
  // at 412, just above the two textures at 420.
  for (int i = 0; i < 9; ++i) drawImage(bonus[i], 10 + 262 * (i % 3), 10 + 134 * (i / 3), false);
  drawImage("textures/shield.bmp", 10, 420, false);
  drawImage("textures/starbg.bmp", 280, 420, false);
  label(400, 580, "bonus, shield and sky textures (flat)");
  snap(sheet, 8);
}

}  // namespace

int main(int argc, char** argv) {
  // The output is resolved before entering the run folder, so it lands where the caller asked.
  std::string out = std::filesystem::absolute(argc > 1 ? argv[1] : "sheet.bmp").string();
  // The pictures and models are loaded by relative path, so the run folder must be entered before
  // the first load. Without a second argument the current folder is used.
  if (argc > 2 && chdir(argv[2]) != 0) {
    std::fprintf(stderr, "contactsheet: cannot enter %s\n", argv[2]);
    return 1;
  }
  engBegin();
  if (!engGraphics3D(800, 600, 32, 1)) {
    std::fprintf(stderr, "contactsheet: no display\n");
    return 1;
  }
  // Must follow engGraphics3D() and come before the first page, as label() relies on it.
  g_font = engLoadFont("Arial", 16, 1, 0, 0);
  Sheet sheet;
  // The page number, not the order of these calls, decides the cell. The later functions carry
  // their own numbers, 3 to 8, which must stay distinct or one page would overwrite another.
  ships(sheet, 0, -12, 0, "ships: head on, as the player meets them");
  ships(sheet, 1, -90, 0, "ships: from above (noses down the page)");
  ships(sheet, 2, 0, 90, "ships: from the side (noses to the right)");
  bossAndThings(sheet);
  sprites(sheet);
  menu(sheet);
  instructions(sheet);
  play(sheet);
  flatTextures(sheet);
  // The engine can be closed before saving because the Sheet holds its own copy of the pixels.
  engEnd();
  if (!sheet.save(out)) {
    std::fprintf(stderr, "contactsheet: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("contactsheet: wrote %s\n", out.c_str());
  return 0;
}
