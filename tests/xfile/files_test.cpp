// SPDX-License-Identifier: Zlib
// Model files as files: what a failed load leaves behind (a remembered failure, nothing more), what
// is said about it, and things that are not regular files in a model's or a texture's place.
#include "common/alloc_watch.h"
#include "xfile/support.h"

#include <SDL.h>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

using namespace xtest;

namespace {

const std::string kModel = R"(xof 0303txt 0032
Mesh {
 3; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;;
 1; 3;0,1,2;;
 MeshTextureCoords { 3; 0.0;0.0;, 0.0;1.0;, 1.0;0.0;; }
 MeshMaterialList { 1; 1; 0;; Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;
  TextureFilename { "tex.bmp"; } } }
}
)";

class Files : public ::testing::Test {
 protected:
  void SetUp() override { engine3d::clearMeshCache(); }
  void TearDown() override { engine3d::clearAssetCaches(); }
  Folder dir;
};

TEST_F(Files, AFailureIsRememberedUntilTheFileChanges) {
  std::string bad = kModel;
  bad.replace(bad.find("3;0,1,2;;"), 9, "3;0,1,7;;");  // same size as the good one
  const std::string path = dir.write("m.x", xenc::bytes(bad));
  const std::string tex = dir.file("tex.bmp");
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 24, SDL_PIXELFORMAT_RGB24);
  SDL_SaveBMP(s, tex.c_str());
  SDL_FreeSurface(s);
  std::string why;
  EXPECT_FALSE(engine3d::loadMeshFile(path, why));
  const std::string first = why;
  EXPECT_NE(first.find("face 0 names vertex 7 of 3"), std::string::npos) << first;
  // Good bytes of the same size under the same time stamp: still the remembered failure, not read.
  const auto stamp = std::filesystem::last_write_time(path);
  dir.write("m.x", xenc::bytes(kModel));
  std::filesystem::last_write_time(path, stamp);
  why.clear();
  EXPECT_FALSE(engine3d::loadMeshFile(path, why));
  EXPECT_EQ(why, first);
  // Changed: read again.
  std::filesystem::last_write_time(path, stamp + std::chrono::seconds(1));
  why.clear();
  EXPECT_TRUE(engine3d::loadMeshFile(path, why)) << why;
}

TEST_F(Files, EachFailedLoadSaysOnceWhichFileAndWhy) {
  const std::string path = dir.write("cut.x", xenc::bytes(kModel.substr(0, 60)));
  ::testing::internal::CaptureStderr();
  const EngEntity e = engLoadMesh(path.c_str(), 0);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(e, 0u);
  EXPECT_EQ(err, "engine3d: cannot load mesh " + path +
                     ": line 3: expected a vertex coordinate, found the end of the file\n");
}

// A damaged model asked for again and again (as rocks are, every few steps): the first failure is
// remembered, and every later ask holds no more memory than before it.
TEST_F(Files, AskingAgainForAFailedModelHoldsNothingMore) {
  std::ifstream in(std::string(SC_RUN_DIR) + "/ships/asteroid.x", std::ios::binary);
  const std::string rock{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GT(rock.size(), 1000u);
  const std::string path = dir.write("asteroid.x", xenc::bytes(rock.substr(0, rock.size() / 2)));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(engLoadMesh(path.c_str(), 0), 0u);
  const long long before = allocwatch::held();
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(engLoadMesh(path.c_str(), 0), 0u);
  const long long after = allocwatch::held();
  const std::string err = ::testing::internal::GetCapturedStderr();
  // A few bytes of slack for anything the runtime keeps on first use; a leak or a growing cache
  // holds at least a string per ask.
  EXPECT_LT(after - before, 1024) << "held " << after - before << " bytes more after 1000 asks";
  EXPECT_NE(err.find("cannot load mesh " + path + ": line "), std::string::npos) << err.substr(0, 300);
}

TEST_F(Files, NotRegularFilesAreRefusedWithoutBlocking) {
  const std::string fifo = dir.file("fifo.x");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string why;
  std::shared_ptr<MeshData> m;
  EXPECT_TRUE(finishesWithoutBlocking(fifo, [&] { m = engine3d::loadMeshFile(fifo, why); }));
  EXPECT_FALSE(m);
  EXPECT_EQ(why, "not a regular file");
  EXPECT_FALSE(engine3d::loadMeshFile(dir.path(), why));
  EXPECT_EQ(why, "is a folder");
  EXPECT_FALSE(engine3d::loadMeshFile(dir.file("none.x"), why));
  EXPECT_EQ(why, "No such file or directory");
  EXPECT_FALSE(engine3d::loadMeshFile("", why));
  EXPECT_EQ(why, "no file name");

  // Pictures too, and the texture a model names: the model loads, drawn untextured.
  const std::string tex = dir.file("tex.bmp");
  ASSERT_EQ(::mkfifo(tex.c_str(), 0600), 0);
  EXPECT_TRUE(finishesWithoutBlocking(tex, [&] { EXPECT_FALSE(engine3d::loadImageFile(tex, why)); }));
  EXPECT_EQ(why, "not a regular file");
  EXPECT_TRUE(finishesWithoutBlocking(tex, [&] { EXPECT_FALSE(engine3d::loadTextureFile(tex, 1, why)); }));
  const std::string model = dir.write("textured.x", xenc::bytes(kModel));
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(finishesWithoutBlocking(tex, [&] { m = engine3d::loadMeshFile(model, why); }));
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(m) << why;
  EXPECT_FALSE(m->parts[0].material.texture);
  EXPECT_EQ(err, "engine3d: cannot load texture " + tex + ": not a regular file\n");
}

}  // namespace
