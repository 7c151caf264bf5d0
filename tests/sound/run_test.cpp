// SPDX-License-Identifier: Zlib
// The whole program with sound, headless and seeded: the music follows the screens, the buttons
// and the sound keys are heard and seen, and none of it changes the game.
#include "frontend/frontend_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace fe;

namespace {

bool heard(const T::Frame& f, const std::string& file) {
  return std::find(f.sounds.begin(), f.sounds.end(), file) != f.sounds.end();
}
bool isNotice(const T::DrawnText& t) { return t.text.rfind("Sound o", 0) == 0 || t.text.rfind("Volume ", 0) == 0; }
const T::DrawnText* notice(const T::Frame& f) {
  for (auto& t : f.texts)
    if (isNotice(t)) return &t;
  return nullptr;
}

// One game as a scripted player plays it: Play from the menu, fire and weave, a pause, Esc, a name,
// the table, then Quit. `keys` adds the sound keys at fixed frames of play.
struct Script {
  bool keys = false;
  long menus = 0, plays = 0, tables = 0;
  bool asked = false, quitting = false;

  void frame(const T::Frame& f) {
    switch (screenOf(f)) {
      case Screen::Menu: {
        const long i = menus++;
        if (i == 0) T::moveMouse(quitting ? 200 : 400, quitting ? 400 : 260);
        if (i == 2) T::clickMouse(1);
        return;
      }
      case Screen::Play: {
        const long i = plays++;
        if (i == 0) T::pressKey(kKeySpace);
        if (i % 40 == 0) {
          T::releaseKey(i % 80 ? kKeyLeft : kKeyRight);
          T::pressKey(i % 80 ? kKeyRight : kKeyLeft);
        }
        if (i == 150) T::tapKey(kKeyP);
        if (keys) {
          if (i == 50 || i == 90) T::tapKey(kKeyM);
          if (i == 60) T::tapKey(kKeyEquals);
          if (i == 70 || i == 71) T::tapKey(kKeyMinus);
        }
        if (i == 400) T::tapKey(kKeyEsc);
        return;
      }
      case Screen::Pause:
        // After the pause has dropped the Enter hits made before it.
        T::schedule(T::now() + 0.05, [] { T::tapKey(kKeyEnter); });
        return;
      case Screen::Entry:
        if (!asked) T::typeText("Bot\n");
        asked = true;
        return;
      case Screen::Table:
        if (++tables == 2) {
          T::tapKey(kKeyEnter);
          quitting = true;
          menus = 0;
        }
        return;
      default: return;
    }
  }
};

class Run : public ::testing::Test {
 protected:
  void SetUp() override {
    T::reset();
    T::useHeadless();
    T::onRuntimeError([](const std::string& msg) { throw RuntimeErrorThrown(msg); });
    fixRandSeed(20261219u);
    setsoundon(true);
    setsoundvolume(100);
  }
  void TearDown() override {
    T::reset();
    setsoundon(true);
    setsoundvolume(100);
  }
  std::vector<T::Frame> play(Script s) {
    Recorder rec([&s](const T::Frame& f, long) { s.frame(f); }, 3000);
    EXPECT_EQ(runGame(), 0);
    T::onFlip(nullptr);
    EXPECT_FALSE(rec.overran) << "the script lost its way";
    return rec.frames;
  }
};

TEST_F(Run, TheMusicFollowsTheScreens) {
  ScratchDir dir;
  const auto frames = play(Script{});
  std::vector<std::pair<Screen, std::string>> seen;
  for (auto& f : frames) {
    const Screen s = screenOf(f);
    if (s == Screen::Other) continue;
    if (seen.empty() || seen.back().first != s || seen.back().second != f.music) seen.push_back({s, f.music});
  }
  const std::vector<std::pair<Screen, std::string>> want = {
      {Screen::Menu, "sounds/menu.wav"},  {Screen::Play, "sounds/play.wav"}, {Screen::Pause, "sounds/play.wav"},
      {Screen::Play, "sounds/play.wav"},  {Screen::Entry, ""},               {Screen::Table, ""},
      {Screen::Menu, "sounds/menu.wav"}};
  ASSERT_EQ(seen.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(seen[i].first, want[i].first) << i;
    EXPECT_EQ(seen[i].second, want[i].second) << i;
  }
  long shots = 0;
  for (auto& f : frames) shots += heard(f, "sounds/shot.wav");
  EXPECT_GT(shots, 20) << "the gun is heard while Space is held";
}

TEST_F(Run, ButtonsAreHeardAsTheyLightUpAndWhenClicked) {
  ScratchDir dir;
  long menus = 0, inst = 0;
  Recorder rec(
      [&](const T::Frame& f, long) {
        const Screen s = screenOf(f);
        if (s == Screen::Menu) {
          const long i = menus++;
          if (i == 2) T::moveMouse(400, 440);  // Instructions
          if (i == 4) T::clickMouse(1);
          if (i == 8) T::moveMouse(200, 400);  // Quit
          if (i == 10) T::clickMouse(1);
        }
        if (s == Screen::Instructions) {
          const long i = inst++;
          if (i == 2) T::moveMouse(500, 565);  // Back
          if (i == 4) T::clickMouse(1);
        }
      },
      2000);
  EXPECT_EQ(runGame(), 0);
  T::onFlip(nullptr);
  ASSERT_FALSE(rec.overran);
  long hovers = 0, clicks = 0;
  std::vector<Screen> clickedOn;
  for (std::size_t i = 0; i < rec.frames.size(); ++i) {
    hovers += heard(rec.frames[i], "sounds/hover.wav");
    if (heard(rec.frames[i], "sounds/click.wav")) {
      ++clicks;
      clickedOn.push_back(screenOf(rec.frames[i]));
    }
  }
  EXPECT_EQ(hovers, 3) << "Instructions, Back, Quit: each once as it lights up";
  EXPECT_EQ(clicks, 3);
  // Each heard with the frame that answers it: the first of the screen it opened, the blank one the
  // menu flips as it comes back, and the menu's last as it quits.
  EXPECT_EQ(clickedOn, (std::vector<Screen>{Screen::Instructions, Screen::Other, Screen::Menu}));
}

// The arrow keys move the light from button to button, and each move that lights another is
// heard in the frame that shows it lit; an arrow that leads nowhere is silent, and so is a click
// on the background. Space presses the lit button with a click.
TEST_F(Run, TheKeysLightAndPressButtonsAudiblyToo) {
  ScratchDir dir;
  const std::vector<std::pair<long, int>> taps = {{2, kKeyDown}, {4, kKeyUp},    {6, kKeyDown},
                                                  {10, kKeyLeft}, {12, kKeyRight}, {14, kKeyUp}};
  long menus = 0, plays = 0, tables = 0;
  Recorder rec(
      [&](const T::Frame& f, long) {
        switch (screenOf(f)) {
          case Screen::Menu: {
            const long i = menus++;
            if (i == 0) T::moveMouse(30, 560);  // over no button
            for (auto& [at, key] : taps)
              if (i == at) T::tapKey(key);
            if (i == 8) T::clickMouse(1);
            if (i == 16) T::tapKey(kKeySpace);
            if (i == 40) T::tapKey(kKeyEsc);  // the second visit: quit
            return;
          }
          case Screen::Play:
            if (plays++ == 5) T::tapKey(kKeyEsc);
            return;
          case Screen::Entry: T::typeText("Bot\n"); return;
          case Screen::Table:
            if (++tables == 2) {
              T::tapKey(kKeyEnter);
              menus = 20;
            }
            return;
          default: return;
        }
      },
      2000);
  EXPECT_EQ(runGame(), 0);
  T::onFlip(nullptr);
  ASSERT_FALSE(rec.overran);
  auto litIn = [](const T::Frame& f) -> std::string {
    for (auto& img : f.images)
      if (img.file.size() > 7 && img.file.compare(img.file.size() - 7, 7, "_on.bmp") == 0) return img.file;
    return "";
  };
  std::vector<std::string> hoveredOnto;
  long clicks = 0;
  long clickAt = -1;
  for (std::size_t i = 0; i < rec.frames.size(); ++i) {
    const T::Frame& f = rec.frames[i];
    if (heard(f, "sounds/hover.wav")) hoveredOnto.push_back(litIn(f));
    if (heard(f, "sounds/click.wav")) {
      ++clicks;
      clickAt = static_cast<long>(i);
    }
  }
  const std::vector<std::string> want = {"images/playc_on.bmp", "images/instc_on.bmp", "images/quitc_on.bmp",
                                         "images/instc_on.bmp", "images/playc_on.bmp"};
  EXPECT_EQ(hoveredOnto, want);
  EXPECT_EQ(clicks, 1) << "Space on Play only: the background click is silent";
  ASSERT_GE(clickAt, 0);
  ASSERT_LT(clickAt + 1, static_cast<long>(rec.frames.size()));
  EXPECT_EQ(screenOf(rec.frames[clickAt + 1]), Screen::Play) << "the click that started the game";
}

// A game lost by ramming: the end is heard once, in the frame the hull ran out, and the tune stops
// with it; the menu after brings its own tune back.
TEST_F(Run, ALostGameSoundsItsEndOnceAndTheMusicStopsWithIt) {
  ScratchDir dir;
  bool firing = false;
  int hx = 0, hy = 0;
  Recorder rec(OneRound([&](const T::Frame& f, long) {
                 if (screenOf(f) == Screen::Play) steerAtNearestEnemy(false, firing, hx, hy);
               },
               [&] {
                 if (hx) T::releaseKey(hx), hx = 0;
                 if (hy) T::releaseKey(hy), hy = 0;
               }),
               60000);
  EXPECT_EQ(runGame(), 0);
  T::onFlip(nullptr);
  ASSERT_FALSE(rec.overran);
  const auto& fr = rec.frames;
  long ends = 0, rams = 0, endAt = -1, lastPlay = -1;
  for (std::size_t i = 0; i < fr.size(); ++i) {
    if (heard(fr[i], "sounds/gameover.wav")) ++ends, endAt = static_cast<long>(i);
    rams += heard(fr[i], "sounds/ram.wav");
    if (screenOf(fr[i]) == Screen::Play) lastPlay = static_cast<long>(i);
  }
  ASSERT_GE(lastPlay, 0);
  EXPECT_EQ(ends, 1);
  EXPECT_GE(rams, 1) << "rammed to death";
  EXPECT_EQ(endAt, lastPlay) << "heard as the hull runs out, not a frame later";
  EXPECT_EQ(fr[lastPlay].music, "sounds/play.wav");
  long back = -1;  // the menu after the game
  for (std::size_t i = lastPlay + 1; i < fr.size() && back < 0; ++i) {
    if (screenOf(fr[i]) == Screen::Menu) {
      back = static_cast<long>(i);
      break;
    }
    EXPECT_EQ(fr[i].music, "") << "frame " << i << ", after the end";
  }
  ASSERT_GT(back, lastPlay);
  EXPECT_EQ(fr[back].music, "sounds/menu.wav");
}

TEST_F(Run, TheSoundKeysShowWhatTheyDidForASecondOfPlay) {
  ScratchDir dir;
  Script s;
  s.keys = true;
  const auto frames = play(s);
  std::vector<std::string> notes;  // each notice once, in order, with how many frames it stayed
  std::vector<long> lasted;
  for (auto& f : frames) {
    const T::DrawnText* n = notice(f);
    if (!n) continue;
    EXPECT_EQ(screenOf(f), Screen::Play);
    EXPECT_TRUE(n->centreX && n->centreY);
    EXPECT_GT(n->x, 400);  // bottom right, clear of the score
    EXPECT_GT(n->y, 500);
    if (notes.empty() || notes.back() != n->text) {
      notes.push_back(n->text);
      lasted.push_back(0);
    }
    ++lasted.back();
  }
  const std::vector<std::string> want = {"Sound off", "Volume 100% (sound off)", "Volume 90% (sound off)",
                                         "Volume 80% (sound off)", "Sound on"};
  EXPECT_EQ(notes, want);
  ASSERT_EQ(lasted.size(), want.size());
  EXPECT_EQ(lasted.back(), 25) << "a second of play";
  // Every notice lies wholly on the canvas, measured in its own font ("Volume 100% (sound off)" ran off).
  std::vector<std::pair<std::string, int>> placed;
  for (auto& f : frames)
    if (const T::DrawnText* n = notice(f)) placed.emplace_back(n->text, n->x);
  engBegin();
  ASSERT_EQ(engGraphics3D(800, 600, 32, 1), 1);
  engSetFont(engLoadFont("Arial", 20, 1, 0, 0));
  ASSERT_FALSE(placed.empty());
  for (const auto& [text, left] : placed) EXPECT_LE(left + engStringWidth(text.c_str()), 800) << text;  // x: its left edge
  engEnd();
  EXPECT_TRUE(soundon());
  EXPECT_EQ(soundvolume(), 80);
}

TEST_F(Run, TheSoundKeysWorkInTheMenuToo) {
  ScratchDir dir;
  long menus = 0;
  std::vector<std::string> shown;
  Recorder rec(
      [&](const T::Frame& f, long) {
        if (screenOf(f) != Screen::Menu) return;
        if (const T::DrawnText* n = notice(f)) shown.push_back(n->text);
        const long i = menus++;
        if (i == 3) T::tapKey(kKeyM);
        if (i == 100) T::tapKey(kKeyEsc);
      },
      1000);
  EXPECT_EQ(runGame(), 0);
  T::onFlip(nullptr);
  EXPECT_FALSE(soundon());
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), "Sound off");
  EXPECT_EQ(shown.size(), 60u) << "a second at the menu's sixty frames";
}

// Frames as the player sees them, without what sound adds to them.
struct Seen {
  bool rendered3d;
  std::vector<std::tuple<int, int, std::string, int, int, int>> texts;
  std::vector<std::tuple<std::string, int, int>> images;
  std::vector<std::tuple<int, int, int, int>> lines, rects;
  bool operator==(const Seen&) const = default;
};
std::vector<Seen> seen(const std::vector<T::Frame>& frames) {
  std::vector<Seen> out;
  for (auto& f : frames) {
    Seen s{f.rendered3d, {}, {}, {}, {}};
    for (auto& t : f.texts)
      if (!isNotice(t)) s.texts.emplace_back(t.x, t.y, t.text, t.r, t.g, t.b);
    for (auto& i : f.images) s.images.emplace_back(i.file, i.x, i.y);
    for (auto& l : f.lines) s.lines.emplace_back(l.x1, l.y1, l.x2, l.y2);
    for (auto& r : f.rects) s.rects.emplace_back(r.x, r.y, r.w, r.h);
    out.push_back(std::move(s));
  }
  return out;
}

// With sound, without any sound file at all, and with the sound keys pressed during play: the same
// game to the frame, the same score in the table.
TEST_F(Run, SoundChangesNothingOfTheGame) {
  std::vector<Seen> with, without, keyed;
  std::string tableWith, tableWithout, tableKeyed;
  std::vector<T::Frame> withFrames;
  {
    ScratchDir dir;
    withFrames = play(Script{});
    with = seen(withFrames);
    tableWith = slurp("scores.dat");
  }
  {
    ScratchDir dir;
    fs::remove(dir.path() / "sounds");
    ::testing::internal::CaptureStderr();
    fixRandSeed(20261219u);
    without = seen(play(Script{}));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("sounds/shot.wav"), std::string::npos) << "the missing files are named";
    tableWithout = slurp("scores.dat");
  }
  {
    ScratchDir dir;
    fixRandSeed(20261219u);
    Script s;
    s.keys = true;
    keyed = seen(play(s));
    tableKeyed = slurp("scores.dat");
  }
  long played = 0, sounds = 0;
  for (auto& f : withFrames) {
    played += f.rendered3d;
    sounds += static_cast<long>(f.sounds.size());
  }
  ASSERT_GT(played, 400);
  ASSERT_GT(sounds, 30) << "a game with sounds in it";
  ASSERT_EQ(with.size(), without.size());
  ASSERT_EQ(with.size(), keyed.size());
  for (std::size_t i = 0; i < with.size(); ++i) {
    ASSERT_TRUE(with[i] == without[i]) << "frame " << i << " differs without the sound files";
    ASSERT_TRUE(with[i] == keyed[i]) << "frame " << i << " differs with the sound keys pressed";
  }
  EXPECT_FALSE(tableWith.empty());
  EXPECT_EQ(tableWith, tableWithout);
  EXPECT_EQ(tableWith, tableKeyed);
}

}  // namespace
