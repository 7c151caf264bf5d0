// SPDX-License-Identifier: Zlib
// A call that fails returns its failure value and says why: to the program's handler (engOnError)
// or, without one, as one line on stderr; engLastError keeps the last word either way.
#include "headless_fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Collects what the error handler is told. The engine hands the user pointer back to take, which
// must therefore be registered with the address of a live Heard.
struct Heard {
  std::vector<std::string> messages;
  // Static, so it fits a plain function pointer. The text is copied into a string and does not
  // depend on the engine's buffer afterwards.
  static void take(const char* message, void* user) { static_cast<Heard*>(user)->messages.push_back(message); }
};

using Errors = Headless;

// One failing call with the start of the message it must produce. What follows the colon is the
// reason and is left open.
struct Failing {
  const char* call;
  std::function<std::uint32_t()> run;
  const char* says;  // the start of the message
};

const std::vector<Failing>& failingCalls() {
  // Built on the first use and shared by both tests, so the same failures are checked with and
  // without a handler. A sprite's failure is reported as a texture's, since the texture is what
  // cannot be loaded.
  static const std::vector<Failing> calls = {
      {"engLoadMesh", [] { return engLoadMesh("no/such.x", 0); }, "engine3d: cannot load mesh no/such.x: "},
      {"engLoadImage", [] { return engLoadImage("no/such.bmp"); }, "engine3d: cannot load image no/such.bmp: "},
      {"engLoadTexture", [] { return engLoadTexture("no/such1.bmp", 1); },
       "engine3d: cannot load texture no/such1.bmp: "},
      {"engLoadSprite", [] { return engLoadSprite("no/such2.bmp", 1, 0); },
       "engine3d: cannot load texture no/such2.bmp: "},
      {"engLoadSound", [] { return engLoadSound("no/such.wav"); }, "engine3d: cannot load sound no/such.wav: "},
      {"engLoadMusic", [] { return engLoadMusic("no/such2.wav"); }, "engine3d: cannot load music no/such2.wav: "},
      {"engLoadFont", [] { return engLoadFont("Liberation Sans", 0, 0, 0, 0); },
       "engine3d: cannot load font Liberation Sans at height 0"},
      {"engCreateTimer", [] { return engCreateTimer(0); },
       "engine3d: a timer ticks at least once a second, not 0 times"},
  };
  return calls;
}

TEST_F(Errors, AFailedCallTellsTheHandlerAndNothingGoesToStderr) {
  Heard heard;
  engOnError(Heard::take, &heard);
  for (const Failing& f : failingCalls()) {
    // Emptied for each case, so a count of 1 below means this call spoke exactly once.
    heard.messages.clear();
    engClearError();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(f.run(), 0u) << f.call;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << f.call;
    ASSERT_EQ(heard.messages.size(), 1u) << f.call;
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test.
    EXPECT_EQ(heard.messages[0].rfind(f.says, 0), 0u) << f.call << ": " << heard.messages[0];
    EXPECT_EQ(engLastError(), heard.messages[0]) << f.call;
  }
  // heard is a local, so the engine must not keep its address past the end of the test.
  engOnError(nullptr, nullptr);
}

TEST_F(Errors, WithoutAHandlerEachIsOneLineOnStderr) {
  for (const Failing& f : failingCalls()) {
    engClearError();
    // A cleared error is an empty string and not null.
    EXPECT_STREQ(engLastError(), "");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(f.run(), 0u) << f.call;
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The line on stderr is the stored message plus a line break, nothing more.
    EXPECT_EQ(err, std::string(engLastError()) + "\n") << f.call;
    EXPECT_EQ(err.rfind(f.says, 0), 0u) << f.call << ": " << err;
  }
}

// A handler that calls the engine, and fails again, gets each message whole.
TEST_F(Errors, AHandlerMayCallTheEngineAgain) {
  // Static because the handler captures nothing and so could not reach an ordinary local. It is
  // emptied first in case the test runs more than once in a process.
  static std::vector<std::string> heard;
  heard.clear();
  engOnError(
      [](const char* message, void*) {
        heard.push_back(message);
        // Only the first message triggers another failure, which stops the recursion. The list
        // becomes first, other, other, first: the inner handler runs to its end before the outer
        // one adds its message again.
        if (heard.size() == 1) engLoadImage("no/other.bmp");
        heard.push_back(message);  // still the message it was called with
      },
      nullptr);
  engLoadImage("no/first.bmp");
  ASSERT_EQ(heard.size(), 4u);
  EXPECT_EQ(heard[0].find("no/first.bmp") != std::string::npos, true) << heard[0];
  EXPECT_EQ(heard[3], heard[0]);
  // The nested failure came last, so it is the one the engine remembers.
  EXPECT_NE(std::string(engLastError()).find("no/other.bmp"), std::string::npos);
  engOnError(nullptr, nullptr);
}

// The program's own fatal error: the engine's word passed on is said once; a handler's message, which
// the handler kept to itself, goes to stderr then.
TEST_F(Errors, RuntimeErrorSaysTheEnginesWordOnce) {
  // With the hook off, engRuntimeError really ends the process with status 1.
  engine3d::testing::onRuntimeError(nullptr);
  EXPECT_EXIT(
      {
        engLoadMesh("no/such.x", 0);
        engRuntimeError(engLastError());
      },
      ::testing::ExitedWithCode(1), "^engine3d: cannot load mesh no/such.x: [^\n]*\n$");
  // The handler swallows the message here, so the one line expected on stderr has to come from
  // engRuntimeError.
  EXPECT_EXIT(
      {
        engOnError([](const char*, void*) {}, nullptr);
        engLoadMesh("no/such.x", 0);
        engRuntimeError(engLastError());
      },
      ::testing::ExitedWithCode(1), "^engine3d: cannot load mesh no/such.x: [^\n]*\n$");
  // A text of the program's own is not the engine's last message, so both lines appear.
  EXPECT_EXIT(
      {
        engLoadMesh("no/such.x", 0);
        engRuntimeError("Missing no/such.x");
      },
      ::testing::ExitedWithCode(1), "^engine3d: cannot load mesh no/such.x: [^\n]*\nMissing no/such.x\n$");
}

TEST_F(Errors, TheHandlerIsKeptAcrossARunAndResetClearsIt) {
  Heard heard;
  engOnError(Heard::take, &heard);
  // Ending and beginning a run must not drop the handler, so the next failure still arrives in
  // heard.
  engEnd();
  engBegin();
  ASSERT_EQ(engGraphics3D(800, 600, 32, 1), 1);
  engLoadImage("no/such.bmp");
  EXPECT_EQ(heard.messages.size(), 1u);
  // After the reset the failure goes to stderr and the count stays at 1.
  engine3d::testing::reset();
  ::testing::internal::CaptureStderr();
  engLoadImage("no/such3.bmp");
  EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(heard.messages.size(), 1u);
}

}  // namespace
