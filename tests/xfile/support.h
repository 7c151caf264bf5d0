// SPDX-License-Identifier: Zlib
// What the reader's tests share: a private folder to write model files into, loading through the
// engine's loader (reason kept), and reading the result back.
#pragma once

#include "assets/assets.h"
#include "xfile/encode.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace xtest {

using engine3d::MeshData;
using engine3d::SubMesh;

class Folder {
 public:
  Folder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "sc_xfile_XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data())) path_ = buf.data();
  }
  ~Folder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  std::string write(const std::string& name, const xenc::Bytes& bytes) const {
    const std::string p = file(name);
    std::FILE* f = std::fopen(p.c_str(), "wb");
    if (f) {
      if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    return p;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

struct Loaded {
  std::shared_ptr<MeshData> mesh;
  std::string why;
};

// Loads from a fresh cache, so that every call reads the file.
inline Loaded load(const std::string& path) {
  engine3d::clearMeshCache();
  Loaded l;
  l.mesh = engine3d::loadMeshFile(path, l.why);
  return l;
}

struct V3 {
  float x, y, z;
};
inline V3 position(const SubMesh& p, std::uint32_t corner) {
  const std::uint32_t i = p.indices[corner];
  return {p.positions[3 * i], p.positions[3 * i + 1], p.positions[3 * i + 2]};
}
inline V3 normal(const SubMesh& p, std::uint32_t corner) {
  const std::uint32_t i = p.indices[corner];
  return {p.normals[3 * i], p.normals[3 * i + 1], p.normals[3 * i + 2]};
}

// Runs `run`; should it block (in an open of a FIFO, say), a writer opened after a while lets it
// go on, and the result says so: the test fails instead of hanging. An exception from `run` (a
// run-time error turned into one) passes through once the watchdog is stopped.
template <class F>
bool finishesWithoutBlocking(const std::string& fifo, F run) {
  std::atomic<bool> done{false};
  bool blocked = false;
  std::thread watchdog([&] {
    for (int i = 0; i < 300 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done) return;
    blocked = true;
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  });
  try {
    run();
  } catch (...) {
    done = true;
    watchdog.join();
    throw;
  }
  done = true;
  watchdog.join();
  return !blocked;
}

}  // namespace xtest
