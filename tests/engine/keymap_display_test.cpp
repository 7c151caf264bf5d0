// SPDX-License-Identifier: Zlib
// The key map and the key names with a real window: SDL's key events go through the map, and the
// names come from the keyboard layout SDL reads from the display and read back as their keys.
#include "common/gl_fixture.h"
#include "facade/keys.h"

#include <SDL.h>

#include <string>

namespace {

using KeyMapWindowTest = GlFixture;

void sdlKey(Uint32 type, SDL_Scancode sc) {
  SDL_Event ev{};
  ev.type = type;
  ev.key.type = type;
  ev.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  ev.key.keysym.scancode = sc;
  ev.key.keysym.sym = SDL_GetKeyFromScancode(sc);
  ev.key.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
  ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError();
}

TEST_F(KeyMapWindowTest, TheWindowsKeysGoThroughTheMap) {
  openWindow();
  constexpr int kKeyF = 33;
  engKeyMap(kKeyF, kKeySpace);
  sdlKey(SDL_KEYDOWN, SDL_SCANCODE_F);
  EXPECT_EQ(engKeyDown(kKeySpace), 1);
  EXPECT_EQ(engKeyDown(kKeyF), 0);
  sdlKey(SDL_KEYUP, SDL_SCANCODE_F);
  EXPECT_EQ(engKeyDown(kKeySpace), 0);
  EXPECT_EQ(engKeyHit(kKeySpace), 1);
  EXPECT_EQ(engKeyHit(kKeyF), 0);
  engEnd();
}

TEST_F(KeyMapWindowTest, TheLayoutsNamesReadBackAsTheirKeys) {
  openWindow();
  int named = 0;
  for (int code = 1; code < 256; ++code) {
    const std::string name = engKeyName(code);
    if (name.empty()) continue;
    ++named;
    EXPECT_EQ(engKeyFromName(name.c_str()), code) << "\"" << name << "\"";
  }
  EXPECT_GE(named, 100);
  // Keys whose symbol no layout changes.
  EXPECT_STREQ(engKeyName(kKeySpace), "Space");
  EXPECT_STREQ(engKeyName(kKeyEsc), "Escape");
  EXPECT_STREQ(engKeyName(kKeyUp), "Up");
  EXPECT_EQ(engKeyFromName("return"), kKeyEnter);
  EXPECT_EQ(engKeyFromName("No Such Key"), 0);
  engEnd();
}

}  // namespace
