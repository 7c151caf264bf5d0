// SPDX-License-Identifier: Zlib
// With no font to be found at all, text still shows, in the engine's built-in bitmap font, and
// the engine says so once rather than at every text drawn.
#include "engine3d.h"
#include "engine3d_testing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace t = engine3d::testing;

namespace {

// Lit pixels of the canvas in a box.
int litIn(const std::vector<std::uint8_t>& px, int w, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += px[(static_cast<std::size_t>(y) * w + x) * 4] > 128;
  return n;
}

}  // namespace

TEST(gl_render_fonts, WithoutAnyFontTextShowsInTheBuiltInOneSaidOnce) {
  // A fresh process (fontconfig reads its configuration once), with a configuration of no fonts.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string conf = ::testing::TempDir() + "no_fonts.conf";
  std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  EXPECT_EXIT(
      {
        setenv("FONTCONFIG_FILE", conf.c_str(), 1);
        t::setUnpacedFlips(true);
        engBegin();
        engGraphics3D(800, 600, 32, 1);
        const EngFont times = engLoadFont("Times", 20, 0, 0, 0);
        const EngFont arial = engLoadFont("Arial", 30, 0, 0, 0);
        if (!times || !arial) std::_Exit(4);
        for (int frame = 0; frame < 20; ++frame) {  // as a screen redrawn at every flip
          engCls();
          engColor(255, 255, 255);
          engSetFont(arial);
          engText(400, 60, "High Scores:", 1, 0);
          engSetFont(times);
          engText(140, 100, "Ace 1500", 0, 0);
          engSetFont(0);
          engText(10, 500, "the default font", 0, 0);
          engFlip(1);
        }
        int w = 0;
        const auto px = t::readCanvas(&w);
        const bool shown = litIn(px, w, 300, 55, 500, 95) > 80 && litIn(px, w, 140, 100, 260, 125) > 60 &&
                           litIn(px, w, 10, 500, 200, 525) > 60;
        std::_Exit(shown ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "^engine3d: no font found through fontconfig; text uses the built-in bitmap font\n$");
}
