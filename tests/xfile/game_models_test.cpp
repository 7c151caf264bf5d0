// SPDX-License-Identifier: Zlib
// The game's 20 models come out as they did from the reader the engine used before its own: the
// figures below were taken from that reader (counts, bounds, and the two checksums of
// xfile/figures.h). They must hold for the files as the generator writes them and, as the same
// data, in the binary and compressed encodings.
#include "xfile/figures.h"
#include "xfile/support.h"

#include <fstream>
#include <iterator>

using namespace xtest;

namespace {

// One model's expected result. Apart from the file name, its fields mirror figures::Figures, and
// expectRecorded compares the two field by field.
struct Recorded {
  // Relative to SC_RUN_DIR, folder included; the encoding test strips the folder with baseName
  // when it writes its copies.
  const char* file;
  std::size_t parts, vertices, triangles;
  // Compared with the bounds the mesh itself reports; figures::of does not recompute them from the
  // positions.
  float lo[3], hi[3];
  std::uint64_t corners, layout;
};

// Each row belongs to the exact content of its model file: moving a vertex by 0.0001 or more
// changes both checksums, so an edited model needs its row taken again.
const Recorded kRecorded[] = {
    {"ships/shippl.x", 6, 592, 298, {-1.6979, -0.1700, -2.0000}, {1.6979, 0.9685, 2.1500}, 0xe416fa2b3fd080deull, 0x8af4b1a54eb422f0ull},
    {"ships/enemy1.x", 5, 412, 202, {-1.2296, -0.7097, -1.3500}, {1.2296, 0.9163, 1.6250}, 0x868b0fb19ebf04daull, 0xd04b32939de4e7b2ull},
    {"ships/enemy2.x", 5, 696, 352, {-2.0500, -0.1750, -1.7000}, {2.0500, 0.9717, 1.5000}, 0x1ca5b74689336042ull, 0x5242c2b053029342ull},
    {"ships/enemy3.x", 5, 844, 408, {-1.1772, -0.4801, -1.3000}, {1.1772, 0.6680, 1.1250}, 0x48259a2ed8ac2453ull, 0x6be7b37671cd97b0ull},
    {"ships/enemy4.x", 5, 492, 248, {-0.8627, -0.8627, -1.2500}, {0.8627, 0.8627, 1.6250}, 0x5c6c59bd99cb1f25ull, 0xb242ef8b42fccfbdull},
    {"ships/enemy5.x", 5, 524, 268, {-1.5700, -0.6000, -1.8000}, {1.5700, 0.7400, 3.0000}, 0x2aa4834f0fc23277ull, 0x5980ae299180fcd1ull},
    {"ships/enemy6.x", 5, 594, 284, {-1.0886, -0.3234, -1.9200}, {1.0886, 0.4600, 2.0000}, 0xe5e05b0d9cd3db35ull, 0x0de2b1aa8bfb8c51ull},
    {"ships/enemy7.x", 5, 758, 376, {-2.0300, -0.6929, -1.8005}, {2.0300, 1.0657, 2.0000}, 0x7b010c7280514020ull, 0xca7b8abd4693754eull},
    {"ships/enemy8.x", 5, 434, 204, {-1.2900, -0.6848, -2.7200}, {1.2900, 0.4200, 0.7500}, 0x11a35b45905ea4f9ull, 0x1058446d546951cdull},
    {"ships/enemy9.x", 5, 450, 228, {-1.5500, -0.0234, -1.9200}, {1.5500, 1.1000, 2.1250}, 0x30bdcdfca61e460aull, 0x18fe34ad36d74614ull},
    {"ships/enemy10.x", 5, 674, 352, {-2.0000, -2.3696, -1.9200}, {2.0000, 0.8400, 2.0500}, 0x756a4824d78c9b1aull, 0x3ce624346e8f1cfbull},
    {"ships/enemy11.x", 5, 604, 282, {-1.7500, -0.4000, -1.6000}, {1.7500, 1.1848, 2.0000}, 0x9784a7ab960ed02cull, 0xf9a2ec3115edbc73ull},
    {"ships/enemy12.x", 6, 856, 424, {-3.8200, -2.5500, -4.0000}, {3.8200, 1.2800, 1.5000}, 0x4614237c5e67e092ull, 0x35484823917361f6ull},
    {"ships/enemy13.x", 5, 572, 282, {-1.0400, -1.0864, -1.2000}, {1.0400, 1.0864, 2.0000}, 0x03b9376479abee77ull, 0x89437b439d45073full},
    {"ships/enemy14.x", 5, 534, 256, {-0.9900, -0.2400, -0.9176}, {0.9900, 0.5000, 2.0000}, 0x9a90984212517344ull, 0x444bbfe3a0428a76ull},
    {"ships/enemy15.x", 5, 398, 200, {-0.9000, -0.6663, -2.4200}, {0.9000, 0.6663, 2.0000}, 0x9a2f5a2586f0419bull, 0x09508f45f581e1d8ull},
    {"ships/boss.x", 7, 1394, 696, {-9.1500, -5.1000, -3.9840}, {9.1500, 4.6000, 8.0000}, 0x6e198a219c63686bull, 0xf9c5dc35472871d9ull},
    {"ships/bcannon.x", 4, 592, 292, {-1.5706, -1.4126, -5.2000}, {1.5706, 1.4126, 1.5000}, 0xc4deb13e4c9d8b54ull, 0x9effc6bbf95d3f0cull},
    {"ships/asteroid.x", 3, 960, 320, {-0.9776, -0.9723, -1.0768}, {0.9686, 0.9912, 1.0675}, 0x60b68012852d1714ull, 0xbdf7b422eade30e5ull},
    {"ships/asteroidsm.x", 3, 240, 80, {-0.5057, -0.4958, -0.5249}, {0.4969, 0.4924, 0.4769}, 0x90e703d8d3500b1dull, 0x26d6f8117eaa8b73ull},
};

// Binary mode keeps every byte as stored. A file that cannot be opened yields an empty string, not
// an error.
std::string readText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Uses only EXPECT checks, so one run reports every figure that differs; `what` tells which model,
// and which encoding, it was.
void expectRecorded(const MeshData& m, const Recorded& r, const std::string& what) {
  const figures::Figures f = figures::of(m);
  EXPECT_EQ(f.parts, r.parts) << what;
  EXPECT_EQ(f.vertices, r.vertices) << what;
  EXPECT_EQ(f.triangles, r.triangles) << what;
  for (int k = 0; k < 3; ++k) {
    // The table holds bounds to four decimals, so a recorded value may be off by half of the last
    // one: -1.6979 stands for -1.69795 to -1.69785.
    EXPECT_NEAR(f.lo[k], r.lo[k], 5e-5f) << what;
    EXPECT_NEAR(f.hi[k], r.hi[k], 5e-5f) << what;
  }
  EXPECT_EQ(f.corners, r.corners) << what << ": what is drawn differs";
  // When this fails alone, the triangles still draw the same but the stored arrays differ, for
  // example in vertex order.
  EXPECT_EQ(f.layout, r.layout) << what << ": the vertex or index layout differs";
}

TEST(GameModels, ComeOutAsRecordedBeforeTheSwitch) {
  for (const Recorded& r : kRecorded) {
    const std::string path = std::string(SC_RUN_DIR) + "/" + r.file;
    Loaded l = load(path);
    // Must be an ASSERT, since the next line dereferences the mesh; a failure here also ends the
    // test before the remaining models.
    ASSERT_TRUE(l.mesh) << r.file << ": " << l.why;
    expectRecorded(*l.mesh, r, r.file);
  }
}

TEST(GameModels, ReadTheSameInEveryEncoding) {
  Folder dir;
  // The textures the models name, beside the copies.
  std::filesystem::copy(std::string(SC_RUN_DIR) + "/ships/panel.bmp", dir.file("panel.bmp"));
  // Needed for the checksums too: addMaterial hashes the texture's base name, or an empty string
  // if the material has no texture. Only the base name counts, so loading from another folder
  // changes nothing.
  std::filesystem::copy(std::string(SC_RUN_DIR) + "/ships/rock.bmp", dir.file("rock.bmp"));
  for (const Recorded& r : kRecorded) {
    const std::string text = readText(std::string(SC_RUN_DIR) + "/" + r.file);
    // Plain text is left out because the test above already loads the files in that form.
    for (xenc::Form f : {xenc::Form::Binary, xenc::Form::Binary64, xenc::Form::TextZip, xenc::Form::BinaryZip}) {
      // A model's four encodings overwrite one another at the same path, so each check counts only
      // if load reads the file just written.
      const std::string path = dir.write(figures::baseName(r.file), xenc::encode(text, f));
      Loaded l = load(path);
      ASSERT_TRUE(l.mesh) << r.file << " (" << xenc::name(f) << "): " << l.why;
      expectRecorded(*l.mesh, r, std::string(r.file) + " (" + xenc::name(f) + ")");
    }
  }
}

}  // namespace
