// SPDX-License-Identifier: Zlib
// The options and controls screens as a player reads them: lines by their labels, top to bottom,
// the lit one in amber; and scripts of steps that reach a line by its label, so that a line added
// to a screen changes no script that does not name it.
#pragma once

#include "frontend/frontend_fixture.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace lines {

namespace T = engine3d::testing;

// The labels of a frame's lines, top to bottom: the texts that begin a line (the values beside them,
// the heading and the hints are centred).
inline std::vector<const T::DrawnText*> labels(const T::Frame& f) {
  std::vector<const T::DrawnText*> out;
  for (const auto& t : f.texts)
    if (!t.centreX) out.push_back(&t);
  std::stable_sort(out.begin(), out.end(), [](const T::DrawnText* a, const T::DrawnText* b) { return a->y < b->y; });
  return out;
}
// The line labelled `label`, and the lit line: their places among the lines, -1 for none.
inline int named(const T::Frame& f, const std::string& label) {
  const auto all = labels(f);
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i]->text == label) return static_cast<int>(i);
  return -1;
}
inline int lit(const T::Frame& f) {
  const auto all = labels(f);
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i]->r == 255 && all[i]->g == 200 && all[i]->b == 80) return static_cast<int>(i);
  return -1;
}
// Where the pointer lies on the line labelled `label`, `x` across; (-1, -1) when there is none.
inline std::pair<int, int> at(const T::Frame& f, const std::string& label, int x) {
  for (const auto* t : labels(f))
    if (t->text == label) return {x, t->y};
  return {-1, -1};
}

// One step of a script: given each frame until it says it is done (true); the next step has the
// frames after that one.
using Step = std::function<bool(const T::Frame&)>;

inline Step does(std::function<void()> f) {
  return [f](const T::Frame&) {
    f();
    return true;
  };
}
inline Step key(int k) {
  return does([k] { T::tapKey(k); });
}
inline const Step kWait = [](const T::Frame&) { return true; };

// Up or Down through `press` (a key tapped, a pad's control pressed) until the lit line is the one
// labelled `label`. A script that names no line of the screen fails and moves on.
inline Step toLine(const std::string& label, std::function<void(bool down)> press) {
  return [label, press](const T::Frame& f) {
    if (labels(f).empty()) return false;  // the screen of lines is still to come
    const int want = named(f, label), now = lit(f);
    EXPECT_GE(want, 0) << "no line " << label;
    if (want < 0 || want == now) return true;
    press(want > now);
    return false;
  };
}
inline Step toLine(const std::string& label) {
  return toLine(label, [](bool down) { T::tapKey(down ? kKeyDown : kKeyUp); });
}
// The pointer onto the line labelled `label`, `x` across.
inline Step pointAt(const std::string& label, int x) {
  return [label, x](const T::Frame& f) {
    if (labels(f).empty()) return false;
    const auto [px, py] = at(f, label, x);
    EXPECT_GE(py, 0) << "no line " << label;
    if (py >= 0) T::moveMouse(px, py);
    return true;
  };
}

inline std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace lines
