// SPDX-License-Identifier: Zlib
// Engine start and stop, the backend choice and run-time errors.
#include "headless_fixture.h"

#include <cmath>
#include <cstdlib>
#include <string>

using namespace engine3d;
namespace t = engine3d::testing;

TEST(Life, BeginAndEndManyTimesStartsClean) {
  t::reset();
  t::useHeadless();
  for (int run = 0; run < 5; ++run) {
    engBegin();
    ASSERT_EQ(engGraphics3D(800, 600, 32, 1), 1);
    EXPECT_TRUE(t::isHeadless());
    EXPECT_TRUE(t::entities().empty());
    const EngEntity e = engCreatePivot(0);
    engCreateCube(e);
    engLoadFont("Arial", 12, 0, 0, 0);
    t::tapKey(kKeyEsc);
    engFlip(1);
    engEnd();
    EXPECT_EQ(platform(), nullptr);
    EXPECT_EQ(engKeyHit(kKeyEsc), 0);  // input does not leak into the next run
  }
}

TEST(Life, BeginWithoutEndStartsCleanToo) {
  t::reset();
  t::useHeadless();
  engBegin();
  engGraphics3D(800, 600, 32, 1);
  engCreatePivot(0);
  engWaitTimer(engCreateTimer(10));
  engBegin();  // the previous run never ended
  EXPECT_EQ(platform(), nullptr);
  EXPECT_TRUE(t::entities().empty());
  engGraphics3D(800, 600, 32, 1);
  EXPECT_EQ(t::now(), 0);
  engEnd();
}

TEST(Life, RuntimeErrorGoesToTheHook) {
  t::reset();
  std::string got;
  t::onRuntimeError([&](const std::string& m) {
    got = m;
    throw std::runtime_error(m);
  });
  EXPECT_THROW(engRuntimeError("Missing ships/shippl.x"), std::runtime_error);
  EXPECT_EQ(got, "Missing ships/shippl.x");
  EXPECT_THROW(engRuntimeError(nullptr), std::runtime_error);
  EXPECT_EQ(got, "");
  t::reset();
}

// The call never returns: a hook that does is a mistake in the test, said so, and the program
// ends as it would without the hook instead of running on past a fatal error.
TEST(LifeDeath, AHookThatReturnsIsReportedAndTheProgramStillEnds) {
  t::reset();
  EXPECT_EXIT(
      {
        t::useHeadless();
        engBegin();
        engGraphics3D(800, 600, 32, 1);
        t::onRuntimeError([](const std::string&) {});
        engRuntimeError("it broke");
      },
      ::testing::ExitedWithCode(1), "hook returned.*\nit broke\n$");
}

TEST(LifeDeath, RuntimeErrorWithoutTheHookPrintsOneLineAndExitsWithOne) {
  t::reset();
  EXPECT_EXIT(
      {
        t::useHeadless();
        engBegin();
        engGraphics3D(800, 600, 32, 1);
        engRuntimeError("it broke");
      },
      ::testing::ExitedWithCode(1), "^it broke\n$");
}

TEST(Life, EnvironmentChoosesTheHeadlessBackend) {
  // ctest sets it for this folder; the choice must not need useHeadless()
  const char* env = std::getenv("ENGINE3D_BACKEND");
  if (!env || std::string(env) != "headless") GTEST_SKIP() << "ENGINE3D_BACKEND is not headless here";
  t::reset();
  engine().wantHeadless = false;  // as in a process that never called useHeadless()
  EXPECT_TRUE(t::isHeadless());
  engBegin();
  ASSERT_EQ(engGraphics3D(800, 600, 32, 1), 1);
  EXPECT_TRUE(platform()->headless());
  engEnd();
}

// The render scale as asked: held to 0.25 .. 1 (and said), 0 for automatic, a negative value only
// asks, NaN refused (and said); kept across engEnd and engBegin, and given to the display as it opens.
TEST(Life, RenderScaleIsHeldToItsRangeAndKept) {
  t::reset();
  t::useHeadless();
  struct Case {
    float asked, now;
    const char* says;  // the start of the message; "" for none
  };
  const Case cases[] = {
      {0.5f, 0.5f, ""},
      {-1, 0.5f, ""},
      {std::nanf(""), 0.5f, "engine3d: a render scale is a number (0 automatic, or 0.25 to 1), not NaN"},
      {2, 1, "engine3d: a render scale is 0.25 to 1 (or 0, automatic), not 2; 1 is used"},
      {0.1f, 0.25f, "engine3d: a render scale is 0.25 to 1 (or 0, automatic), not 0.1; 0.25 is used"},
      {INFINITY, 1, "engine3d: a render scale is 0.25 to 1 (or 0, automatic), not inf; 1 is used"},
      {0.25f, 0.25f, ""},
      {0.75f, 0.75f, ""},
      {1, 1, ""},
      {0, 1, ""},
  };
  for (const Case& c : cases) {
    engClearError();
    ::testing::internal::CaptureStderr();
    EXPECT_FLOAT_EQ(engRenderScale(c.asked), c.now) << "asked " << c.asked;
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::string(engLastError()).rfind(c.says, 0), 0u) << "asked " << c.asked << ": " << engLastError();
    EXPECT_EQ(err.empty(), *c.says == 0) << "asked " << c.asked << ": " << err;
  }
  engRenderScale(0.6f);
  for (int run = 0; run < 2; ++run) {
    engBegin();
    ASSERT_EQ(engGraphics3D(800, 600, 32, 1), 1);
    EXPECT_FLOAT_EQ(engRenderScale(-1), 0.6f) << "run " << run;
    engEnd();
  }
  engRenderScale(0);
  engClearError();
}
