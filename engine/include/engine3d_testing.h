// SPDX-License-Identifier: Zlib
// Hooks for tests and tools: the headless backend, scripted input, frame records, a virtual clock.
// Not for a program's own use. C++ only, and in the static library only (libengine3d.a, CMake's
// engine3d::engine3d_static): the shared library exports the calls of engine3d.h alone, so a
// program on it has the headless backend through ENGINE3D_BACKEND=headless and none of these.
#pragma once

#include "engine3d.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine3d::testing {

struct DrawnText {
  int x, y;
  std::string text, font;
  int height, r, g, b;
  bool centreX, centreY;
  bool shadow = false;  // drawn with the dark outline of engTextShadow
};
struct DrawnImage {
  std::string file;
  int x, y;  // as passed to engDrawImage
};
struct DrawnLine {
  int x1, y1, x2, y2, r, g, b;
};
struct DrawnRect {
  int x, y, w, h;
  bool solid;
  int r, g, b;
};
struct Frame {
  long number;
  bool rendered3d;
  std::vector<DrawnText> texts;
  std::vector<DrawnImage> images;
  std::vector<DrawnLine> lines;
  std::vector<DrawnRect> rects;
  std::vector<std::string> sounds;  // files of the sounds started since the previous flip
  std::string music;                // file of the music playing now, empty when none
  long steps = 0;  // engUpdateWorld calls since engBegin when it was shown: frames of one step share it
  float tween = 1;  // what the frame's 3D scene was drawn at (engRenderWorld); 1 when none was drawn
};
struct EntityInfo {
  EngEntity handle;
  std::string kind, file;  // kind: pivot camera light sphere cube mesh sprite
  EngEntity parent;
  float x, y, z;
  bool visible;
  float alpha;
};

// Run with no window and no GPU (also chosen by ENGINE3D_BACKEND=headless). Call before engBegin.
void useHeadless();
bool isHeadless();

// Input, delivered at the next input pump.
void pressKey(int code);
void releaseKey(int code);
void tapKey(int code);  // press and release
void moveMouse(int x, int y);
void clickMouse(int button);
void typeText(const std::string& text);  // '\n' ends an engInput line
void closeWindow();  // as if the window were closed (engWindowClosed, engOnClose)
// Game controllers, as a pad's own events would come; `pad` is any number naming one pad, and a
// pad that presses before it was plugged in is plugged in by that. Buttons are the EngPadControl
// values EngPadA to EngPadRight; axes are 0 left x, 1 left y, 2 right x, 3 right y (-32768 to 32767,
// y grows downwards), 4 left trigger, 5 right trigger (0 to 32767).
void plugPad(int pad = 0);
void unplugPad(int pad = 0);
void pressPad(int control, int pad = 0);
void releasePad(int control, int pad = 0);
void tapPad(int control, int pad = 0);  // press and release
void movePadAxis(int axis, int value, int pad = 0);
// The headless backend takes SDL's game controllers too (SDL's virtual joystick in tests): off
// unless asked for, so that a pad plugged into the machine never reaches a test. Before engGraphics3D.
void useHeadlessPads(bool on);

// Called at every engFlip with what was drawn in 2D since the previous flip.
void onFlip(std::function<void(const Frame&)> fn);
// Called when engFlip has handed frame `number` (Frame::number) to the display, with the clock
// (seconds since engBegin, as now()) at which it went on screen.
void onShown(std::function<void(long number, double seconds)> fn);
// Replaces print-and-exit. The hook must not return: throw (the tests' way) or end the program.
void onRuntimeError(std::function<void(const std::string&)> fn);

std::vector<EntityInfo> entities();

// Runs fn once when the clock reaches `seconds` since engBegin. In headless mode the clock is
// virtual: it advances by each timer tick waited for and by the idle sleep of a polling input query.
void schedule(double seconds, std::function<void()> fn);
double now();

// Clears every hook, scheduled call and pending input (between tests), the program's handlers
// of engOnClose and engOnError, and its render scale (automatic again).
void reset();

// Real backend only: the canvas as RGBA bytes, top row first (empty when headless).
std::vector<std::uint8_t> readCanvas(int* width = nullptr, int* height = nullptr);
// Writes the canvas as a BMP (convert to PNG with ImageMagick); false when headless or on error.
bool saveCanvas(const std::string& bmpPath);
// Flip without waiting for the vertical blank or pacing (benchmarks).
void setUnpacedFlips(bool on);
// Headless only: a display of refresh `period` seconds (0: none, as at the start). engFlip(1) then
// shows each frame at the display's next refresh (a frame that took longer, when it is done), and
// the virtual clock moves on to it; drawTime(frame), when given, is how much of the clock drawing
// frame number `frame` takes before its flip. The timers' queries answer from that clock, as on a
// real display, instead of a tick being always due.
void useVirtualDisplay(double period, std::function<double(long frame)> drawTime = nullptr);

// An entity as engRenderWorld(tween) would draw it now, on either backend: its world position and
// orientation (angles as engEntityPitch / Yaw / Roll(e, 1) give them), alpha, and a sprite's turn
// and size. All zeros for a bad handle.
struct DrawnEntity {
  float x = 0, y = 0, z = 0, pitch = 0, yaw = 0, roll = 0;
  float alpha = 0, spriteAngle = 0, spriteSX = 0, spriteSY = 0;
};
DrawnEntity drawnEntity(EngEntity e, float tween);

// What the program has set on an entity, as the scene holds it now (not blended for a frame: see
// drawnEntity for that). Nothing for a bad or freed handle. The defaults are a new entity's.
struct EntityState {
  struct Xyz {
    float x = 0, y = 0, z = 0;
  };
  std::string kind;  // as EntityInfo::kind
  EngEntity parent = 0;
  Xyz pos;              // its own position, in its parent's space
  Xyz scale{1, 1, 1};   // its own scale (engScaleEntity)
  bool visible = true;  // its own flag: a hidden parent does not clear it
  float alpha = 1;
  int blend = 0;  // engEntityBlend; 0 until set (the kind's own blend)
  int fx = 0;     // engEntityFX
  // Which texture it wears: the same value for every entity wearing that texture, null for none.
  const void* texture = nullptr;
  std::string textureFile;  // that texture's file, empty when none
  bool ownMesh = false;     // its geometry is its own (flipped or turned), not the shared copy
  // a sprite's turn in the screen plane and its width and height (engRotateSprite, engScaleSprite)
  float spriteAngle = 0, spriteSX = 1, spriteSY = 1;
  // a camera's range, clear colour and fog
  float camNear = 1, camFar = 1000;
  float clsR = 0, clsG = 0, clsB = 0;
  int fogMode = 0;
  float fogR = 0, fogG = 0, fogB = 0, fogNear = 1, fogFar = 1000;
  // a light's type, colour and range
  int lightType = 1;
  float lightR = 255, lightG = 255, lightB = 255, lightRange = 1000;
};
std::optional<EntityState> entityState(EngEntity e);

// The scene's ambient light (engAmbientLight), 0 to 255 a channel.
struct Colour {
  float r = 0, g = 0, b = 0;
};
Colour ambientLight();

// What an image handle holds: its drawing handle (engMidHandle moves it to the middle) and its
// mask colour. Nothing for a bad or freed handle.
struct ImageState {
  std::string file;
  int width = 0, height = 0;
  int handleX = 0, handleY = 0;
  bool masked = false;
  int maskR = 0, maskG = 0, maskB = 0;
};
std::optional<ImageState> imageState(EngImage image);

// The title the program gave its window (engAppTitle), kept across engBegin and engEnd.
std::string windowTitle();

}  // namespace engine3d::testing
