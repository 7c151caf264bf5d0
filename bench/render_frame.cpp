// SPDX-License-Identifier: Zlib
// One full-load frame through the real OpenGL backend at 800 x 600: 7,000 particle sprites over
// eight textures in both blend modes (each moved, turned and faded every frame), 60 lit meshes of
// about 500 triangles, 25 point lights, fog, a sky box and a few lines of text. Flips are unpaced
// and glFinish runs before the clock is read, so the figure is the GPU's work too.
// Run under a display (xvfb-run -a -s "-screen 0 1024x768x24"); reports median and worst frame.
// RENDER_FRAME_SHOT=out.bmp also saves the last frame.
#include "engine3d.h"
#include "engine3d_testing.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace t = engine3d::testing;

namespace {

// Writes one 32 x 32 glow picture into the working folder and returns its name for engLoadSprite.
// The index picks a row of the tint table, so it must be 0 to 7.
std::string glowFile(int i) {
  const std::string path = "bench_render_glow" + std::to_string(i) + ".bmp";
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 24, SDL_PIXELFORMAT_RGB24);
  const int tint[8][3] = {{255, 200, 120}, {120, 200, 255}, {255, 120, 60}, {200, 255, 200},
                          {255, 255, 255}, {255, 160, 255}, {160, 160, 255}, {255, 255, 120}};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Distance from the centre pixel (16, 16) in units of the radius, 0 at the centre and 1 at
      // the rim. At (24, 16) it is 0.5, so v is 0.5 and a tint of 255 is stored as 63.
      float d = std::sqrt(float((x - 16) * (x - 16) + (y - 16) * (y - 16))) / 16.f;
      // The corners lie beyond the rim (d is about 1.41 at (0, 0)). Without the clamp, squaring
      // the negative v would light them up again.
      float v = std::max(0.f, 1.f - d);
      // Rows are stepped by pitch, since SDL may pad them beyond width * 3 bytes.
      auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 3;
      for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(tint[i][c] * v * v);
    }
  SDL_SaveBMP(s, path.c_str());
  SDL_FreeSurface(s);
  return path;
}

// Draws a black 256 x 256 sky with scattered white pixels. The fixed seed gives the same stars on
// every run.
std::string starFile() {
  const std::string path = "bench_render_stars.bmp";
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 24, SDL_PIXELFORMAT_RGB24);
  unsigned seed = 7;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      seed = seed * 1103515245u + 12345u;
      auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 3;
      // Only 251 to 255 pass out of 256 values, so about 2% of the pixels, some 1,300, become
      // stars.
      p[0] = p[1] = p[2] = ((seed >> 16) & 255) > 250 ? 255 : 0;
    }
  SDL_SaveBMP(s, path.c_str());
  SDL_FreeSurface(s);
  return path;
}

// The moving state of one sprite. The sprite handle e is kept for the whole run, while respawn
// rewrites the other fields.
struct Particle {
  EngEntity e;
  float x, y, z, vx, vy, vz, angle, spin, life, decay;
};

void BM_RenderFullLoad(benchmark::State& state) {
  t::reset();
  engBegin();
  // Without a real OpenGL canvas the timings would mean nothing, so the run is reported as skipped
  // and the engine closed again.
  if (engGraphics3D(800, 600, 32, 1) != 1 || t::isHeadless()) {
    state.SkipWithError("needs the OpenGL backend and a display");
    engEnd();
    return;
  }
  t::setUnpacedFlips(true);
  engAmbientLight(60, 60, 60);

  EngEntity cam = engCreateCamera(0);
  engCameraRange(cam, 0.5f, 1000);
  engCameraFogMode(cam, 1);
  engCameraFogColor(cam, 0, 0, 20);
  engCameraFogRange(cam, 60, 200);
  engCameraClsColor(cam, 0, 0, 0);

  EngEntity sky = engCreateCube(cam);
  engScaleEntity(sky, 500, 500, 500, 0);
  engFlipMesh(sky);
  engEntityFX(sky, 1 | 8);
  // The temporary string lives until the end of this statement, so the pointer stays valid during
  // the load.
  engEntityTexture(sky, engLoadTexture(starFile().c_str(), 1), 0, 0);

  EngEntity sun = engCreateLight(1, 0);
  engRotateEntity(sun, 30, 20, 0, 0);

  unsigned seed = 12345;
  // Maps 16 bits of the generator linearly onto a to b, both ends included: 0 gives a, 65535 gives
  // b. All callers share the one seed, so an added or removed call shifts every value drawn after
  // it.
  auto rnd = [&seed](float a, float b) {
    seed = seed * 1103515245u + 12345u;
    return a + (b - a) * static_cast<float>((seed >> 8) & 0xffff) / 65535.f;
  };

  std::vector<EngEntity> lights;
  for (int i = 0; i < 25; ++i) {
    EngEntity l = engCreateLight(2, 0);
    engPositionEntity(l, rnd(-40, 40), rnd(-30, 30), rnd(10, 120), 0);
    engLightColor(l, rnd(100, 255), rnd(100, 255), rnd(50, 200));
    engLightRange(l, 40);
    lights.push_back(l);
  }
  std::vector<EngEntity> meshes;
  for (int i = 0; i < 60; ++i) {
    EngEntity m = engCreateSphere(12, 0);  // 528 triangles
    engPositionEntity(m, rnd(-40, 40), rnd(-30, 30), rnd(15, 150), 0);
    float s = rnd(1, 3);
    engScaleEntity(m, s, s, s, 0);
    meshes.push_back(m);
  }

  std::vector<std::string> files;
  for (int i = 0; i < 8; ++i) files.push_back(glowFile(i));
  std::vector<Particle> parts;
  // Life falls from 1 by 0.005 to 0.02 a frame, so a particle lasts roughly 50 to 200 frames
  // before it is placed anew. The count therefore stays at 7,000 throughout.
  auto respawn = [&](Particle& p) {
    p.x = rnd(-30, 30), p.y = rnd(-20, 20), p.z = rnd(10, 100);
    p.vx = rnd(-0.2f, 0.2f), p.vy = rnd(-0.2f, 0.2f), p.vz = rnd(-0.2f, 0.2f);
    p.angle = rnd(0, 360), p.spin = rnd(-5, 5), p.life = 1, p.decay = rnd(0.005f, 0.02f);
  };
  for (int i = 0; i < 7000; ++i) {
    // Cycling through the files gives each texture 875 sprites and each blend mode 3,500.
    const int k = i % 8;
    Particle p{};
    p.e = engLoadSprite(files[k].c_str(), k < 4 ? 1 : 2, 0);  // half additive, half alpha
    const float sc = rnd(0.3f, 1.2f);
    engScaleSprite(p.e, sc, sc);
    respawn(p);
    parts.push_back(p);
  }
  EngFont font = engLoadFont("Arial", 20, 0, 0, 0);
  engSetFont(font);

  std::vector<double> update, render, total;
  long frame = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (Particle& p : parts) {
      p.x += p.vx, p.y += p.vy, p.z += p.vz;
      p.angle += p.spin;
      p.life -= p.decay;
      // Respawning comes before the engine calls, so the alpha passed below is always above zero.
      if (p.life <= 0) respawn(p);
      engPositionEntity(p.e, p.x, p.y, p.z, 0);
      engRotateSprite(p.e, p.angle);
      engEntityAlpha(p.e, p.life);
    }
    for (EngEntity m : meshes) engTurnEntity(m, 0.5f, 1, 0, 0);
    engUpdateWorld(1);
    const auto t1 = std::chrono::steady_clock::now();
    engRenderWorld(1);  // the step's own frame: as the scene is
    engColor(255, 255, 255);
    char line[64];
    std::snprintf(line, sizeof line, "SCORE %ld", frame * 10);
    engText(10, 10, line, 0, 0);
    engText(400, 20, "LEVEL 3", 1, 0);
    engText(790 - engStringWidth("SHIELD 100"), 10, "SHIELD 100", 0, 0);
    engFlip(0);
    glFinish();
    const auto t2 = std::chrono::steady_clock::now();
    // Stored after t2 is taken, so growing these vectors is not part of the figures reported
    // below.
    update.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    render.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    total.push_back(std::chrono::duration<double, std::milli>(t2 - t0).count());
    ++frame;
  }
  // RENDER_FRAME_SHOT=out.bmp keeps a picture of the last frame, to look at what was measured.
  if (const char* shot = std::getenv("RENDER_FRAME_SHOT")) t::saveCanvas(shot);
  // Takes a copy because nth_element reorders its input. With 195 samples it returns index 97,
  // which has 97 on either side.
  auto median = [](std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
  };
  auto worst = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); };
  // Skip the first frames: they upload textures and buffers.
  if (total.size() > 10) {
    // The three vectors grow together, so one size check covers them all; the 200 frames leave 195
    // samples.
    update.erase(update.begin(), update.begin() + 5);
    render.erase(render.begin(), render.begin() + 5);
    total.erase(total.begin(), total.begin() + 5);
  }
  // Each median is taken on its own, so the update and render medians need not add up to the frame
  // median.
  state.counters["frame_median_ms"] = median(total);
  state.counters["frame_max_ms"] = worst(total);
  state.counters["update_median_ms"] = median(update);
  state.counters["render_flip_median_ms"] = median(render);
  state.counters["render_flip_max_ms"] = worst(render);
  engEnd();
}
// A fixed count keeps the library from choosing its own, so each run measures the same 200 frames
// of motion.
BENCHMARK(BM_RenderFullLoad)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
