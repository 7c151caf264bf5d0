// engine3d: the small 3D engine the game runs on (SDL2 + OpenGL 3.3, with a headless backend).
//
// Handles are 32-bit values; 0 means "none" or "failed load". Every call on 0, a freed handle or a
// handle of the wrong kind does nothing and queries return 0.
//
// Space is left-handed: +x right, +y up, +z into the screen. Angles are degrees. An orientation
// (pitch, yaw, roll) is R = Ry(yaw) * Rx(pitch) * Rz(roll) applied to column vectors. An entity's
// local matrix is T * R * S and its world matrix is parent world * local.
#pragma once

#include <cstdint>

using EngEntity = std::uint32_t;
using EngImage = std::uint32_t;
using EngFont = std::uint32_t;
using EngTexture = std::uint32_t;
using EngTimer = std::uint32_t;

// ---- engine life -------------------------------------------------------------------------------
void engBegin();
void engEnd();
// mode 1: resizable window titled "Star Corridor", canvas scaled to fit. Returns 1 on success.
int engGraphics3D(int width, int height, int depth, int mode);
int engGraphics(int width, int height, int depth, int mode);
// Frees every entity (entities != 0); brushes and textures are accepted for symmetry.
void engClearWorld(int entities, int brushes, int textures);
// Writes text to stderr, shows a message box when a window exists, exits with status 1.
// (Under the testing hook onRuntimeError the hook is called instead and this returns.)
void engRuntimeError(const char* text);

// ---- frame -------------------------------------------------------------------------------------
void engUpdateWorld(float elapsed);
void engRenderWorld(float tween);  // clears the canvas with the camera's colour, draws the 3D scene
void engFlip(int vwait);           // shows the canvas; 1 waits for the vertical blank
void engCls();                     // canvas to black
void engAmbientLight(float r, float g, float b);  // 0..255 per channel

// ---- timers ------------------------------------------------------------------------------------
EngTimer engCreateTimer(int hz);   // ticks on a schedule fixed at creation
int engWaitTimer(EngTimer timer);  // blocks until the next tick; ticks since the last return (>= 1)
void engFreeTimer(EngTimer timer);

// ---- input -------------------------------------------------------------------------------------
// Scan codes: Esc 1, P 25, Enter 28, V 47, Space 57, Up 200, Left 203, Right 205, Down 208; the
// rest of the keyboard follows the same (PC set 1, extended keys + 128) scheme.
int engKeyHit(int code);   // presses since this key's last query
int engKeyDown(int code);  // 1 while held
void engFlushKeys();       // forget every pending key hit
int engMouseX();           // canvas pixels
int engMouseY();
int engMouseHit(int button);  // clicks since this button's last query (1 left, 2 right, 3 middle)
// Reads a typed line with the prompt at the text cursor; engine-owned until the next call.
const char* engInput(const char* prompt);

// ---- 2D ----------------------------------------------------------------------------------------
void engColor(int r, int g, int b);
void engLine(int x1, int y1, int x2, int y2);
void engRect(int x, int y, int w, int h, int solid);
void engOval(int x, int y, int w, int h, int solid);
void engPlot(int x, int y);
void engText(int x, int y, const char* text, int centrex, int centrey);
EngFont engLoadFont(const char* name, int height, int bold, int italic, int underline);
void engSetFont(EngFont font);
void engFreeFont(EngFont font);
int engFontHeight();                 // of the current font
int engStringWidth(const char* text);  // in the current font
EngImage engLoadImage(const char* file);
void engMaskImage(EngImage image, int r, int g, int b);
void engMidHandle(EngImage image);
void engDrawImage(EngImage image, int x, int y, int frame);
void engFreeImage(EngImage image);
int engImageWidth(EngImage image);
int engImageHeight(EngImage image);

// ---- entities ----------------------------------------------------------------------------------
EngEntity engCreatePivot(EngEntity parent);
EngEntity engCreateCamera(EngEntity parent);
EngEntity engCreateLight(int type, EngEntity parent);  // 1 directional (along its +z), 2 point
EngEntity engCreateSphere(int segments, EngEntity parent);
EngEntity engCreateCube(EngEntity parent);
EngEntity engLoadMesh(const char* file, EngEntity parent);  // DirectX .x: text, binary or compressed
EngEntity engLoadSprite(const char* file, int flags, EngEntity parent);
void engFreeEntity(EngEntity e);  // frees its children too

void engPositionEntity(EngEntity e, float x, float y, float z, int global);
void engRotateEntity(EngEntity e, float pitch, float yaw, float roll, int global);
void engTurnEntity(EngEntity e, float pitch, float yaw, float roll, int global);
void engScaleEntity(EngEntity e, float x, float y, float z, int global);
void engTranslateEntity(EngEntity e, float x, float y, float z, int global);
void engMoveEntity(EngEntity e, float x, float y, float z);
void engPointEntity(EngEntity e, EngEntity target, float roll);

float engEntityX(EngEntity e, int global);
float engEntityY(EngEntity e, int global);
float engEntityZ(EngEntity e, int global);
float engEntityPitch(EngEntity e, int global);
float engEntityYaw(EngEntity e, int global);
float engEntityRoll(EngEntity e, int global);
float engEntityDistance(EngEntity a, EngEntity b);

void engShowEntity(EngEntity e);
void engHideEntity(EngEntity e);
void engEntityAlpha(EngEntity e, float alpha);
void engEntityBlend(EngEntity e, int mode);  // 1 alpha, 2 multiply, 3 add
// FX bits: 1 full-bright, 2 vertex colours, 4 flat shading, 8 no fog, 16 both faces, 32 blended pass
void engEntityFX(EngEntity e, int flags);
void engEntityTexture(EngEntity e, EngTexture texture, int frame, int index);
void engFlipMesh(EngEntity e);
void engRotateMesh(EngEntity e, float pitch, float yaw, float roll);
void engRotateSprite(EngEntity e, float angle);
void engScaleSprite(EngEntity e, float x, float y);

// ---- camera, light, texture --------------------------------------------------------------------
void engCameraRange(EngEntity cam, float nearDist, float farDist);
void engCameraClsColor(EngEntity cam, float r, float g, float b);
void engCameraFogMode(EngEntity cam, int mode);  // 0 off, 1 linear
void engCameraFogColor(EngEntity cam, float r, float g, float b);
void engCameraFogRange(EngEntity cam, float nearDist, float farDist);
void engLightColor(EngEntity light, float r, float g, float b);
void engLightRange(EngEntity light, float range);
// Flags: 1 colour, 2 alpha, 4 masked (black cut out), 8 mipmaps, 16 clamp u, 32 clamp v.
EngTexture engLoadTexture(const char* file, int flags);
