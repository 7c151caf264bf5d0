// SPDX-License-Identifier: Zlib
// Small hand-written models, one feature each, read in every encoding: text, binary with 32- and
// 64-bit floats, and both compressed (in small blocks, so that blocks refer back to each other).
#include "xfile/samples.h"
#include "xfile/support.h"

#include <SDL.h>

#include <cmath>
#include <functional>

using namespace xtest;
using xenc::Form;

namespace {

void expectNear(V3 a, V3 b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}


class Features : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A texture beside the models, named by several of them.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 24, SDL_PIXELFORMAT_RGB24);
    SDL_SaveBMP(s, dir().file("skin.bmp").c_str());
    std::filesystem::create_directories(dir().file("maps"));
    SDL_SaveBMP(s, dir().file("maps/hull.bmp").c_str());
    SDL_FreeSurface(s);
  }
  static Folder& dir() {
    static Folder f;
    return f;
  }
  // Loads `text` in every encoding and hands each result to `check`.
  static void everyForm(const std::string& name, const std::string& text,
                        const std::function<void(const MeshData&, const char*)>& check) {
    for (Form f : xenc::kForms) {
      SCOPED_TRACE(xenc::name(f));
      const std::string path = dir().write(name + ".x", xenc::encode(text, f, 64));
      Loaded l = load(path);
      ASSERT_TRUE(l.mesh) << xenc::name(f) << ": " << l.why;
      check(*l.mesh, xenc::name(f));
    }
  }
};

TEST_F(Features, OneTriangleWithEveryAttributeKeepsTheFilesSpaceAndMaterial) {
  everyForm("tri", xsamples::kTriangle, [](const MeshData& m, const char* form) {
    ASSERT_EQ(m.parts.size(), 1u);
    const SubMesh& p = m.parts[0];
    ASSERT_EQ(p.indices.size(), 3u);
    // Not mirrored and in the file's order: front faces wind clockwise in our left-handed space.
    expectNear(position(p, 0), {1, 0, 5}, form);
    expectNear(position(p, 1), {1, 1, 5}, form);
    expectNear(position(p, 2), {2, 1, 5}, form);
    for (int k = 0; k < 3; ++k) expectNear(normal(p, k), {0, 0, -1}, form);
    ASSERT_EQ(p.uvs.size(), 6u);
    EXPECT_FLOAT_EQ(p.uvs[p.indices[0] * 2 + 1], 1.f);  // v as written: runs down the picture
    EXPECT_FLOAT_EQ(p.uvs[p.indices[2] * 2], 1.f);
    ASSERT_EQ(p.colors.size(), 12u);
    const float* c0 = &p.colors[p.indices[0] * 4];
    const float* c1 = &p.colors[p.indices[1] * 4];
    const float* c2 = &p.colors[p.indices[2] * 4];
    EXPECT_EQ(std::vector<float>(c0, c0 + 4), (std::vector<float>{1, 0, 0, 1}));
    EXPECT_EQ(std::vector<float>(c1, c1 + 4), (std::vector<float>{1, 1, 1, 1})) << "unlisted: white";
    EXPECT_EQ(std::vector<float>(c2, c2 + 4), (std::vector<float>{0, 0, 1, 0.5f}));
    EXPECT_FLOAT_EQ(p.material.r, 1);
    EXPECT_FLOAT_EQ(p.material.g, 0);
    EXPECT_FLOAT_EQ(p.material.a, 0.5f);
    EXPECT_FLOAT_EQ(p.material.eb, 0.25f);
    EXPECT_FLOAT_EQ(p.material.shininess, 4);
    ASSERT_TRUE(p.material.texture) << "found beside the model";
    EXPECT_EQ(p.material.texture->w, 4);
    EXPECT_FLOAT_EQ(m.boundsMin.x, 1);
    EXPECT_FLOAT_EQ(m.boundsMax.x, 2);
    EXPECT_FLOAT_EQ(m.boundsMax.z, 5);
  });
}

// Exporters differ in separators, names and spacing; all of these say the same thing.
TEST_F(Features, SeparatorNameAndSpacingStylesOfExportersReadAlike) {
  const std::vector<std::string> bodies = {
      // commas between coordinates, a data object with a GUID, no spaces
      "Mesh{<00000000-0000-0000-0000-000000000000>3;1.0,0.0,5.0;,1.0,1.0,5.0;,2.0,1.0,5.0;;1;3;0,1,2;;}",
      // one value a line, no name, everything on separate lines, trailing separators doubled
      "Mesh\n{\n3\n;\n1.0\n;\n0.0\n;\n5.0\n;;\n1.0;\n1.0;\n5.0;;\n2.0;1.0;5.0;;;\n1;\n3;\n0;\n1;\n2;;;\n}\n",
      // names with dots and dashes, comments between values
      "Frame Scene.Root-1 {\n Mesh mesh.001 { 3; // vertices\n 1.0; 0.0; 5.0;, # first\n 1.0; 1.0; 5.0;,\n"
      " 2.0; 1.0; 5.0;;\n 1; 3; 0, 1, 2;;\n }\n}\n",
  };
  for (const auto& b : bodies) {
    SCOPED_TRACE(b);
    everyForm("styles", "xof 0303txt 0032\n" + b, [](const MeshData& m, const char* form) {
      ASSERT_EQ(m.parts.size(), 1u);
      const SubMesh& p = m.parts[0];
      ASSERT_EQ(p.indices.size(), 3u);
      expectNear(position(p, 0), {1, 0, 5}, form);
      expectNear(position(p, 1), {1, 1, 5}, form);
      expectNear(position(p, 2), {2, 1, 5}, form);
      // No normals in the file: the face's own, pointing out of its clockwise front.
      expectNear(normal(p, 0), {0, 0, -1}, form);
      EXPECT_TRUE(p.uvs.empty());
      EXPECT_TRUE(p.colors.empty());
      EXPECT_FLOAT_EQ(p.material.r, 1) << "no material list: plain white";
      EXPECT_FALSE(p.material.texture);
    });
  }
}

TEST_F(Features, FrameMatricesApplyChildFirstAndTurnNormals) {
  // Outer frame: move by (10, 0, 0). Inner: scale x by 2 and turn 90 degrees about z (x -> y).
  const std::string text = R"(xof 0303txt 0032
Frame Outer {
 FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 10.0,0.0,0.0,1.0;; }
 Frame Inner {
  FrameTransformMatrix { 0.0,2.0,0.0,0.0, -1.0,0.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; }
  Mesh {
   3; 1.0;0.0;0.0;, 0.0;1.0;0.0;, 0.0;0.0;1.0;;
   1; 3;0,1,2;;
   MeshNormals { 1; 1.0;0.0;0.0;; 1; 3;0,0,0;; }
  }
 }
}
)";
  everyForm("frames", text, [](const MeshData& m, const char* form) {
    ASSERT_EQ(m.parts.size(), 1u);
    const SubMesh& p = m.parts[0];
    // p' = p * Inner * Outer, row vectors: (1,0,0) -> (0,2,0) -> (10,2,0); (0,1,0) -> (-1,0,0) -> (9,0,0).
    expectNear(position(p, 0), {10, 2, 0}, form);
    expectNear(position(p, 1), {9, 0, 0}, form);
    expectNear(position(p, 2), {10, 0, 1}, form);
    // A normal turns with the frame and stays of unit length (the inverse transpose, normalised).
    expectNear(normal(p, 0), {0, 1, 0}, form);
  });
}

TEST_F(Features, AMirroringFrameTurnsTheFacesRoundSoTheyStillFaceOut) {
  const std::string text = R"(xof 0303txt 0032
Frame Mirror {
 FrameTransformMatrix { -1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; }
 Mesh { 3; 1.0;0.0;5.0;, 1.0;1.0;5.0;, 2.0;1.0;5.0;; 1; 3;0,1,2;; }
}
)";
  everyForm("mirror", text, [](const MeshData& m, const char* form) {
    const SubMesh& p = m.parts[0];
    expectNear(position(p, 0), {-2, 1, 5}, form);
    expectNear(position(p, 1), {-1, 1, 5}, form);
    expectNear(position(p, 2), {-1, 0, 5}, form);
    expectNear(normal(p, 0), {0, 0, -1}, form);
  });
}

TEST_F(Features, MeshesShareAPartPerMaterialAndReferencesResolve) {
  // A material of its own, used by reference from two meshes; one mesh also has an inline one; a
  // mesh outside the frames drawn by reference from two frames; a reference to nothing is white.
  const std::string text = R"(xof 0303txt 0032
Material Blue { 0.0;0.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }
Mesh Unit { 3; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;; 1; 3;0,1,2;;
 MeshMaterialList { 1; 1; 0;; { Blue } } }
Frame A {
 FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,10.0,1.0;; }
 { Unit }
 Mesh Own { 4; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;, 1.0;1.0;0.0;;
  2; 3;0,1,2;, 3;1,3,2;;
  MeshMaterialList { 3; 2; 0, 2;;
   { Blue }
   Material Green { 0.0;1.0;0.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }
   { NoSuchMaterial }
  }
 }
}
Frame B {
 FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,20.0,1.0;; }
 { Unit }
}
)";
  everyForm("refs", text, [](const MeshData& m, const char* form) {
    ASSERT_EQ(m.parts.size(), 2u) << form;
    // Blue first (a material of its own), then white (the unresolved reference). Green is unused.
    const SubMesh& blue = m.parts[0];
    EXPECT_FLOAT_EQ(blue.material.b, 1);
    EXPECT_FLOAT_EQ(blue.material.r, 0);
    // In drawing order: Unit in frame A (z 10), Own's first face there, then Unit in frame B (z 20);
    // nothing at z 0, as Unit is drawn where it is referenced.
    ASSERT_EQ(blue.indices.size(), 9u) << form;
    EXPECT_FLOAT_EQ(position(blue, 0).z, 10);
    expectNear(position(blue, 4), {0, 1, 10}, form);
    EXPECT_FLOAT_EQ(position(blue, 6).z, 20);
    const SubMesh& white = m.parts[1];
    EXPECT_FLOAT_EQ(white.material.r, 1);
    EXPECT_FLOAT_EQ(white.material.g, 1);
    ASSERT_EQ(white.indices.size(), 3u);
    expectNear(position(white, 1), {1, 1, 10}, form);
    EXPECT_FLOAT_EQ(m.boundsMin.z, 10);
    EXPECT_FLOAT_EQ(m.boundsMax.z, 20);
  });
}

TEST_F(Features, FacesOfAnySizeAreFannedAndPointsAndLinesDropped) {
  const std::string text = R"(xof 0303txt 0032
Mesh {
 6; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;1.0;0.0;, 1.0;0.0;0.0;, 0.5;-1.0;0.0;, 9.0;9.0;9.0;;
 4;
 5;0,1,2,3,4;,
 1;5;,
 2;5,0;,
 4;0,1,2,3;;
}
)";
  everyForm("ngon", text, [](const MeshData& m, const char* form) {
    const SubMesh& p = m.parts[0];
    const std::vector<std::vector<float>> fan = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {1, 0, 0},
                                                 {0, 0, 0}, {1, 0, 0}, {0.5f, -1, 0}};
    ASSERT_EQ(p.indices.size(), (3u + 2u) * 3) << "three from the pentagon, two from the quad";
    for (std::size_t k = 0; k < fan.size(); ++k) expectNear(position(p, k), {fan[k][0], fan[k][1], fan[k][2]}, form);
    EXPECT_FLOAT_EQ(m.boundsMax.x, 1) << "the point and the line draw nothing";
  });
}

TEST_F(Features, SharedCornersBecomeOneVertexAndMissingNormalsAreSmoothed) {
  // Two triangles meeting along an edge at a right angle; no normals in the file.
  const std::string text = R"(xof 0303txt 0032
Mesh {
 4; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;, 0.0;0.0;-1.0;;
 2; 3;0,1,2;, 3;0,3,1;;
}
)";
  everyForm("smooth", text, [](const MeshData& m, const char* form) {
    const SubMesh& p = m.parts[0];
    ASSERT_EQ(p.indices.size(), 6u);
    EXPECT_EQ(p.positions.size(), 4u * 3) << "the two shared corners are one vertex each";
    EXPECT_EQ(p.indices[0], p.indices[3]);
    EXPECT_EQ(p.indices[1], p.indices[5]);
    const float h = std::sqrt(0.5f);
    expectNear(normal(p, 0), {h, 0, -h}, form);  // the average of the two faces' normals
    expectNear(normal(p, 2), {0, 0, -1}, form);  // only on the first face
    expectNear(normal(p, 4), {1, 0, 0}, form);   // only on the second
  });
}

TEST_F(Features, AnimationSkinningAndUnknownObjectsAreSkippedUnread) {
  // Skin weights naming vertices far past the mesh, nested animation, an unknown object holding
  // braces in strings and garbage: none of it is read, and the mesh comes out as without it.
  const std::string text = R"(xof 0303txt 0032
AnimTicksPerSecond { 4800; }
Frame Root {
 Mesh Body {
  3; 1.0;0.0;5.0;, 1.0;1.0;5.0;, 2.0;1.0;5.0;;
  1; 3;0,1,2;;
  XSkinMeshHeader { 1; 2; 1; }
  SkinWeights { "Bone"; 3; 0, 400000000, 4294967295; 1.0; 1.0; 1.0;
   1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;; }
  VertexDuplicationIndices { 3; 3; 0, 1, 2; }
  DeclData { 1; 2;0;3;0;; 6; 1,2,3,4,5,6; }
  SomethingNew Thing { "a } in a string"; { NotAReference 1 2 3 } Nested { Deeper { x; } } }
 }
 Frame Bone { FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; } }
}
AnimationSet Walk {
 Animation { { Bone } AnimationKey { 4; 1; 0; 16; 1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;;; } }
}
)";
  everyForm("skinned", text, [](const MeshData& m, const char* form) {
    ASSERT_EQ(m.parts.size(), 1u);
    const SubMesh& p = m.parts[0];
    ASSERT_EQ(p.indices.size(), 3u);
    expectNear(position(p, 0), {1, 0, 5}, form);
    expectNear(position(p, 2), {2, 1, 5}, form);
  });
}

TEST_F(Features, TexturePathsUseSlashesAndTheModelsFolder) {
  const std::string text = R"(xof 0303txt 0032
Mesh { 3; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;; 1; 3;0,1,2;;
 MeshTextureCoords { 3; 0.0;0.0;, 0.0;1.0;, 1.0;0.0;; }
 MeshMaterialList { 1; 1; 0;;
  Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;
   TextureFileName { "maps\\hull.bmp"; } } } }
)";
  everyForm("paths", text, [](const MeshData& m, const char* form) {
    ASSERT_TRUE(m.parts[0].material.texture) << form;
    EXPECT_EQ(m.parts[0].material.texture->file, dir().file("maps/hull.bmp"));
  });
  // A texture that is missing leaves the model drawn untextured, with the texture's own message.
  std::string missing = text;
  missing.replace(missing.find("maps\\\\hull.bmp"), 14, "none.bmp");
  ::testing::internal::CaptureStderr();
  Loaded l = load(dir().write("nomap.x", xenc::bytes(missing)));
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(l.mesh) << l.why;
  EXPECT_FALSE(l.mesh->parts[0].material.texture);
  EXPECT_NE(err.find(dir().file("none.bmp")), std::string::npos) << err;
}

TEST_F(Features, UndefinedNumbersOfOldExportersReadAsZero) {
  const std::string text =
      "xof 0302txt 0064\nMesh { 3; 1.#IND00;0.0;5.0;, -1.#QNAN0;1.0;5.0;, 2.0;1.0;5.0;; 1; 3;0,1,2;; }\n";
  Loaded l = load(dir().write("ind.x", xenc::bytes(text)));
  ASSERT_TRUE(l.mesh) << l.why;
  EXPECT_FLOAT_EQ(position(l.mesh->parts[0], 0).x, 0);
  EXPECT_FLOAT_EQ(position(l.mesh->parts[0], 1).x, 0);
}

}  // namespace
