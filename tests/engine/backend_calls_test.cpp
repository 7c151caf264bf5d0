// SPDX-License-Identifier: Zlib
// What the core hands a backend: resolved 2D positions, mesh releases, the canvas for saving.
// A recording platform and renderer stand in for the window.
#include "headless_fixture.h"

#include <SDL.h>

#include <cstdio>

#include <string>
#include <vector>

using namespace engine3d;
namespace t = engine3d::testing;

namespace {

// What both halves saw, in order.
struct Recording {
  // Platform and renderer append to this one list, so the order between a draw, a cls and a flip
  // can be compared as a whole.
  std::vector<std::string> calls;
  // The uid of each mesh the engine lets go, in order. Kept apart from calls, so a test can check
  // releases without listing draws.
  std::vector<std::uint64_t> released;
  int pumps = 0;
  // headless() answers the inverse, so by default the engine sees a platform with a window
  // although none is opened.
  bool windowed = true;
};

// Holds the recording by reference, as the renderer does, so the Recording has to outlive both
// objects.
struct RecordingPlatform final : Platform {
  explicit RecordingPlatform(Recording& r) : rec(r) {}
  Recording& rec;
  bool headless() const override { return !rec.windowed; }
  std::string open(int, int, int, const std::string&) override { return {}; }
  void close() override { rec.calls.push_back("close"); }
  void pump(Input&) override { ++rec.pumps; }
  // The clock stands still and sleepUntil returns at once, so nothing here depends on real time.
  double seconds() override { return 0; }
  void sleepUntil(double) override {}
  void message(const std::string& m) override {
    rec.calls.push_back("message " + m);
    std::fprintf(stderr, "[box] %s\n", m.c_str());  // seen by a death test's child
  }
  // Only the vwait argument reaches the log: engFlip(0) reads back as "flip 0".
  void present(bool vwait, bool) override { rec.calls.push_back(vwait ? "flip 1" : "flip 0"); }
};

struct RecordingRenderer final : Renderer {
  explicit RecordingRenderer(Recording& r) : rec(r) {}
  Recording& rec;
  std::string open(int, int) override { return {}; }
  void close() override {}
  void canvasSize(int& w, int& h) const override {
    w = 800;
    h = 600;
  }
  void cls() override { rec.calls.push_back("cls"); }
  void renderWorld(const Scene& s, float) override { rec.calls.push_back("world " + std::to_string(s.liveCount)); }
  void line(int x1, int y1, int x2, int y2, Rgb) override {
    rec.calls.push_back("line " + std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) + "," +
                        std::to_string(y2));
  }
  // Logs red alone, while plot logs green alone. With the colour 1,2,3 a rect ends in 1 and a plot
  // in 2, which shows that the channels arrive in their places.
  void rect(int x, int y, int w, int h, bool solid, Rgb c) override {
    rec.calls.push_back("rect " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
                        std::to_string(h) + (solid ? " solid " : " ") + std::to_string(c.r));
  }
  void oval(int x, int y, int w, int h, bool, Rgb) override {
    rec.calls.push_back("oval " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
                        std::to_string(h));
  }
  void plot(int x, int y, Rgb c) override {
    rec.calls.push_back("plot " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(c.g));
  }
  void text(const FontRec& f, int x, int y, const std::string& s, Rgb) override {
    rec.calls.push_back("text " + std::to_string(x) + "," + std::to_string(y) + " " + s + " " + f.name);
  }
  // Logs the position as received. The engine has already subtracted the handle, so this is the
  // top-left corner and not the point the program passed.
  void image(const ImageInst& img, int x, int y) override {
    rec.calls.push_back("image " + std::to_string(x) + "," + std::to_string(y) + (img.masked ? " masked" : ""));
  }
  bool finishFrame(bool) override { return true; }
  void afterPresent(bool) override {}
  void releaseMesh(const MeshData& m) override { rec.released.push_back(m.uid); }
  // A made-up 3 x 2 RGBA picture, top row first. Red is the pixel's index times 40, so each pixel
  // can be told by its red: the second row starts at index 3 with 120, and the last one, 200,
  // still fits a byte.
  std::vector<std::uint8_t> readCanvas(int& w, int& h) override {
    w = 3;
    h = 2;
    std::vector<std::uint8_t> px;
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), {std::uint8_t(i * 40), 7, 200, 255});
    return px;
  }
};

class BackendCalls : public Headless {
 protected:
  void SetUp() override {
    // The base set-up has to run first: the recorders are then what the engine holds when the test
    // body starts.
    Headless::SetUp();
    // A fresh recording for each test, so calls and released start out empty.
    be = std::make_unique<Recording>();
    engine().platform = std::make_unique<RecordingPlatform>(*be);
    engine().renderer = std::make_unique<RecordingRenderer>(*be);
  }
  // Outlives the engine's two halves, which the next test's engEnd lets go.
  std::shared_ptr<Recording> be;
};

// Writes a w x h bitmap in plain magenta, the same colour the test names as its mask, and returns
// the full path.
std::string writeBmp(const std::string& name, int w, int h) {
  const std::string path = ::testing::TempDir() + name;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 255, 0, 255));
  SDL_SaveBMP(s, path.c_str());
  SDL_FreeSurface(s);
  return path;
}

}  // namespace

TEST_F(BackendCalls, TwoDCallsArriveResolved) {
  // Three different values, so that a swapped channel would show in the log.
  engColor(1, 2, 3);
  engLine(1, 2, 3, 4);
  engRect(5, 6, 7, 8, 1);
  engOval(9, 10, 11, 12, 0);
  engPlot(13, 14);
  const std::string file = writeBmp("backend_img.bmp", 40, 20);
  const EngImage img = engLoadImage(file.c_str());
  engMaskImage(img, 255, 0, 255);
  // For a 40 x 20 image the middle is 20,10, so drawing at 100,100 must reach the renderer as
  // 80,90.
  engMidHandle(img);
  engDrawImage(img, 100, 100, 0);
  const EngFont font = engLoadFont("Arial", 20, 0, 0, 0);
  engSetFont(font);
  // The width depends on the font file the system supplies, so the expected text position is
  // worked out from this measurement and not written as a number.
  const int w = engStringWidth("Hi");
  engText(200, 50, "Hi", 1, 0);
  engText(0, 0, "", 0, 0);  // nothing to draw
  engRenderWorld(1);
  engCls();
  engFlip(0);
  const std::vector<std::string> want = {
      "line 1,2,3,4",
      "rect 5,6,7,8 solid 1",
      "oval 9,10,11,12",
      "plot 13,14 2",
      "image 80,90 masked",  // the handle is at the centre
      "text " + std::to_string(200 - w / 2) + ",50 Hi Arial",
      "world 0",
      "cls",
      "flip 0",
  };
  // Comparing the whole list also proves what is absent: the empty text, the loads and the handle
  // changes leave no entry.
  EXPECT_EQ(be->calls, want);
}

TEST_F(BackendCalls, EveryQueryAndFlipTakesInWindowEvents) {
  // Counted as a difference, so pumps from before the seven calls would not matter. Each of the
  // calls must pump exactly once.
  const int before = be->pumps;
  engKeyHit(kKeyEsc);
  engKeyDown(2);
  engMouseX();
  engMouseY();
  engMouseHit(1);
  engFlushKeys();
  engFlip(1);
  EXPECT_EQ(be->pumps - before, 7);
}

TEST_F(BackendCalls, FreeingAnEntityReleasesOnlyItsOwnMeshCopy) {
  // Stays unmodified, so it has no mesh copy of its own and freeing it later must release nothing.
  const EngEntity shared = engCreateCube(0);
  const EngEntity parent = engCreatePivot(0);
  const EngEntity own = engCreateCube(parent);
  ASSERT_TRUE(scene().get(own)->mesh);
  // Changing the mesh gives the entity its own copy. The uid is therefore read after this step;
  // read earlier, it would not be that of the copy.
  engFlipMesh(own);
  engRotateMesh(own, 0, 90, 0);  // still the one copy
  const std::uint64_t uid = scene().get(own)->mesh->uid;
  engFreeEntity(shared);
  EXPECT_TRUE(be->released.empty());
  engFreeEntity(parent);  // the copy goes with the child
  EXPECT_EQ(be->released, std::vector<std::uint64_t>{uid});

  const EngEntity again = engCreateSphere(8, 0);
  engFlipMesh(again);
  const std::uint64_t uid2 = scene().get(again)->mesh->uid;
  // Clearing the world has to release the sphere's copy too. The cube's uid must not come a second
  // time, so the list holds exactly the two in order.
  engClearWorld(1, 1, 1);
  EXPECT_EQ(be->released, (std::vector<std::uint64_t>{uid, uid2}));
}

TEST_F(BackendCalls, SaveCanvasWritesWhatTheBackendReadsBack) {
  const std::string path = ::testing::TempDir() + "backend_canvas.bmp";
  ASSERT_TRUE(t::saveCanvas(path));
  SDL_Surface* s = SDL_LoadBMP(path.c_str());
  ASSERT_NE(s, nullptr);
  // RGBA32 puts the bytes in memory as R, G, B, A on every machine, so the checks below can index
  // them directly whatever layout the loaded file has.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  ASSERT_NE(rgba, nullptr);
  EXPECT_EQ(rgba->w, 3);
  EXPECT_EQ(rgba->h, 2);
  // Rows are pitch bytes apart, which may be more than width times four.
  const auto* row1 = static_cast<const std::uint8_t*>(rgba->pixels) + rgba->pitch;  // second row, first pixel
  EXPECT_EQ(row1[0], 3 * 40);
  EXPECT_EQ(row1[1], 7);
  EXPECT_EQ(row1[2], 200);
  SDL_FreeSurface(rgba);
  EXPECT_FALSE(t::saveCanvas("/no/such/folder/x.bmp"));
}

TEST_F(BackendCalls, RuntimeErrorShowsAMessageWhenAWindowIsOpen) {
  // Without the hook the error takes its real path and ends the process, so it runs in a death
  // test's child. What the child records never reaches this process, which is why the box is
  // checked through stderr. The line break becomes a space in the stderr line but stays in the
  // box.
  t::onRuntimeError(nullptr);
  // one line on stderr, then the message box, then exit status 1
  EXPECT_EXIT(engRuntimeError("Cannot find\nships/boss.x"), ::testing::ExitedWithCode(1),
              "^Cannot find ships/boss.x\n\\[box\\] Cannot find\nships/boss.x\n$");
  // with the hook the backend is left alone
  t::onRuntimeError([](const std::string& m) { throw EngineError(m); });
  EXPECT_THROW(engRuntimeError("quiet"), EngineError);
  // rfind from position 0 matches only at the start, so this is a prefix test.
  for (const auto& c : be->calls) EXPECT_EQ(c.rfind("message", 0), std::string::npos);
}
