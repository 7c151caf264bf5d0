// SPDX-License-Identifier: Zlib
// Geometry on the CPU side: the built-in shapes and the .x loader's cache, materials and
// texture paths.
#include "assets/assets.h"
#include "common/matchers.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <string>

using namespace engine3d;

namespace {

// Clockwise front faces (left-handed space) must face away from the shape's centre.
void expectOutwardAndClosed(const MeshData& m, const char* what) {
  ASSERT_EQ(m.parts.size(), 1u) << what;
  const SubMesh& p = m.parts[0];
  ASSERT_EQ(p.positions.size(), p.normals.size()) << what;
  ASSERT_EQ(p.uvs.size() / 2, p.positions.size() / 3) << what;
  ASSERT_FALSE(p.indices.empty()) << what;
  auto P = [&](std::uint32_t i) { return Vec3{p.positions[i * 3], p.positions[i * 3 + 1], p.positions[i * 3 + 2]}; };
  for (std::size_t t = 0; t < p.indices.size(); t += 3) {
    Vec3 a = P(p.indices[t]), b = P(p.indices[t + 1]), c = P(p.indices[t + 2]);
    Vec3 u{b.x - a.x, b.y - a.y, b.z - a.z}, w{c.x - a.x, c.y - a.y, c.z - a.z};
    Vec3 n{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
    Vec3 centre{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
    float area = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    ASSERT_GT(area, 1e-6f) << what << ": degenerate triangle " << t / 3;
    ASSERT_GT(n.x * centre.x + n.y * centre.y + n.z * centre.z, 0) << what << ": triangle " << t / 3 << " faces in";
  }
  for (float uv : p.uvs) {
    EXPECT_THAT(uv, InRange(0.f, 1.f)) << what;
  }
}

TEST(gl_render_shapes, CubeAndSphereFaceOutwardWithTextureCoordinates) {
  auto cube = cubeMesh();
  ASSERT_TRUE(cube);
  expectOutwardAndClosed(*cube, "cube");
  EXPECT_EQ(cube->parts[0].indices.size(), 36u);
  EXPECT_FLOAT_EQ(cube->boundsMin.x, -1);
  EXPECT_FLOAT_EQ(cube->boundsMax.z, 1);
  EXPECT_EQ(cubeMesh(), cube) << "shared by every cube";
  for (int seg : {3, 8, 16, 32}) {
    auto s = sphereMesh(seg);
    ASSERT_TRUE(s);
    expectOutwardAndClosed(*s, "sphere");
    for (std::size_t i = 0; i < s->parts[0].positions.size(); i += 3) {
      const float* v = &s->parts[0].positions[i];
      ASSERT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 1.f, 1e-5f);
    }
  }
  EXPECT_TRUE(sphereMesh(0)) << "nonsense segment counts still give a sphere";
  EXPECT_TRUE(sphereMesh(100000));
}

// A sphere is drawn with no more segments than its size on the canvas needs: the outline, a
// polygon of twice that many sides, within a quarter of a pixel of the circle; a lit one with
// corners at most 15 degrees apart; never more than it was made with, and more as it grows.
TEST(gl_render_shapes, SphereDetailFollowsItsSizeOnTheCanvas) {
  for (int made : {3, 8, 24, 32, 100})
    for (bool lit : {false, true}) {
      int before = 0;
      for (float px = 0.05f; px < 5000; px *= 1.1f) {
        SCOPED_TRACE("made " + std::to_string(made) + (lit ? " lit" : "") + " radius " + std::to_string(px));
        const int s = sphereSegmentsFor(made, px, lit);
        EXPECT_THAT(s, InRange(3, made));
        EXPECT_GE(s, before) << "a larger sphere gets no fewer segments";
        before = s;
        if (s == made) continue;
        EXPECT_LE(px * (1 - std::cos(3.14159265f / (2 * s))), 0.25f + 1e-4f) << "the outline strays";
        if (lit) {
          EXPECT_GE(s, 12) << "a lit sphere's corners 15 degrees apart at most";
        }
        EXPECT_EQ(sphereMesh(s)->sphereSegments, s);
      }
    }
  EXPECT_EQ(sphereSegmentsFor(24, 1e6f, false), 24);
  EXPECT_EQ(sphereSegmentsFor(500, 1e6f, false), 100) << "as sphereMesh clamps what it is made with";
}

TEST(gl_render_shapes, CopyIsDeepWithItsOwnUid) {
  auto cube = cubeMesh();
  auto copy = copyMesh(*cube);
  EXPECT_NE(copy->uid, cube->uid);
  copy->parts[0].positions[0] = 42;
  EXPECT_NE(cube->parts[0].positions[0], 42);
}

class gl_render_loader : public ::testing::Test {
 protected:
  void SetUp() override { ::mkdir("gl_render_models", 0755); }
  static void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
};

const char* kOneRedTriangle = R"(xof 0303txt 0032
Mesh tri {
 3;
 1.0;0.0;5.0;,
 1.0;1.0;5.0;,
 2.0;1.0;5.0;;
 1;
 3;0,1,2;;
 MeshTextureCoords {
  3;
  0.0;1.0;,
  0.0;0.0;,
  1.0;0.0;;
 }
 MeshMaterialList {
  1;
  1;
  0;;
  Material {
   1.0;0.0;0.0;0.5;;
   4.0;
   0.0;0.0;0.0;;
   0.0;0.0;0.25;;
   TextureFilename { "skin.bmp"; }
  }
 }
}
)";

TEST_F(gl_render_loader, KeepsTheFilesCoordinatesWindingAndMaterial) {
  write("gl_render_models/tri.x", kOneRedTriangle);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 24, SDL_PIXELFORMAT_RGB24);
  SDL_SaveBMP(s, "gl_render_models/skin.bmp");
  SDL_FreeSurface(s);

  auto m = loadMeshFile("gl_render_models/tri.x");
  ASSERT_TRUE(m);
  ASSERT_EQ(m->parts.size(), 1u);
  const SubMesh& p = m->parts[0];
  ASSERT_EQ(p.indices.size(), 3u);
  // Not mirrored: the triangle stays at +x and +z, in the file's order.
  const float expect[3][3] = {{1, 0, 5}, {1, 1, 5}, {2, 1, 5}};
  for (int k = 0; k < 3; ++k) {
    const std::uint32_t i = p.indices[k];
    EXPECT_FLOAT_EQ(p.positions[i * 3], expect[k][0]);
    EXPECT_FLOAT_EQ(p.positions[i * 3 + 1], expect[k][1]);
    EXPECT_FLOAT_EQ(p.positions[i * 3 + 2], expect[k][2]);
  }
  // Texture coordinates as written (v runs down the picture, as our textures are stored).
  EXPECT_FLOAT_EQ(p.uvs[p.indices[0] * 2 + 1], 1.f);
  EXPECT_FLOAT_EQ(p.uvs[p.indices[1] * 2 + 1], 0.f);
  EXPECT_FLOAT_EQ(m->boundsMin.x, 1);
  EXPECT_FLOAT_EQ(m->boundsMax.x, 2);
  EXPECT_FLOAT_EQ(m->boundsMin.z, 5);
  EXPECT_FLOAT_EQ(p.material.r, 1);
  EXPECT_FLOAT_EQ(p.material.g, 0);
  EXPECT_FLOAT_EQ(p.material.a, 0.5f);
  EXPECT_FLOAT_EQ(p.material.eb, 0.25f);
  ASSERT_TRUE(p.material.texture) << "found beside the model";
  EXPECT_EQ(p.material.texture->w, 4);
  EXPECT_EQ(p.material.texture->h, 2);
}

TEST_F(gl_render_loader, SharesGeometryPerFileAndRereadsARewrittenFile) {
  write("gl_render_models/shared.x", kOneRedTriangle);
  auto a = loadMeshFile("gl_render_models/shared.x");
  auto b = loadMeshFile("gl_render_models/shared.x");
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b) << "loaded once";
  std::string two = kOneRedTriangle;
  two.replace(two.find("2.0;1.0;5.0"), 11, "3.0;1.0;5.0");
  write("gl_render_models/shared.x", two);
  // Rewritten within the same clock tick it could keep its time stamp: move that a second on.
  struct stat st {};
  ASSERT_EQ(::stat("gl_render_models/shared.x", &st), 0);
  const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec + 1, st.st_mtim.tv_nsec}};
  ASSERT_EQ(::utimensat(AT_FDCWD, "gl_render_models/shared.x", times, 0), 0);
  auto c = loadMeshFile("gl_render_models/shared.x");
  ASSERT_TRUE(c);
  EXPECT_NE(c, a);
  EXPECT_FLOAT_EQ(c->boundsMax.x, 3);
  EXPECT_NE(c->uid, a->uid);
}

TEST_F(gl_render_loader, BadFilesGiveNothing) {
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(loadMeshFile("gl_render_models/missing.x"));
  write("gl_render_models/garbage.x", "this is not a model at all");
  EXPECT_FALSE(loadMeshFile("gl_render_models/garbage.x"));
  EXPECT_FALSE(loadMeshFile("gl_render_models"));  // a folder
  EXPECT_FALSE(loadMeshFile(""));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("gl_render_models/missing.x"), std::string::npos) << err;
  EXPECT_NE(err.find("gl_render_models/garbage.x"), std::string::npos) << err;
}

}  // namespace
