// SPDX-License-Identifier: Zlib
// Damaged models: every one gives no mesh and a reason that says where it went wrong, reads and
// writes nothing out of bounds (the sanitizers watch), never sizes anything by a count the file
// cannot back, and ends.
#include "common/alloc_watch.h"
#include "xfile/samples.h"
#include "xfile/support.h"
#include "xfile/well_formed.h"

#include <fstream>
#include <iterator>
#include <random>

using namespace xtest;
using xenc::Form;
using xsamples::kGood;
using xsamples::kHead;

namespace {

struct Watched {
  Loaded result;
  std::size_t largest;
};
Watched loadWatched(const std::string& path) {
  engine3d::clearMeshCache();
  Watched w;
  allocwatch::start();
  w.result.mesh = engine3d::loadMeshFile(path, w.result.why);
  w.largest = allocwatch::stop();
  return w;
}
// The same from memory, for the many-file cases (the reader is the same; the file is not needed).
Watched readWatched(const xenc::Bytes& b) {
  Watched w;
  allocwatch::start();
  w.result.mesh = engine3d::readMeshBytes(b.data(), b.size(), "memory.x", w.result.why);
  w.largest = allocwatch::stop();
  return w;
}


class Damaged : public ::testing::Test {
 protected:
  Folder dir;
};

TEST_F(Damaged, TheGoodFileLoadsInEveryForm) {
  for (Form f : xenc::kForms) {
    Loaded l = load(dir.write("good.x", xenc::encode(kGood, f, 64)));
    ASSERT_TRUE(l.mesh) << xenc::name(f) << ": " << l.why;
    EXPECT_EQ(l.mesh->parts[0].indices.size(), 6u);
  }
}

// Cut at every byte, in every form: a failure each time (a cut in the trailing newline aside),
// with a reason.
TEST_F(Damaged, CutShortAtEveryByte) {
  for (Form f : xenc::kForms) {
    const xenc::Bytes whole = xenc::encode(kGood, f, 64);
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
      Watched w = readWatched(xenc::Bytes(whole.begin(), whole.begin() + cut));
      if (f == Form::Text && cut == whole.size() - 1) continue;  // only the last newline is gone
      EXPECT_FALSE(w.result.mesh) << xenc::name(f) << " cut at " << cut;
      EXPECT_FALSE(w.result.why.empty()) << xenc::name(f) << " cut at " << cut;
      EXPECT_LT(w.largest, 64 * 1024u) << xenc::name(f) << " cut at " << cut;
    }
  }
}

// Single bytes changed all over, in every form: whatever happens, it ends without harm.
TEST_F(Damaged, BytesChangedAnywhere) {
  std::mt19937 rng(1234);
  for (Form f : xenc::kForms) {
    const xenc::Bytes whole = xenc::encode(kGood, f, 64);
    for (int round = 0; round < 300; ++round) {
      xenc::Bytes b = whole;
      const int flips = 1 + round % 4;
      for (int k = 0; k < flips; ++k) b[rng() % b.size()] = static_cast<std::uint8_t>(rng());
      Watched w = readWatched(b);
      EXPECT_TRUE(w.result.mesh || !w.result.why.empty()) << xenc::name(f) << " round " << round;
      EXPECT_LT(w.largest, 1024 * 1024u) << xenc::name(f) << " round " << round;
    }
  }
}

struct Case {
  const char* what;
  std::string text;  // the whole file
  const char* reason;  // a part of the expected reason
  bool textOnly = false;
  bool placed = true;  // the reason names a line or byte offset
};

std::string replaced(std::string s, const std::string& from, const std::string& to) {
  const auto at = s.find(from);
  if (at == std::string::npos) ADD_FAILURE() << "no \"" << from << "\" to replace";
  else s.replace(at, from.size(), to);
  return s;
}

TEST_F(Damaged, EachDamageGivesItsReasonAndPlace) {
  const std::string deep = [] {
    std::string s = kHead;
    for (int i = 0; i < 200; ++i) s += "Frame f" + std::to_string(i) + " {\n";
    for (int i = 0; i < 200; ++i) s += "}\n";
    return s;
  }();
  const std::vector<Case> cases = {
      {"an empty file", "", "no \"xof \" header"},
      {"not a model", "this is not a model at all", "no \"xof \" header"},
      {"an unknown encoding", "xof 0303abcd0032\nMesh {}", "unknown encoding \"abcd\""},
      {"an unknown float size", "xof 0303txt 0016\nMesh {}", "unknown float size \"0016\""},
      {"another version", "xof 0404txt 0032\nMesh {}", "unknown format version \"0404\""},
      {"nothing in it", kHead, "holds no mesh", false, false},
      {"a mesh without faces", kHead + "Mesh { 1; 0.0;0.0;0.0;; 0; }", "holds no faces", false, false},
      {"a matrix that overflows",
       kHead + "Frame F { FrameTransformMatrix { 1e30,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; }\n"
               "Mesh { 3; 1e30;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;; 1; 3;0,1,2;; } }",
       "a frame's matrix puts a vertex out of range", false, false},
      // Separators are not trusted to shape the data, so one vertex too many shows where the counts
      // stop agreeing.
      {"a vertex count one too large", replaced(kGood, "4; 0.0;0.0;0.0;,", "5; 0.0;0.0;0.0;,"),
       "line 7: the normals give 2 faces for the mesh's 1"},
      {"a face index out of range", replaced(kGood, "3;0,2,3;;", "3;0,2,4;;"), "line 6: face 1 names vertex 4 of 4"},
      {"a face count of 2^32 - 1", replaced(kGood, "2; 3;0,1,2;,", "4294967295; 3;0,1,2;,"),
       "the face count is 4294967295, more than the rest of the file can hold"},
      {"a count past 2^32", replaced(kGood, "4; 0.0", "4294967296; 0.0"), "line 5: the vertex count is too large",
       true},
      {"a 2 GB vertex count in a short file", kHead + "Mesh { 715827882; 1.0;2.0;3.0;; }",
       "the vertex count is 715827882, more than"},
      {"a face of 2^32 - 1 corners", replaced(kGood, "3;0,2,3;;", "4294967295;0,2,3;;"),
       "a face's vertex count is 4294967295"},
      {"normals for other faces", replaced(kGood, "2; 3;0,0,0;, 3;0,0,0;;", "1; 3;0,0,0;;"),
       "the normals give 1 faces for the mesh's 2"},
      {"a normal face of other size", replaced(kGood, "3;0,0,0;, 3;0,0,0;;", "3;0,0,0;, 4;0,0,0,0;;"),
       "normal face 1 has 4 corners, the face 3"},
      {"a normal index out of range", replaced(kGood, "3;0,0,0;, 3;0,0,0;;", "3;0,0,0;, 3;0,1,0;;"),
       "normal face 1 names normal 1 of 1"},
      {"a normal count of 2^32 - 1", replaced(kGood, "MeshNormals { 1;", "MeshNormals { 4294967295;"),
       "the normal count is 4294967295"},
      {"texture coordinates for other vertices", replaced(kGood, "MeshTextureCoords { 4;", "MeshTextureCoords { 3;"),
       "the mesh has 4 vertices but 3 texture coordinates"},
      {"a colour for no vertex", replaced(kGood, "{ 1; 3;1.0", "{ 1; 7;1.0"), "a vertex colour names vertex 7 of 4"},
      {"a colour count of 2^32 - 1", replaced(kGood, "{ 1; 3;1.0", "{ 4294967295; 3;1.0"),
       "the vertex colour count is 4294967295"},
      {"a material index out of range", replaced(kGood, "2; 0, 0;;", "2; 0, 1;;"), "face 1 names material 1 of 1"},
      {"face materials for other faces", replaced(kGood, "2; 0, 0;;", "3; 0, 0, 0;;"),
       "the material list gives 3 face materials for 2 faces"},
      {"a material count of 2^32 - 1", replaced(kGood, "MeshMaterialList { 1;", "MeshMaterialList { 4294967295;"),
       "the material count is 4294967295"},
      {"a number that is not one", replaced(kGood, "1.0;1.0;0.0;,", "1.0;1.x;0.0;,"), "line 5: a vertex coordinate is not a finite number: \"1.x\"",
       true},
      {"infinity", replaced(kGood, "1.0;1.0;0.0;,", "1.0;-inf;0.0;,"), "a vertex coordinate is not a finite number",
       true},
      {"a float too large", replaced(kGood, "1.0;1.0;0.0;,", "1.0;1e39;0.0;,"), "not a finite number"},
      {"a float where a count stands", replaced(kGood, "2; 3;0,1,2;,", "2.5; 3;0,1,2;,"), "expected the face count"},
      {"a string not closed", replaced(kGood, "Material {", "Odd { \"open "), "a string is not closed", true},
      {"a guid not closed", kHead + "Mesh { <0000 3; }", "a <guid> is not closed", true},
      {"a brace too many", kGood + "}\n", "line 13: a \"}\" closes nothing"},
      {"a brace too few", replaced(kGood, "0.0;0.0;0.0;; } }\n }\n}", "0.0;0.0;0.0;; } }\n }\n"), "to end a Frame"},
      {"an unknown object not closed", kHead + "Skin { { { }", "not closed before the end"},
      {"frames nested too deep", deep, "frames nested deeper than 128"},
      {"a name where a number stands", replaced(kGood, "2; 3;0,1,2;,", "two; 3;0,1,2;,"),
       "expected the face count, found"},
  };
  for (const Case& c : cases) {
    for (Form f : xenc::kForms) {
      if (c.textOnly && f != Form::Text) continue;
      // The cases that are about the header are meant as written, in no other form.
      if (c.text.rfind(kHead, 0) != 0 && f != Form::Text) continue;
      const std::string path = dir.write("case.x", xenc::encode(c.text, f, 64));
      Watched w = loadWatched(path);
      EXPECT_FALSE(w.result.mesh) << c.what << " (" << xenc::name(f) << ")";
      const std::string reason = c.reason;
      // Places are given as lines in text and as byte offsets in binary data; the rest is the same.
      std::string expect = reason;
      if (f != Form::Text && reason.rfind("line ", 0) == 0) expect = reason.substr(reason.find(": ") + 2);
      EXPECT_NE(w.result.why.find(expect), std::string::npos)
          << c.what << " (" << xenc::name(f) << "): " << w.result.why;
      // Damage past the header is placed: by line in text, by byte offset in binary data.
      const bool placed = c.placed && c.text.rfind(kHead, 0) == 0;
      if (placed && f == Form::Text) {
        EXPECT_EQ(w.result.why.rfind("line ", 0), 0u) << c.what << ": " << w.result.why;
      }
      if (placed && (f == Form::Binary || f == Form::Binary64)) {
        EXPECT_EQ(w.result.why.rfind("byte ", 0), 0u) << c.what << ": " << w.result.why;
      }
      EXPECT_LT(w.largest, 64 * 1024u) << c.what << " (" << xenc::name(f) << ")";
    }
  }
}

TEST_F(Damaged, SkippedObjectsMayNestDeeplyButMustClose) {
  std::string deep = kGood + "Unknown {";
  for (int i = 0; i < 100000; ++i) deep += "{";
  for (int i = 0; i < 100000; ++i) deep += "}";
  deep += "}\n";
  for (Form f : xenc::kForms) {
    Loaded l = load(dir.write("deep.x", xenc::encode(deep, f)));
    EXPECT_TRUE(l.mesh) << xenc::name(f) << ": " << l.why;
    std::string open = deep.substr(0, deep.size() - 1000);
    Loaded bad = load(dir.write("open.x", xenc::encode(open, f)));
    EXPECT_FALSE(bad.mesh) << xenc::name(f);
    EXPECT_NE(bad.why.find("not closed"), std::string::npos) << bad.why;
  }
}

TEST_F(Damaged, BinaryTokensThatRunPastTheEnd) {
  const xenc::Bytes good = xenc::encode(kGood, Form::Binary);
  auto withTail = [&](std::initializer_list<std::uint8_t> tail) {
    xenc::Bytes b = good;
    b.insert(b.end(), tail);
    return b;
  };
  const std::vector<std::pair<xenc::Bytes, const char*>> cases = {
      {withTail({1, 0, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}), "a name of 2147483647 bytes runs past the end"},
      {withTail({6, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}), "a list of 4294967295 numbers runs past the end"},
      {withTail({7, 0, 0, 0, 0, 0x40, 1, 0, 0, 0}), "a list of 1073741824 numbers runs past the end"},
      {withTail({99, 0}), "unknown token 99"},
      {withTail({1}), "a token is cut off"},
  };
  for (const auto& [bytes, reason] : cases) {
    Watched w = loadWatched(dir.write("bin.x", bytes));
    EXPECT_FALSE(w.result.mesh) << reason;
    EXPECT_NE(w.result.why.find(reason), std::string::npos) << w.result.why;
    EXPECT_EQ(w.result.why.rfind("byte " + std::to_string(good.size()), 0), 0u) << w.result.why;
    EXPECT_LT(w.largest, 64 * 1024u) << reason;
  }
  // A float list where a count stands.
  std::string floats = replaced(kGood, "2; 3;0,1,2;,", "2.0; 3;0,1,2;,");
  Loaded l = load(dir.write("floatcount.x", xenc::encode(floats, Form::Binary)));
  EXPECT_NE(l.why.find("expected the face count, found a float"), std::string::npos) << l.why;
}

TEST_F(Damaged, CompressedBlocksThatDoNotAddUp) {
  const xenc::Bytes good = xenc::encode(kGood, Form::TextZip, 64);
  // Offsets: 16 header, 4 total size, then the first block's sizes at 20 and 22 and its "CK" at 24.
  auto with = [&](std::size_t at, std::initializer_list<std::uint8_t> bytes) {
    xenc::Bytes b = good;
    std::size_t i = at;
    for (auto v : bytes) b[i++] = v;
    return b;
  };
  const std::vector<std::pair<xenc::Bytes, const char*>> cases = {
      {with(24, {'C', 'X'}), "byte 24: a compressed block lacks its \"CK\" mark"},
      {with(22, {0xFF, 0x7F}), "byte 20: a compressed block of 32767 bytes runs past the end of the file"},
      {with(20, {0xFF, 0xFF, 4, 0}), "byte 20: a compressed block claims more bytes than it can hold"},
      {with(20, {0xFF, 0x7F}), "byte 20: a compressed block is damaged"},
      {with(26, {0xFF, 0xFF, 0xFF, 0xFF}), "byte 20: a compressed block is damaged"},
      {with(16, {0xFF, 0xFF, 0, 0}), "the compressed data ends early"},
      {xenc::Bytes(good.begin(), good.begin() + 18), "the compressed file ends before its unpacked size"},
      {xenc::Bytes(good.begin(), good.begin() + 22), "byte 20: a compressed block header is cut off"},
  };
  for (const auto& [bytes, reason] : cases) {
    Watched w = loadWatched(dir.write("zip.x", bytes));
    EXPECT_FALSE(w.result.mesh) << reason;
    EXPECT_NE(w.result.why.find(reason), std::string::npos) << w.result.why;
    EXPECT_LT(w.largest, 256 * 1024u) << reason;
  }
  // A damaged place after unpacking is named in the unpacked text.
  Loaded l = load(dir.write("zipline.x", xenc::encode(replaced(kGood, "3;0,2,3;;", "3;0,2,9;;"), Form::TextZip, 64)));
  EXPECT_NE(l.why.find("line 6 of the unpacked text: face 1 names vertex 9 of 4"), std::string::npos) << l.why;
}

TEST_F(Damaged, CopiesOfAMeshAreBoundedByTheFilesSize) {
  // A mesh of 2,000 corners drawn by 5,000 references: 10 million corners from a file of some
  // 70 KB is more than the file can be meant to describe.
  std::string text = kHead + "Mesh Big {\n 3; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;;\n 667;\n";
  for (int i = 0; i < 667; ++i) text += i + 1 < 667 ? "3;0,1,2;,\n" : "3;0,1,2;;\n";
  text += "}\nFrame F {\n";
  for (int i = 0; i < 5000; ++i) text += "{Big}\n";
  text += "}\n";
  for (Form f : {Form::Text, Form::BinaryZip}) {
    Watched w = loadWatched(dir.write("copies.x", xenc::encode(text, f)));
    EXPECT_FALSE(w.result.mesh) << xenc::name(f);
    EXPECT_NE(w.result.why.find("more copies of its meshes than the file could describe"), std::string::npos)
        << w.result.why;
  }
  // A few copies are fine.
  std::string few = text.substr(0, text.find("Frame F {")) + "Frame F { {Big} {Big} {Big} }\n";
  Loaded l = load(dir.write("few.x", xenc::bytes(few)));
  ASSERT_TRUE(l.mesh) << l.why;
  EXPECT_EQ(l.mesh->parts[0].indices.size(), 3u * 667 * 3);
}

}  // namespace

namespace {

// The game's own models, damaged as copies of them were found damaged: cut short anywhere, or
// with bytes changed (as a disk or a download may leave them), in every encoding. Each either
// fails with its reason or gives a mesh that is whole, and none makes the reader reserve more than
// the file could describe.
TEST(DamagedGameModels, CutOrChangedTheyFailWithAReasonOrComeOutWhole) {
  std::mt19937 rng(20261218);
  for (const char* model : {"ships/shippl.x", "ships/enemy1.x", "ships/asteroid.x"}) {
    std::ifstream in(std::string(SC_RUN_DIR) + "/" + model, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(text.size(), 1000u) << model;
    for (Form f : xenc::kForms) {
      const xenc::Bytes whole = xenc::encode(text, f, 4096);
      const std::string what = std::string(model) + " (" + xenc::name(f) + ")";
      // Every cut before the last closing brace (or, encoded, anywhere) takes something the model needs.
      const std::size_t lastNeeded = f == Form::Text ? text.rfind('}') + 1 : whole.size();
      for (int k = 0; k < 60; ++k) {
        const std::size_t cut = k < 20 ? static_cast<std::size_t>(k) * 17 : rng() % lastNeeded;
        Watched w = readWatched(xenc::Bytes(whole.begin(), whole.begin() + cut));
        EXPECT_FALSE(w.result.mesh) << what << " cut at " << cut;
        EXPECT_FALSE(w.result.why.empty()) << what << " cut at " << cut;
        EXPECT_LT(w.largest, 8 * whole.size() + 64 * 1024) << what << " cut at " << cut;
      }
      for (int round = 0; round < 60; ++round) {
        xenc::Bytes b = whole;
        for (int k = 0; k < 1 + round % 5; ++k) b[rng() % b.size()] = static_cast<std::uint8_t>(rng());
        Watched w = readWatched(b);
        if (w.result.mesh) {
          EXPECT_EQ(xcheck::problem(*w.result.mesh), "") << what << " round " << round;
        } else {
          EXPECT_FALSE(w.result.why.empty()) << what << " round " << round;
        }
        EXPECT_LT(w.largest, 8 * whole.size() + 64 * 1024) << what << " round " << round;
      }
    }
  }
}

}  // namespace
