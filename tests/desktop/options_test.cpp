// SPDX-License-Identifier: Zlib
// The options and controls screens through the whole installed program, headless: each option
// changes what it says, takes effect, is kept in settings.ini and read back by the next start; the
// controls the player binds are the ones play obeys, by key and by pad; a damaged file starts safe.
#include "screens/bindings.h"
#include "store/settings.h"
#include "frontend/frontend_fixture.h"
#include "line_screens.h"
#include "program_run.h"

#include <algorithm>
#include <functional>
#include <tuple>

using namespace fe;

namespace {

using lines::does;
using lines::key;
using lines::kWait;
using lines::operator+;
using lines::Step;
using lines::toLine;
Step pad(int c) {
  return does([c] { T::tapPad(c); });
}

// The value drawn on the line whose label is `label` (the text beside it, on its row).
std::string valueOf(const T::Frame& f, const std::string& label) {
  const T::DrawnText* l = findText(f, label);
  if (!l) return "<no line " + label + ">";
  std::string v;
  for (auto& t : f.texts)
    if (&t != l && t.y == l->y && t.x > l->x) v += (v.empty() ? "" : " | ") + t.text;
  return v;
}
bool hasTextStarting(const T::Frame& f, const std::string& start) {
  for (auto& t : f.texts)
    if (t.text.rfind(start, 0) == 0) return true;
  return false;
}

// From the menu into the options screen and to the line labelled `label`.
std::vector<Step> toOption(const std::string& label) { return {key(kKeyO), toLine(label)}; }
// ... and on into the controls screen, to an action's line.
std::vector<Step> toAction(Action a) {
  return toOption("Controls\xE2\x80\xA6") + std::vector<Step>{key(kKeyEnter), toLine(Bindings::title(a))};
}

class OptionsProgram : public ProgramTest {
 protected:
  void writeSettings(const std::string& text) {
    fs::create_directories(settingsFile().parent_path());
    spit(settingsFile(), text);
  }
  std::string saved(const char* key) {
    desktop::Settings s;
    s.load(settingsFile().string());
    return s.get(key).value_or("-");
  }

  // Runs the program: the steps from the first frame on, each for as long as it takes (one frame,
  // most of them), then Esc on every frame (which leaves each screen and at last quits from the menu). Play frames go to `onPlay` instead, which ends the
  // game when it likes; a name entry is answered and the table left with Enter.
  int run(const std::vector<Step>& steps, std::function<void(const T::Frame&, long)> onPlay = nullptr,
          std::vector<std::string> args = {}) {
    long played = 0, tableFrame = 0;
    std::size_t next = 0;
    bool named = false;
    rec = std::make_unique<Recorder>([&](const T::Frame& f, long) {
      const Screen s = screenOf(f);
      if (s == Screen::Play && onPlay) {
        onPlay(f, played++);
        return;
      }
      if (s == Screen::Pause) {
        T::schedule(T::now() + 0.1, [] { T::tapKey(kKeyEnter); });
        return;
      }
      if (s == Screen::Entry) {
        if (!named) T::typeText("Ace\n");
        named = true;
        return;
      }
      if (s == Screen::Table) {
        if (tableFrame == 0 && onTable) onTable();
        if (++tableFrame == 2) T::tapKey(kKeyEnter);
        return;
      }
      if (next < steps.size()) next += steps[next](f) ? 1 : 0;
      else T::tapKey(kKeyEsc);
    });
    const int status = runWith(args);
    T::onFlip(nullptr);
    EXPECT_FALSE(rec->overran);
    return status;
  }
  // The last frame of a screen.
  const T::Frame& last(OptionsScreen s) {
    for (auto it = rec->frames.rbegin(); it != rec->frames.rend(); ++it)
      if (optionsScreenOf(*it) == s) return *it;
    ADD_FAILURE() << "no such screen";
    return rec->frames.back();
  }

  long optionsFrames() const {
    return std::count_if(rec->frames.begin(), rec->frames.end(),
                         [](const T::Frame& f) { return optionsScreenOf(f) == OptionsScreen::Options; });
  }

  std::function<void()> onTable;  // as the score table (after any name entry) comes up
};

TEST_F(OptionsProgram, EachOptionChangesWhatItSaysTakesEffectAndIsReadBackByTheNextStart) {
  struct Case {
    const char* label;
    std::vector<Step> keys;  // on the options screen, from its line
    std::string shown;               // its value after
    const char* setting;             // the line kept in settings.ini
    std::string value;
    std::function<bool()> inEffect;  // at the next start
  };
  const std::vector<Case> cases = {
      {"Sound", {key(kKeyRight)}, "Off", desktop::kSound, "off", [] { return !soundon(); }},
      {"Effects volume", {key(kKeyLeft), key(kKeyLeft)}, "< 80 % >", desktop::kEffectsVolume, "80",
       [] { return effectsvolume() == 80 && musicvolume() == 100 && soundvolume() == 100; }},
      {"Music volume", {key(kKeyLeft), key(kKeyRight), key(kKeyLeft), key(kKeyLeft)}, "< 80 % >",
       desktop::kMusicVolume, "80", [] { return musicvolume() == 80 && effectsvolume() == 100; }},
      {"Full screen", {key(kKeyRight)}, "On", desktop::kFullscreen, "on", [] { return engFullscreen() == 1; }},
      {"Render scale", {key(kKeyLeft), key(kKeyLeft)}, "< 75 % >", desktop::kRenderScale, "75",
       [] { return engRenderScale(-1) == 0.75f; }},
      {"View at the start of a game", {key(kKeyLeft)}, "Cockpit", desktop::kView, "cockpit", nullptr},
      {"Frames", {key(kKeyRight)}, "Classic", desktop::kClassic, "on", nullptr},
      {"Frame counter", {key(kKeyEnter)}, "On", desktop::kShowFps, "on", nullptr},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir.path() / "config");
    EXPECT_EQ(run(toOption(c.label) + c.keys), 0) << c.label;
    EXPECT_EQ(valueOf(last(OptionsScreen::Options), c.label), c.shown) << c.label;
    EXPECT_EQ(saved(c.setting), c.value) << c.label;
    // The next start: the option is in effect and shown as it was left.
    fresh();
    std::optional<bool> effect;
    EXPECT_EQ(run({key(kKeyO), does([&] { effect = c.inEffect ? c.inEffect() : true; })}), 0) << c.label;
    EXPECT_EQ(effect, true) << c.label;
    EXPECT_EQ(valueOf(last(OptionsScreen::Options), c.label), c.shown) << c.label << " read back";
    TearDown();
    fresh();
  }
}

TEST_F(OptionsProgram, TheViewTheLoopAndTheCounterChangeTheNextGameOfTheSameRun) {
  std::vector<bool> visible;
  std::vector<std::string> counter;
  auto script = [&](const T::Frame& f, long i) {
    for (auto& e : T::entities())
      if (e.file == "ships/shippl.x" && i == 0) visible.push_back(e.visible);
    if (i == 2) {
      std::string seen;
      for (auto& t : f.texts)
        if (t.text.size() > 4 && t.text.compare(t.text.size() - 4, 4, " fps") == 0) seen = t.text;
      counter.push_back(seen);
    }
    if (i == 30) T::tapKey(kKeyEsc);
  };
  // Cockpit and the counter, then straight into a game from the menu.
  EXPECT_EQ(run(toOption("View at the start of a game") + std::vector<Step>{key(kKeyRight), toLine("Frame counter"),
                                                                            key(kKeyRight), key(kKeyEsc), key(kKeyEnter)},
                script),
            0);
  EXPECT_EQ(visible, std::vector<bool>{false}) << "the game starts in the cockpit";
  ASSERT_EQ(counter.size(), 1u);
  EXPECT_NE(counter[0], "") << "the counter is on from the start";
}

TEST_F(OptionsProgram, ResetPutsEverythingBackAndSaysSoInTheFile) {
  writeSettings("# mine\nsound = off\neffects_volume = 30\nmusic_volume = 20\nview = cockpit\nclassic = on\n"
                "show_fps = on\nrender_scale = 50\nfire = F\nfavourite = kept\n");
  EXPECT_EQ(run(toOption("Reset to defaults") + std::vector<Step>{key(kKeyEnter)}), 0);
  const T::Frame& f = last(OptionsScreen::Options);
  EXPECT_EQ(valueOf(f, "Sound"), "On");
  EXPECT_EQ(valueOf(f, "Effects volume"), "< 100 % >");
  EXPECT_EQ(valueOf(f, "View at the start of a game"), "Chase");
  EXPECT_EQ(valueOf(f, "Frames"), "Smooth");
  EXPECT_EQ(valueOf(f, "Frame counter"), "Off");
  EXPECT_EQ(valueOf(f, "Render scale"), "< Auto >");
  EXPECT_EQ(saved(desktop::kRenderScale), "auto");
  EXPECT_EQ(saved(desktop::kSound), "on");
  EXPECT_EQ(saved(desktop::kMusicVolume), "100");
  EXPECT_EQ(saved(desktop::kClassic), "off");
  EXPECT_EQ(saved("fire"), "Space");
  const std::string text = slurp(settingsFile());
  EXPECT_EQ(text.rfind("# mine\n", 0), 0u) << "comments stay";
  EXPECT_NE(text.find("favourite = kept"), std::string::npos) << "unknown keys stay";
}

TEST_F(OptionsProgram, TheMenusOptionsButtonIsLitAndPressedByKeysMouseAndPad) {
  // The arrows: left from Quit lights it; Enter opens it.
  EXPECT_EQ(run({key(kKeyLeft), key(kKeyLeft), key(kKeyEnter), kWait}), 0);
  EXPECT_GT(optionsFrames(), 0);
  bool lit = false;
  for (auto& f : rec->frames) lit |= hasImage(f, "images/optionsc_on.bmp");
  EXPECT_TRUE(lit);
  // A click in its circle, and the pad.
  fresh();
  EXPECT_EQ(run({does([] { T::moveMouse(62, 538); }), does([] { T::clickMouse(1); }), kWait}), 0);
  EXPECT_GT(optionsFrames(), 0);
  fresh();
  T::plugPad();
  EXPECT_EQ(run({pad(EngPadLeft), pad(EngPadLeft), pad(EngPadA),
                 toLine("Effects volume", [](bool down) { T::tapPad(down ? EngPadDown : EngPadUp); }), pad(EngPadRight),
                 pad(EngPadB)}),
            0);
  EXPECT_GT(optionsFrames(), 0);
  EXPECT_EQ(saved(desktop::kEffectsVolume), "100") << "the pad's right steps up from 100: no change";
  EXPECT_EQ(valueOf(last(OptionsScreen::Options), "Sound"), "On");
}

TEST_F(OptionsProgram, ARefusedReservedKeySaysSoAndASwapKeepsEveryActionBound) {
  // Fire onto V (switch view's): they swap. Then M for fire: refused, said, and Q taken instead.
  EXPECT_EQ(run(toAction(Action::Fire) + std::vector<Step>{key(kKeyEnter), key(kKeyV), key(kKeyEnter),
                                                           key(kKeyM), kWait, key(16)}),
            0);
  bool refused = false;
  for (auto& f : rec->frames) refused |= hasTextStarting(f, "M is kept by the game for itself");
  EXPECT_TRUE(refused);
  EXPECT_EQ(saved("fire"), "Q");
  EXPECT_EQ(saved("switch_view"), "Space");
  EXPECT_EQ(valueOf(last(OptionsScreen::Controls), "Switch view"), "Space | pad Y");
  EXPECT_TRUE(soundon()) << "M was taken by the binding, not as the sound key";
  // Esc while waiting changes nothing.
  fresh();
  EXPECT_EQ(run(toAction(Action::Pause) + std::vector<Step>{key(kKeyEnter), key(kKeyEsc), kWait}), 0);
  EXPECT_EQ(valueOf(last(OptionsScreen::Controls), "Pause"), "P | pad Start");
}

// The options and the controls stand on the menus' sky, under the title as ever.
TEST_F(OptionsProgram, TheOptionsAndTheControlsStandOnTheMenusSky) {
  EXPECT_EQ(run(toAction(Action::Fire) + std::vector<Step>{kWait}), 0);
  for (OptionsScreen s : {OptionsScreen::Options, OptionsScreen::Controls}) {
    const T::Frame& f = last(s);
    ASSERT_EQ(f.images.size(), 2u);
    EXPECT_EQ(std::make_tuple(f.images[0].file, f.images[0].x, f.images[0].y),
              std::make_tuple(std::string("images/backdrop.bmp"), 0, 0));
    EXPECT_EQ(f.images[1].file, "images/title.bmp");
  }
}

// The pointer moved on the options screen is no move on the title menu: back there, Play is lit
// and Enter plays.
TEST_F(OptionsProgram, BackFromTheOptionsPlayIsLitAndEnterPlays) {
  long played = 0;
  EXPECT_EQ(run({key(kKeyO), lines::pointAt("Music volume", 300), kWait, key(kKeyEsc), kWait, key(kKeyEnter)},
                [&](const T::Frame&, long i) {
                  played = i + 1;
                  if (i == 3) T::tapKey(kKeyEsc);
                }),
            0);
  EXPECT_GT(played, 0) << "Enter did not play";
  bool seenOptions = false;
  for (auto& f : rec->frames) {
    if (optionsScreenOf(f) == OptionsScreen::Options) seenOptions = true;
    if (seenOptions && screenOf(f) == Screen::Menu) {
      EXPECT_TRUE(hasImage(f, "images/playc_on.bmp"));
      break;
    }
  }
  EXPECT_TRUE(seenOptions);
}

// Enter ends the pause, presses the menus' buttons and ends the name: bound to an action it would
// do that action under the pause box that names it. It is refused as the sound keys are, and the
// key is then free for another press.
TEST_F(OptionsProgram, EnterIsKeptByTheGameAndRefusedForAnAction) {
  constexpr int kKeyB = 48;
  EXPECT_EQ(run(toAction(Action::SwitchView) + std::vector<Step>{key(kKeyEnter), key(kKeyEnter), kWait, key(kKeyB)}),
            0);
  const std::string said = std::string(engKeyName(kKeyEnter)) + " is kept by the game for itself";
  bool refused = false;
  for (auto& f : rec->frames) refused |= hasTextStarting(f, said);
  EXPECT_TRUE(refused);
  EXPECT_EQ(valueOf(last(OptionsScreen::Controls), "Switch view"), "B | pad Y");
  EXPECT_EQ(saved("switch_view"), "B");
}

TEST_F(OptionsProgram, TheInstructionsSayWhenTheControlsAreNotTheDefaultsTheyShow) {
  const std::string note = "Your controls differ from these defaults: see Options, Controls";
  auto noted = [&] {
    for (auto& f : rec->frames)
      if (screenOf(f) == Screen::Instructions) return findText(f, note) != nullptr;
    ADD_FAILURE() << "no instructions screen";
    return false;
  };
  EXPECT_EQ(run({key(kKeyDown), key(kKeyEnter), kWait, kWait}), 0);  // Play lit, down to the instructions
  EXPECT_FALSE(noted());
  fresh();
  writeSettings("pad_fire = X\n");
  EXPECT_EQ(run({key(kKeyDown), key(kKeyEnter), kWait, kWait}), 0);
  EXPECT_TRUE(noted());
}

int missiles() {
  int n = 0;
  for (auto& e : T::entities()) n += e.file.rfind("images/missile", 0) == 0;
  return n;
}

TEST_F(OptionsProgram, ReboundKeysAreWhatPlayObeysAndTheOldOnesDoNothing) {
  // Fire on F, pause on K, from the last run's settings.
  writeSettings("fire = F\npause = K\n");
  std::optional<int> withOld, withNew;
  std::vector<int> afterPlay;
  onTable = [&] {
    for (int k : {kKeySpace, 33, kKeyP, 37}) afterPlay.push_back(engKeyMapped(k));
  };
  bool paused = false;
  long pausedAt = -1;
  auto script = [&](const T::Frame&, long i) {
    if (i == 1) T::pressKey(kKeySpace);
    if (i == 10) withOld = missiles(), T::releaseKey(kKeySpace);
    if (i == 20) T::pressKey(33);  // F
    if (i == 29) withNew = missiles(), T::releaseKey(33);
    if (i == 35) T::tapKey(kKeyP);  // the old pause key: nothing
    if (i == 40) T::tapKey(37);     // K
    if (i > 40 && pausedAt < 0 && paused) pausedAt = i;
    if (i == 60) T::tapKey(kKeyEsc);
  };
  EXPECT_EQ(run({key(kKeyEnter)},
                [&](const T::Frame& f, long i) {
                  paused = paused || rec->count(Screen::Pause) > 0;
                  script(f, i);
                }),
            0);
  EXPECT_EQ(withOld, 0) << "Space no longer fires";
  EXPECT_EQ(afterPlay, (std::vector<int>{kKeySpace, 33, kKeyP, 37}))
      << "after play (the name entry, the table) every key is itself again";
  ASSERT_TRUE(withNew.has_value());
  EXPECT_GT(*withNew, 0) << "F fires";
  EXPECT_EQ(rec->count(Screen::Pause), 1) << "K paused once, P never";
  EXPECT_EQ(pausedAt, 41);
}

TEST_F(OptionsProgram, ThePadsBindingsAreWhatPlayObeys) {
  writeSettings("pad_fire = X\n");
  T::plugPad();
  std::optional<int> withA, withX;
  EXPECT_EQ(run({key(kKeyEnter)},
                [&](const T::Frame&, long i) {
                  if (i == 1) T::pressPad(EngPadA);
                  if (i == 10) withA = missiles(), T::releasePad(EngPadA);
                  if (i == 20) T::pressPad(EngPadX);
                  if (i == 29) withX = missiles(), T::releasePad(EngPadX);
                  if (i == 40) T::tapKey(kKeyEsc);
                }),
            0);
  EXPECT_EQ(withA, 0);
  ASSERT_TRUE(withX.has_value());
  EXPECT_GT(*withX, 0);
  // Bound on the controls screen with the pad itself: steer up onto the right shoulder.
  fresh();
  T::plugPad();
  EXPECT_EQ(run(toAction(Action::SteerUp) + std::vector<Step>{key(kKeyEnter), pad(EngPadRightShoulder), kWait}), 0);
  EXPECT_EQ(saved("pad_steer_up"), "RightShoulder");
  EXPECT_EQ(saved("steer_up"), "Up") << "the key stays";
}

TEST_F(OptionsProgram, ADamagedFileStartsWithSafeBindingsAndSaysSoOnce) {
  // Each of these leaves every action at its default: the names that read meet one another.
  const std::vector<std::string> files = {
      "fire = Nonsense\n",
      "fire = Q\nfire = Q\nsteer_up = Q\n",
      "steer_up = Q\nsteer_down = Q\nsteer_left = Q\nsteer_right = Q\nfire = Q\nswitch_view = Q\npause = Q\n"
      "end_game = Q\n",
      "pad_fire = Wobble\npause = M\npad_pause = A\n",
  };
  const char* const defaults[][2] = {{"Steer up", "Up | pad DPadUp"},  {"Steer down", "Down | pad DPadDown"},
                                     {"Steer left", "Left | pad DPadLeft"}, {"Steer right", "Right | pad DPadRight"},
                                     {"Fire", "Space | pad A"},      {"Switch view", "V | pad Y"},
                                     {"Pause", "P | pad Start"},     {"End the game", "Escape | pad Back"}};
  for (const std::string& file : files) {
    writeSettings(file);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(toAction(Action::SteerUp) + std::vector<Step>{kWait}), 0) << file;
    const std::string err = testing::internal::GetCapturedStderr();
    std::size_t lines = 0;
    for (const std::string& l : linesOf(err)) lines += l.find("controls: ") != std::string::npos;
    EXPECT_EQ(lines, 1u) << file << err;
    for (auto& d : defaults) EXPECT_EQ(valueOf(last(OptionsScreen::Controls), d[0]), d[1]) << file;
    EXPECT_EQ(slurp(settingsFile()), file) << "nothing was changed by the player: the file stays";
    fresh();
  }
}

// The render scale as the file holds it: auto, or a whole percentage from 25 to 100; anything else
// is automatic, said once on stderr, and the file stays as the player left it. Left and Right step
// through the choices, held at the ends; Enter goes round; the pointer steps by the value's half.
TEST_F(OptionsProgram, TheRenderScaleReadsItsSettingAndStepsThroughItsChoices) {
  struct Read {
    const char* value;
    std::string shown;
    float inEffect;
    bool said;
  };
  const Read reads[] = {
      {"auto", "< Auto >", 1, false}, {"AUTO", "< Auto >", 1, false}, {"25", "< 25 % >", 0.25f, false},
      {"60", "< 60 % >", 0.6f, false}, {"100", "< 100 % >", 1, false}, {"24", "< Auto >", 1, true},
      {"101", "< Auto >", 1, true},  {"0.5", "< Auto >", 1, true},    {"fast", "< Auto >", 1, true},
      {"-50", "< Auto >", 1, true},
  };
  for (const Read& r : reads) {
    const std::string file = std::string("render_scale = ") + r.value + "\n";
    writeSettings(file);
    float scale = -1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({key(kKeyO), does([&] { scale = engRenderScale(-1); }), toLine("Render scale")}), 0) << file;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(valueOf(last(OptionsScreen::Options), "Render scale"), r.shown) << file;
    EXPECT_FLOAT_EQ(scale, r.inEffect) << file;
    std::size_t said = 0;
    for (const std::string& l : linesOf(err)) said += l.find("render_scale = ") != std::string::npos;
    EXPECT_EQ(said, r.said ? 1u : 0u) << file << err;
    if (r.said) {
      EXPECT_NE(err.find("render_scale = " + std::string(r.value) +
                         " is neither auto nor a percentage from 25 to 100; auto is used"),
                std::string::npos)
          << err;
    }
    EXPECT_EQ(slurp(settingsFile()), file) << "nothing was changed by the player: the file stays";
    fresh();
  }

  struct Walk {
    const char* from;
    std::vector<Step> keys;
    std::string shown;
    std::string kept;
  };
  const std::vector<Walk> walks = {
      {"auto", {key(kKeyRight)}, "< Auto >", "auto"},
      {"auto", {key(kKeyLeft), key(kKeyLeft), key(kKeyLeft), key(kKeyLeft), key(kKeyLeft)}, "< 25 % >", "25"},
      {"25", {key(kKeyLeft)}, "< 25 % >", "25"},
      {"25", {key(kKeyRight), key(kKeyRight), key(kKeyRight), key(kKeyRight)}, "< Auto >", "auto"},
      {"auto", {key(kKeyEnter)}, "< 25 % >", "25"},
      {"100", {key(kKeyEnter)}, "< Auto >", "auto"},
      {"60", {key(kKeyLeft)}, "< 50 % >", "50"},
      {"60", {key(kKeyRight)}, "< 75 % >", "75"},
      {"50", {lines::pointAt("Render scale", 500), kWait, does([] { T::clickMouse(1); })}, "< 25 % >", "25"},
      {"50", {lines::pointAt("Render scale", 600), kWait, does([] { T::clickMouse(1); })}, "< 75 % >", "75"},
  };
  for (const Walk& w : walks) {
    writeSettings(std::string("render_scale = ") + w.from + "\n");
    EXPECT_EQ(run(toOption("Render scale") + w.keys), 0) << w.from;
    EXPECT_EQ(valueOf(last(OptionsScreen::Options), "Render scale"), w.shown) << w.from;
    EXPECT_EQ(saved(desktop::kRenderScale), w.kept) << w.from;
    fresh();
  }
}

}  // namespace
