// DirectX .x models through assimp, cached per file: every entity loading the same file shares the
// geometry until it edits its own copy.
#include "core/internal.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

namespace engine3d {

namespace {

struct CachedMesh {
  long long mtime = 0, size = 0;
  std::shared_ptr<MeshData> mesh;
};
std::map<std::string, CachedMesh>& meshCache() {
  static std::map<std::string, CachedMesh> c;
  return c;
}

std::string folderOf(const std::string& file) {
  auto slash = file.find_last_of('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

Material readMaterial(const aiMaterial* am, const std::string& folder) {
  Material m;
  if (!am) return m;
  // A model without materials gets the reader's grey stand-in, which alone carries no name at
  // all (materials from the file have one, if only empty); it should show plain white.
  aiString name;
  if (am->Get(AI_MATKEY_NAME, name) != AI_SUCCESS || std::string(name.C_Str()) == AI_DEFAULT_MATERIAL_NAME) return m;
  aiColor4D c;
  if (aiGetMaterialColor(am, AI_MATKEY_COLOR_DIFFUSE, &c) == AI_SUCCESS) {
    m.r = c.r;
    m.g = c.g;
    m.b = c.b;
    m.a = c.a;
  }
  float opacity = 1;
  if (aiGetMaterialFloat(am, AI_MATKEY_OPACITY, &opacity) == AI_SUCCESS) m.a = std::min(m.a, opacity);
  if (aiGetMaterialColor(am, AI_MATKEY_COLOR_EMISSIVE, &c) == AI_SUCCESS) {
    m.er = c.r;
    m.eg = c.g;
    m.eb = c.b;
  }
  float shin = 0;
  if (aiGetMaterialFloat(am, AI_MATKEY_SHININESS, &shin) == AI_SUCCESS) m.shininess = shin;
  aiString path;
  if (am->GetTextureCount(aiTextureType_DIFFUSE) > 0 &&
      am->GetTexture(aiTextureType_DIFFUSE, 0, &path) == AI_SUCCESS && path.length > 0) {
    std::string p = path.C_Str();
    std::replace(p.begin(), p.end(), '\\', '/');  // files written on other systems
    if (p.front() != '/') p = folder + p;
    m.texture = loadTextureFile(p, 1 | 8);  // null (with its own message) when missing: drawn untextured
  }
  return m;
}

std::shared_ptr<MeshData> import(const std::string& file) {
  Assimp::Importer importer;
  // Drop lines and points so everything left is triangles.
  importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
  // The .x reader turns the file's left-handed data right-handed; converting back keeps the
  // model as authored in our left-handed space (not mirrored) with clockwise front faces, and its
  // texture coordinates top-down as our textures are stored.
  const unsigned flags = aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_GenSmoothNormals |
                         aiProcess_PreTransformVertices | aiProcess_SortByPType | aiProcess_ConvertToLeftHanded;
  const aiScene* sc = importer.ReadFile(file, flags);
  if (!sc || !sc->mRootNode || (sc->mFlags & AI_SCENE_FLAGS_INCOMPLETE && sc->mNumMeshes == 0)) {
    std::fprintf(stderr, "engine3d: cannot load mesh %s: %s\n", file.c_str(), importer.GetErrorString());
    return nullptr;
  }
  auto mesh = std::make_shared<MeshData>();
  mesh->uid = newMeshUid();
  mesh->file = file;
  const std::string folder = folderOf(file);
  std::vector<Material> materials;
  for (unsigned i = 0; i < sc->mNumMaterials; ++i) materials.push_back(readMaterial(sc->mMaterials[i], folder));

  bool any = false;
  Vec3 lo, hi;
  for (unsigned mi = 0; mi < sc->mNumMeshes; ++mi) {
    const aiMesh* am = sc->mMeshes[mi];
    if (!am || !(am->mPrimitiveTypes & aiPrimitiveType_TRIANGLE) || am->mNumVertices == 0) continue;
    SubMesh part;
    part.positions.reserve(am->mNumVertices * 3);
    for (unsigned v = 0; v < am->mNumVertices; ++v) {
      const aiVector3D& p = am->mVertices[v];
      part.positions.insert(part.positions.end(), {p.x, p.y, p.z});
      if (!any) {
        lo = hi = Vec3{p.x, p.y, p.z};
        any = true;
      }
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
      if (am->mNormals) part.normals.insert(part.normals.end(), {am->mNormals[v].x, am->mNormals[v].y, am->mNormals[v].z});
      if (am->mTextureCoords[0])
        part.uvs.insert(part.uvs.end(), {am->mTextureCoords[0][v].x, am->mTextureCoords[0][v].y});
      if (am->mColors[0])
        part.colors.insert(part.colors.end(),
                           {am->mColors[0][v].r, am->mColors[0][v].g, am->mColors[0][v].b, am->mColors[0][v].a});
    }
    for (unsigned f = 0; f < am->mNumFaces; ++f) {
      const aiFace& face = am->mFaces[f];
      if (face.mNumIndices != 3) continue;
      part.indices.insert(part.indices.end(), {face.mIndices[0], face.mIndices[1], face.mIndices[2]});
    }
    if (am->mMaterialIndex < materials.size()) part.material = materials[am->mMaterialIndex];
    mesh->parts.push_back(std::move(part));
  }
  if (any) {
    mesh->boundsMin = lo;
    mesh->boundsMax = hi;
  }
  return mesh;
}

}  // namespace

std::shared_ptr<MeshData> loadMeshFile(const std::string& file) {
  struct stat st {};
  if (file.empty() || ::stat(file.c_str(), &st) != 0) {
    std::fprintf(stderr, "engine3d: cannot load mesh %s: %s\n", file.c_str(),
                 file.empty() ? "no file name" : std::strerror(errno));
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    std::fprintf(stderr, "engine3d: cannot load mesh %s: not a regular file\n", file.c_str());
    return nullptr;
  }
  // Keyed on the file's identity as well as its name, so a rewritten file is read again.
  auto& cache = meshCache();
  auto it = cache.find(file);
  if (it != cache.end() && it->second.mtime == static_cast<long long>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec &&
      it->second.size == static_cast<long long>(st.st_size))
    return it->second.mesh;
  auto mesh = import(file);
  if (!mesh) return nullptr;
  cache[file] = {static_cast<long long>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                 static_cast<long long>(st.st_size), mesh};
  return mesh;
}

}  // namespace engine3d
