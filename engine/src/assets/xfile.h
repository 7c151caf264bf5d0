// SPDX-License-Identifier: Zlib
// The DirectX .x model reader: what a file describes, before it becomes drawable geometry.
// Text, binary and MSZIP-compressed files, 32- or 64-bit floats. Nothing in a file is trusted:
// every count is checked against the bytes that could hold it before anything is reserved, every
// index against what it indexes, and a failure says where (line, or byte offset for binary data).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

namespace engine3d::xfile {

struct Material {
  std::string name;
  float face[4] = {1, 1, 1, 1};  // diffuse RGBA
  float power = 0;
  float specular[3] = {0, 0, 0};
  float emissive[3] = {0, 0, 0};
  std::string texture;  // as written in the file (may hold backslashes)
  bool topLevel = false;
};

struct Mesh {
  std::string name;
  std::uint32_t vertices = 0;
  std::vector<float> positions;           // 3 per vertex
  std::vector<std::uint32_t> faceStart;   // faces + 1 offsets into faceIndex
  std::vector<std::uint32_t> faceIndex;   // vertex indices of every face, one after another
  bool hasNormals = false;
  std::vector<float> normals;             // 3 per normal
  std::vector<std::uint32_t> normalIndex; // parallel to faceIndex
  bool hasUvs = false;
  std::vector<float> uvs;                 // 2 per vertex
  bool hasColors = false;
  std::vector<float> colors;              // 4 per vertex (white where the file lists none)
  // Material list: per face an entry of `slots`; each slot names an entry of Model::materials or -1
  // (plain white). Empty when the mesh has no material list.
  std::vector<std::uint32_t> faceSlot;
  std::vector<int> slots;
  std::vector<std::pair<std::uint32_t, std::string>> slotRefs;  // slots given as { Name }, resolved last
  bool topLevel = false;
  std::size_t faces() const { return faceStart.empty() ? 0 : faceStart.size() - 1; }
};

struct Frame {
  float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // row vectors: p' = p M
  std::vector<int> meshes;               // own meshes, in the file's order
  std::vector<std::string> meshRefs;     // { Name } references, resolved last
  std::vector<int> children;
};

struct Model {
  std::vector<Material> materials;
  std::vector<Mesh> meshes;
  std::vector<Frame> frames;
  std::vector<int> rootFrames;
  // One drawn copy of a mesh: the mesh and its frame's world matrix, in drawing order.
  struct Instance {
    int mesh;
    float matrix[16];
  };
  std::vector<Instance> instances;
};

enum class Encoding { Text, Binary };

// What follows the 16-byte header: the file's own bytes, or for tzip / bzip the unpacked ones.
struct Body {
  Encoding encoding = Encoding::Text;
  int floatBytes = 4;
  bool compressed = false;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::vector<std::uint8_t> unpacked;  // holds the bytes when compressed
};
bool unpack(const std::uint8_t* data, std::size_t size, Body& body, std::string& why);

// A number in text, read exactly as std::from_chars (general format) reads it: the same forms
// accepted (an optional '-', digits with an optional point and exponent, inf, infinity, nan,
// nan(chars), in any case), the same longest match, the nearest value, and result_out_of_range
// (the value left as it was) where it overflows or comes out zero from digits that are not. The
// reader's own, because not every C++ library the engine is built with has it for floating point.
struct NumberRead {
  const char* ptr;
  std::errc ec;
};
NumberRead readNumber(const char* first, const char* last, float& value);
NumberRead readNumber(const char* first, const char* last, double& value);

// Reads a whole file into `out` (resolving references and laying out instances). On failure `why`
// names the place and the problem, and `out` is unspecified.
bool parse(const std::uint8_t* data, std::size_t size, Model& out, std::string& why);

}  // namespace engine3d::xfile
