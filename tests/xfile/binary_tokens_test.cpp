// SPDX-License-Identifier: Zlib
// Binary models written token by token, as exporters write them rather than as our text-to-binary
// encoder does: templates declared with the binary type tokens, counts as single integers or inside
// longer integer lists, values split over many lists, whole numbers where floats stand, separators
// between lists, materials by reference. Each row describes the same textured red triangle, and
// is read with 32- and 64-bit floats, plain and compressed.
#include "xfile/support.h"

#include <SDL.h>

#include <cstring>
#include <functional>

using namespace xtest;

namespace {

// Token values of the binary encoding.
enum : std::uint16_t {
  // Names, strings, integers, GUIDs and the two list tokens are followed by data; the remaining
  // ones stand alone.
  kName = 1, kString = 2, kInteger = 3, kGuid = 5, kInts = 6, kFloats = 7, kOBrace = 10, kCBrace = 11,
  kOBracket = 14, kCBracket = 15, kDot = 18, kComma = 19, kSemicolon = 20, kTemplate = 31, kDword = 41,
  kFloat = 42, kArray = 52
};

// Builds the body of a binary model by appending tokens to one buffer. The methods return the
// object itself so that a row can be written as a chain. Nesting is not checked: a row has to
// close what it opens.
class Bin {
 public:
  // A size of 8 writes 64-bit floats, any other value 32-bit ones. The file header has to announce
  // the same size.
  explicit Bin(int floatBytes) : fb_(floatBytes) {}
  Bin& tok(std::uint16_t t) {
    xenc::put16(b_, t);
    return *this;
  }
  // The length comes first as 32 bits, then the characters without a terminating zero: "Mesh" is
  // the token, the number 4 and four bytes.
  Bin& name(const std::string& s) {
    tok(kName);
    xenc::put32(b_, static_cast<std::uint32_t>(s.size()));
    b_.insert(b_.end(), s.begin(), s.end());
    return *this;
  }
  Bin& str(const std::string& s) {
    tok(kString);
    xenc::put32(b_, static_cast<std::uint32_t>(s.size()));
    b_.insert(b_.end(), s.begin(), s.end());
    // Unlike a name, a string is closed by a separator token, so callers need not add one.
    return tok(kSemicolon);
  }
  Bin& integer(std::uint32_t v) {
    tok(kInteger);
    xenc::put32(b_, v);
    return *this;
  }
  Bin& guid() {
    tok(kGuid);
    // Sixteen filler bytes, 0xA0 to 0xAF. The tests need a GUID to be present and do not look at
    // its value.
    for (int i = 0; i < 16; ++i) b_.push_back(static_cast<std::uint8_t>(0xA0 + i));
    return *this;
  }
  // An empty list is valid and gives the token with a count of 0; one of the rows uses this
  // between its values.
  Bin& ints(std::initializer_list<std::uint32_t> v) {
    tok(kInts);
    xenc::put32(b_, static_cast<std::uint32_t>(v.size()));
    for (auto x : v) xenc::put32(b_, x);
    return *this;
  }
  Bin& floats(std::initializer_list<double> v) {
    tok(kFloats);
    xenc::put32(b_, static_cast<std::uint32_t>(v.size()));
    for (double d : v) {
      if (fb_ == 8) {
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        // The low half goes first, then the high half. For 1.0, whose bits are 0x3FF0000000000000,
        // that is 0 followed by 0x3FF00000.
        xenc::put32(b_, static_cast<std::uint32_t>(bits));
        xenc::put32(b_, static_cast<std::uint32_t>(bits >> 32));
      } else {
        const float f = static_cast<float>(d);
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        xenc::put32(b_, bits);
      }
    }
    return *this;
  }
  Bin& open(const std::string& type, const std::string& objName = "") {
    name(type);
    // An object without a name gets its brace right after the type, not an empty name token.
    if (!objName.empty()) name(objName);
    return tok(kOBrace);
  }
  Bin& close() { return tok(kCBrace); }
  int floatBytes() const { return fb_; }
  const xenc::Bytes& body() const { return b_; }

 private:
  int fb_;
  xenc::Bytes b_;
};

// The red material with its texture, inside whatever object is open.
void redMaterial(Bin& b, const std::string& name = "Red") {
  // The test reads four of these values back: red 1, green 0, shininess 4 from the fifth place,
  // and the final 0.25 as eb.
  b.open("Material", name).floats({1, 0, 0, 1, 4, 0, 0, 0, 0, 0, 0.25});
  b.open("TextureFilename").str("skin.bmp").close();
  b.close();
}

// The rows: each writes the file's objects after the header.
struct Row {
  // Shown in failure messages to tell which row went wrong.
  const char* what;
  std::function<void(Bin&)> write;
};

// The test compares every row with one fixed triangle, (1, 0, 5), (1, 1, 5), (2, 1, 5), so a new
// row has to describe the same geometry, normal, texture coordinates and material.
const Row kRows[] = {
    {"counts as single integers, the data in lists",
     [](Bin& b) {
       // The vertex count and nine coordinates, then the face count and one face: {3, 0, 1, 2} is
       // its number of corners followed by the vertex indices.
       b.open("Mesh", "tri").integer(3).floats({1, 0, 5, 1, 1, 5, 2, 1, 5}).integer(1).ints({3, 0, 1, 2});
       // One normal serves all corners, so the face's three normal indices are all 0.
       b.open("MeshNormals").integer(1).floats({0, 0, -1}).integer(1).ints({3, 0, 0, 0}).close();
       b.open("MeshTextureCoords").integer(3).floats({0, 1, 0, 0, 1, 0}).close();
       b.open("MeshMaterialList").integer(1).integer(1).ints({0});
       redMaterial(b);
       b.close().close();
     }},
    {"every run of whole numbers in one list, as most exporters write them",
     [](Bin& b) {
       // The face count and the face share a list here: {1, 3, 0, 1, 2} is one face with three
       // corners, 0, 1 and 2. The reader has to carry on inside a list when it moves from a count
       // to the data.
       b.open("Mesh").ints({3}).floats({1, 0, 5, 1, 1, 5, 2, 1, 5}).ints({1, 3, 0, 1, 2});
       b.open("MeshNormals").ints({1}).floats({0, 0, -1}).ints({1, 3, 0, 0, 0}).close();
       b.open("MeshTextureCoords").ints({3}).floats({0, 1, 0, 0, 1, 0}).close();
       // One material, one face entry, and material 0 for that face.
       b.open("MeshMaterialList").ints({1, 1, 0});
       redMaterial(b);
       b.close().close();
     }},
    {"a value a list, separators and empty lists between them",
     [](Bin& b) {
       b.open("Mesh").guid().ints({3}).tok(kSemicolon);
       // Nine lists of one number, with a separator and an empty integer list after each. The
       // reader must pass over both without losing its place in the vertices.
       for (double v : {1, 0, 5, 1, 1, 5, 2, 1, 5}) b.floats({v}).tok(kSemicolon).ints({});
       b.tok(kComma).ints({1}).tok(kSemicolon).ints({3}).ints({0}).tok(kComma).ints({1}).ints({2}).tok(kSemicolon);
       b.open("MeshNormals").ints({1}).floats({0}).floats({0}).floats({-1}).ints({1}).ints({3}).ints({0, 0}).ints({0})
           .close();
       b.open("MeshTextureCoords").ints({3}).floats({0, 1}).floats({0, 0}).floats({1, 0}).close();
       b.open("MeshMaterialList").ints({1}).ints({1}).ints({0});
       redMaterial(b);
       b.close().close();
     }},
    {"whole numbers where floats stand",
     [](Bin& b) {
       // A single list holds the vertex count 3, the nine coordinates, the face count 1 and the
       // face. The token says integer throughout, so just the position tells which numbers are to
       // become floats.
       b.open("Mesh").ints({3, 1, 0, 5, 1, 1, 5, 2, 1, 5, 1, 3, 0, 1, 2});
       b.open("MeshNormals").ints({1}).floats({0, 0, -1}).ints({1, 3, 0, 0, 0}).close();
       b.open("MeshTextureCoords").ints({3, 0, 1, 0, 0, 1, 0}).close();
       b.open("MeshMaterialList").ints({1, 1, 0});
       // The change from integers to floats falls inside the material, after its eighth number,
       // because 0.25 cannot be written as an integer.
       b.open("Material").ints({1, 0, 0, 1, 4, 0, 0, 0}).floats({0, 0, 0.25});
       b.open("TextureFilename").str("skin.bmp").close();
       b.close().close().close();
     }},
    {"templates in binary type tokens, a header and the material by reference",
     [](Bin& b) {
       // template Vector { <guid> FLOAT x; FLOAT y; FLOAT z; }
       b.tok(kTemplate).name("Vector").tok(kOBrace).guid();
       for (const char* c : {"x", "y", "z"}) b.tok(kFloat).name(c).tok(kSemicolon);
       b.close();
       // template Mesh { <guid> DWORD nVertices; array Vector vertices[nVertices]; [...] }
       b.tok(kTemplate).name("Mesh").tok(kOBrace).guid().tok(kDword).name("nVertices").tok(kSemicolon);
       b.tok(kArray).name("Vector").name("vertices").tok(kOBracket).name("nVertices").tok(kCBracket).tok(kSemicolon);
       b.tok(kOBracket).tok(kDot).tok(kDot).tok(kDot).tok(kCBracket).close();
       b.open("Header").ints({1, 0, 1}).close();
       // Defined at the top level, ahead of its use, and under its own name so that the material
       // list can refer to it.
       redMaterial(b, "Shared");
       // The matrix is the identity, so the vertices stay where the test expects them.
       b.open("Frame", "Root").open("FrameTransformMatrix")
           .floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}).close();
       b.open("Mesh").ints({3}).floats({1, 0, 5, 1, 1, 5, 2, 1, 5}).ints({1, 3, 0, 1, 2});
       b.open("MeshNormals").ints({1}).floats({0, 0, -1}).ints({1, 3, 0, 0, 0}).close();
       b.open("MeshTextureCoords").ints({3}).floats({0, 1, 0, 0, 1, 0}).close();
       // Braces around a bare name, with no type in front, refer to the material instead of
       // defining one.
       b.open("MeshMaterialList").ints({1, 1, 0}).tok(kOBrace).name("Shared").tok(kCBrace).close();
       b.close().close();
     }},
};

class BinaryTokens : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The image just has to exist beside the model for the texture to load; its pixels are not
    // checked.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 24, SDL_PIXELFORMAT_RGB24);
    SDL_SaveBMP(s, dir().file("skin.bmp").c_str());
    SDL_FreeSurface(s);
  }
  static Folder& dir() {
    // Created on first use and shared by the suite setup and the test, so the model files land in
    // the same folder as the texture.
    static Folder f;
    return f;
  }
};

TEST_F(BinaryTokens, AsExportersWriteThemTheyReadAsTheSameTriangle) {
  for (const Row& r : kRows) {
    for (int fb : {4, 8}) {
      for (bool zip : {false, true}) {
        const std::string what = std::string(r.what) + (fb == 8 ? ", 64-bit floats" : "") + (zip ? ", compressed" : "");
        Bin b(fb);
        r.write(b);
        // The header is 16 characters: "xof 0303", a four-character format and a four-digit float
        // size. "bin " needs its trailing space to keep the float size in place.
        xenc::Bytes file = xenc::bytes(std::string("xof 0303") + (zip ? "bzip" : "bin ") + (fb == 8 ? "0064" : "0032"));
        // Just the body is compressed; the header stays readable, since it tells the reader how to
        // treat the rest.
        const xenc::Bytes body = zip ? xenc::mszip(b.body(), 48) : b.body();
        file.insert(file.end(), body.begin(), body.end());
        // The file is overwritten for each of the 20 combinations: five rows, two float sizes,
        // plain or compressed.
        Loaded l = load(dir().write("bin.x", file));
        ASSERT_TRUE(l.mesh) << what << ": " << l.why;
        ASSERT_EQ(l.mesh->parts.size(), 1u) << what;
        const SubMesh& p = l.mesh->parts[0];
        ASSERT_EQ(p.indices.size(), 3u) << what;
        const V3 want[3] = {{1, 0, 5}, {1, 1, 5}, {2, 1, 5}};
        for (int k = 0; k < 3; ++k) {
          const V3 got = position(p, static_cast<std::uint32_t>(k)), n = normal(p, static_cast<std::uint32_t>(k));
          EXPECT_FLOAT_EQ(got.x, want[k].x) << what << ", corner " << k;
          EXPECT_FLOAT_EQ(got.y, want[k].y) << what << ", corner " << k;
          EXPECT_FLOAT_EQ(got.z, want[k].z) << what << ", corner " << k;
          EXPECT_FLOAT_EQ(n.z, -1) << what << ", corner " << k;
        }
        ASSERT_EQ(p.uvs.size(), 6u) << what;
        // The coordinates lie in pairs, so u is at index * 2 and v one after it. Going through the
        // indices finds the first corner's v = 1 and the last corner's u = 1 whatever order the
        // vertices are stored in.
        EXPECT_FLOAT_EQ(p.uvs[p.indices[0] * 2 + 1], 1) << what;
        EXPECT_FLOAT_EQ(p.uvs[p.indices[2] * 2], 1) << what;
        EXPECT_FLOAT_EQ(p.material.r, 1) << what;
        EXPECT_FLOAT_EQ(p.material.g, 0) << what;
        EXPECT_FLOAT_EQ(p.material.shininess, 4) << what;
        EXPECT_FLOAT_EQ(p.material.eb, 0.25f) << what;
        EXPECT_TRUE(p.material.texture) << what << ": the texture beside the model";
      }
    }
  }
}

}  // namespace
