// SPDX-License-Identifier: Zlib
// The high-score name entry in a real window, where every letter typed is a key press as well as
// text: the presses must not outlive the entry.
#include "common/gl_fixture.h"
#include "frontend/frontend_fixture.h"

#include <SDL.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace T = engine3d::testing;

// Events as the window system delivers them for keys typed on a keyboard.
class Keyboard {
 public:
  Keyboard() : window_(SDL_GL_GetCurrentWindow()) {}
  bool ok() const { return window_ != nullptr; }
  // A key with the text it types (none for keys like Esc).
  void type(SDL_Scancode sc, const char* text = nullptr) {
    key(sc, true);
    if (text) {
      SDL_Event e{};
      e.type = SDL_TEXTINPUT;
      e.text.windowID = SDL_GetWindowID(window_);
      std::strncpy(e.text.text, text, sizeof e.text.text - 1);
      SDL_PushEvent(&e);
    }
    key(sc, false);
  }

 private:
  void key(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(window_);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    SDL_PushEvent(&e);
  }
  SDL_Window* window_;
};

class gl_entry : public GlFixture {
 protected:
  void SetUp() override {
    GlFixture::SetUp();
    T::onRuntimeError([](const std::string& msg) { throw RuntimeErrorThrown(msg); });
  }
};

}  // namespace

TEST_F(gl_entry, TypedKeysAreNotLeftAsHitsButEarlierHitsAndTheEnterAre) {
  openWindow();
  Keyboard kb;
  ASSERT_TRUE(kb.ok());
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  engFlushKeys();

  kb.type(SDL_SCANCODE_A);  // hit before the entry begins: not the entry's to drop
  engKeyDown(kKeyA);           // taken in now
  bool typed = false;
  T::onFlip([&](const T::Frame&) {
    if (typed) return;
    typed = true;
    kb.type(SDL_SCANCODE_P, "p");
    kb.type(SDL_SCANCODE_V, "v");
    kb.type(SDL_SCANCODE_ESCAPE);
    kb.type(SDL_SCANCODE_SPACE, " ");
    kb.type(SDL_SCANCODE_RETURN);
  });
  EXPECT_STREQ(engInput("Name: "), "pv ");
  T::onFlip(nullptr);
  for (int code : {kKeyP, kKeyV, kKeyEsc, kKeySpace}) EXPECT_EQ(engKeyHit(code), 0) << "key " << code;
  EXPECT_EQ(engKeyHit(kKeyA), 1);
  EXPECT_EQ(engKeyHit(kKeyEnter), 1);
  engEnd();
}

// The game's side: a name with P and V in it, then the first frame of the next game, as the main
// program runs it. That frame is neither followed by a pause nor seen from the cockpit.
TEST_F(gl_entry, ANameWithPAndVNeitherPausesNorTurnsTheNextGame) {
  fe::ScratchDir dir;
  Master* world = new Master(800, 600, 32, 1, true);
  ASSERT_FALSE(T::isHeadless());
  world->ambientLight(128, 128, 128);
  Keyboard kb;
  ASSERT_TRUE(kb.ok());
  Space* galaxy = new Space(world);
  galaxy->player->score = 100;
  bool typed = false;
  T::onFlip([&](const T::Frame& f) {
    if (typed || fe::screenOf(f) != fe::Screen::Entry) return;
    typed = true;
    for (auto [sc, text] : {std::pair{SDL_SCANCODE_P, "p"}, {SDL_SCANCODE_V, "v"}}) kb.type(sc, text);
    kb.type(SDL_SCANCODE_RETURN);
  });
  EXPECT_EQ(galaxy->sendhighscore(world), 100);
  T::onFlip(nullptr);
  EXPECT_TRUE(typed);
  EXPECT_EQ(fe::slurp("scores.dat"), fe::scoreFile({{"pv", 100}}));
  delete galaxy;

  galaxy = new Space(world);
  EXPECT_EQ(world->keyhit(kKeyEsc), 0);  // the frame loop's Esc test
  galaxy->update(world);
  world->update(1.0f);
  world->render(1.0f);
  galaxy->drawimages(world);
  world->flip(1);
  EXPECT_EQ(world->keyhit(kKeyP), 0) << "the next game would pause";
  EXPECT_EQ(galaxy->player->view, 0) << "the next game turned to the cockpit view";
  delete galaxy;
  delete world;
}
