// SPDX-License-Identifier: Zlib
// The slot table behind the engine's handles that are no entity (textures, fonts, images, sounds,
// timers): a handle is gen << 20 | (index + 1), so a freed handle is never mistaken for its
// successor, and 0 is none. Each module keeps the table of the handles it hands out.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace engine3d {

template <class T>
class Slots {
 public:
  std::uint32_t add(T value) {
    std::uint32_t i;
    if (!free_.empty()) {
      i = free_.back();
      free_.pop_back();
    } else {
      if (items_.size() >= 0xFFFFF) return 0;  // handle space exhausted: a failed load
      i = static_cast<std::uint32_t>(items_.size());
      items_.push_back({});
    }
    items_[i].live = true;
    items_[i].value = std::move(value);
    return (std::uint32_t(items_[i].gen) << 20) | (i + 1);
  }
  T* get(std::uint32_t h) {
    std::uint32_t i = (h & 0xFFFFF);
    if (i == 0 || i > items_.size()) return nullptr;
    Item& it = items_[i - 1];
    if (!it.live || it.gen != (h >> 20)) return nullptr;
    return &it.value;
  }
  bool remove(std::uint32_t h) {
    if (!get(h)) return false;
    std::uint32_t i = (h & 0xFFFFF) - 1;
    items_[i].live = false;
    items_[i].value = T{};
    items_[i].gen = items_[i].gen >= 4095 ? 1 : items_[i].gen + 1;
    free_.push_back(i);
    return true;
  }
  void clear() {
    for (std::uint32_t i = 0; i < items_.size(); ++i)
      if (items_[i].live) remove((std::uint32_t(items_[i].gen) << 20) | (i + 1));
  }
  template <class F>
  void forEach(F&& f) {
    for (auto& it : items_)
      if (it.live) f(it.value);
  }

 private:
  struct Item {
    std::uint16_t gen = 1;
    bool live = false;
    T value{};
  };
  std::vector<Item> items_;
  std::vector<std::uint32_t> free_;
};

}  // namespace engine3d
