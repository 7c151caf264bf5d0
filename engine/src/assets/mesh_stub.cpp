// Placeholder until the assimp loader and built-in shapes land.
#include "core/internal.h"

#include <atomic>
#include <cstdio>

namespace engine3d {
// Counts up from 1 atomically, so concurrent callers get different numbers.
std::uint64_t newMeshUid() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}
// The file is only opened to test that it can be read; every success returns the same shared,
// empty mesh, so a change through one pointer shows in all.
std::shared_ptr<MeshData> loadMeshFile(const std::string& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) {
    std::fprintf(stderr, "engine3d: cannot load mesh %s\n", file.c_str());
    return nullptr;
  }
  std::fclose(f);
  static std::shared_ptr<MeshData> placeholder = [] {
    auto m = std::make_shared<MeshData>();
    m->uid = newMeshUid();
    return m;
  }();
  return placeholder;
}
std::shared_ptr<MeshData> cubeMesh() { return loadMeshFile("/dev/null"); }
std::shared_ptr<MeshData> sphereMesh(int) { return loadMeshFile("/dev/null"); }
std::shared_ptr<MeshData> copyMesh(const MeshData& m) {
  auto c = std::make_shared<MeshData>(m);
  // The member-wise copy carries the source's uid, so it needs its own.
  c->uid = newMeshUid();
  return c;
}
}  // namespace engine3d
