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
using EngSound = std::uint32_t;
using EngMusic = std::uint32_t;
using EngChannel = std::uint32_t;

// ---- engine life -------------------------------------------------------------------------------
void engBegin();
void engEnd();
// The title of the window and of message boxes; set it before engGraphics3D. Kept across
// engEnd / engBegin (as the icon and full screen below); "engine3d" until set.
void engAppTitle(const char* title);
// Opens the display: a canvas of width x height pixels (what all 2D and mouse coordinates are in).
// mode 1 (and any mode not named here): a resizable window of that size, the canvas scaled to fit
// it with black bars; mode 2: a window of exactly the canvas's size that the player cannot resize
// (the canvas shown pixel for pixel); mode 3: desktop fullscreen (as engSetFullscreen(1) and
// mode 1). Alt+Enter toggles fullscreen in every mode. The window is kept within what the display
// and the driver take (a larger canvas is cut to the driver's limit, with a line on stderr).
// Returns 1; a display that cannot be opened is a run-time error that says why.
int engGraphics3D(int width, int height, int depth, int mode);
int engGraphics(int width, int height, int depth, int mode);
// Frees every entity (entities != 0); brushes and textures are accepted for symmetry.
void engClearWorld(int entities, int brushes, int textures);
// Writes text as one line to stderr, shows it in a message box when a window exists, and exits
// with status 1. Never returns: the testing hook onRuntimeError, when set, is called instead and
// must throw or end the program (a hook that returns is reported, then this ends as without it).
// SIGINT and SIGTERM end the program at once while the box is open.
[[noreturn]] void engRuntimeError(const char* text);

// Closing the window ends the program with exit status 0, from any screen. A close (the window's
// close button or the window manager's close, the window destroyed outright, SIGINT or SIGTERM)
// is noticed at the next event pump, which every input query and engFlip make. The call that
// noticed it does its own work to the end: a query answers from the input taken in, engFlip
// shows its frame, and engInput returns at once with the line typed so far, as if Enter had
// been pressed. Then, as its last step, the outermost of the calls that take in input
// (engKeyHit, engKeyDown, engFlushKeys, engMouseX, engMouseY, engMouseHit(At), engFlip; not
// engInput, which returns its line, so the caller can keep it) stops the sound, closes the window
// and its context, flushes stdout and stderr and calls std::exit(0). So what runs after a close is:
// the rest of the engine call that noticed it, for engInput the caller's code up to its next
// input call, and then exit's own work (atexit handlers, static destructors); no stack unwinds
// and engEnd does not run.

// ---- desktop -----------------------------------------------------------------------------------
// Both may come before engGraphics3D, which then opens the window with them.
void engAppIcon(const char* bmpFile);  // the window's icon, a BMP (its alpha channel is kept)
void engSetFullscreen(int on);         // 1 desktop full screen, 0 a window
int engFullscreen();                   // 1 while full screen
// Called with the new state whenever the player switches full screen (Alt+Enter).
void engOnFullscreen(void (*fn)(int fullscreen));

// ---- frame -------------------------------------------------------------------------------------
// Marks the end of a world step: the engine keeps every entity's state as it is now (position,
// orientation, scale, sprite turn and size, alpha) beside the state the previous call kept. Call it
// once a step, after the step has moved things; that is all it does (elapsed is not used).
void engUpdateWorld(float elapsed);
// Clears the canvas with the camera's colour and draws the 3D scene. Frames drawn between two
// steps pass how far time is from the last step to the next (tween 0 draws every entity as the
// previous engUpdateWorld found it, 1 as it is now): positions, scales, sprite sizes and alpha are
// blended linearly, orientations by the shortest turn, sprite turns the short way round (350 to 10
// passes 0). Drawn as it is now, whatever the tween: an entity new since the previous
// engUpdateWorld, one with another parent, and one moved more than 50 units (in its parent's
// space) in that step, which has jumped rather than moved. tween 1 or more draws the scene as it
// is, exactly; what is visible, textures, colours and lights other than their place are always
// as they are now.
void engRenderWorld(float tween);
void engFlip(int vwait);           // shows the canvas; 1 waits for the vertical blank
void engCls();                     // canvas to black
void engAmbientLight(float r, float g, float b);  // 0..255 per channel

// ---- timers ------------------------------------------------------------------------------------
EngTimer engCreateTimer(int hz);   // ticks on a schedule fixed at creation
int engWaitTimer(EngTimer timer);  // blocks until the next tick; ticks since the last return (>= 1)
// Without blocking: the ticks engWaitTimer would return at once now, without consuming them (0
// while the next tick is still to come), and in *fraction (when not null) how far the clock is
// through the current tick's period, from 0 up to below 1. A loop draws frames at tween = fraction
// while 0 is pending, and waits when a tick is due. On the headless backend the clock moves only
// by waits, so a tick is always due: at least 1, fraction 0. A bad handle: 0, fraction 0.
int engTimerPending(EngTimer timer, float* fraction);
// As engTimerPending, for the frame the next engFlip(1) shows rather than for now: a tick is
// pending when it comes before even the display's next refresh (the frame is the next step's);
// otherwise 0, and fraction is for the moment the frame begun now is expected on screen (its
// refresh, or later when frames take longer than one to draw; up to below 1), so that a frame
// drawn at tween = fraction shows the world as it is when it is seen.
int engTimerPendingAtFlip(EngTimer timer, float* fraction);
// 1 stops the timer's schedule where it is (no tick comes, the fraction stays); 0 lets it go on
// from there, every later tick moved by the time it was held. engWaitTimer lets a held timer go on.
void engHoldTimer(EngTimer timer, int hold);
void engFreeTimer(EngTimer timer);
// The engine's clock: milliseconds since engBegin (virtual on the headless backend).
int engMilliSecs();

// ---- input -------------------------------------------------------------------------------------
// Scan codes: PC set 1 for the main keys (Esc 1, 1 to 0 are 2 to 11, Q 16, P 25, Enter 28, A 30,
// Space 57, F1 59), extended keys + 128 (Up 200, Left 203, Right 205, Down 208, Delete 211).
int engKeyHit(int code);   // presses since this key's last query
int engKeyDown(int code);  // 1 while held
void engFlushKeys();       // forget every pending key and mouse-button hit
int engMouseX();           // canvas pixels
int engMouseY();
int engMouseHit(int button);  // clicks since this button's last query (1 left, 2 right, 3 middle)
// As engMouseHit, and where the last of those clicks was pressed (the pointer's position when
// there was none): the pointer may have moved on before the click is asked for.
int engMouseHitAt(int button, int* x, int* y);
// Presses of the key already taken in since its last query, without taking in new input: for keys
// read beside a loop's own queries, so that reading them changes nothing of when the rest arrives.
int engKeyHitPending(int code);
// Reads a typed line with the prompt at the text cursor; engine-owned until the next call. When
// the window is closed meanwhile it returns the line typed so far (see above).
const char* engInput(const char* prompt);
void engLocate(int x, int y);  // moves the text cursor (top left of the canvas at start)

// ---- game controllers --------------------------------------------------------------------------
// Pads come through SDL's game controller interface with the mapping database SDL carries, so most
// pads are known by name and laid out alike; they may be plugged in or out at any time, several at
// once. The engine gives them no meaning of its own: the program maps each control onto a key's
// scan code, and from then on the control acts as that key for engKeyHit and engKeyDown. Pressing
// it is a hit (unless the key is held already); the key is down while the key itself or any
// control mapped onto it is held, on any pad. A stick direction or a trigger counts as pressed
// past 40 % of its travel and as let go below 30 % (the gap keeps a stick resting near the line
// from flickering), so a deflected stick acts as an arrow key held. The name entry of engInput
// takes no part: a pad types nothing.
enum EngPadControl : int {
  // the buttons, with the names of SDL's layout (A is the south button, Y the north)
  EngPadA, EngPadB, EngPadX, EngPadY, EngPadBack, EngPadGuide, EngPadStart, EngPadLeftStick,
  EngPadRightStick, EngPadLeftShoulder, EngPadRightShoulder,
  EngPadUp, EngPadDown, EngPadLeft, EngPadRight,  // the d-pad
  // the sticks' four directions each, and the triggers
  EngPadLeftStickUp, EngPadLeftStickDown, EngPadLeftStickLeft, EngPadLeftStickRight,
  EngPadRightStickUp, EngPadRightStickDown, EngPadRightStickLeft, EngPadRightStickRight,
  EngPadLeftTrigger, EngPadRightTrigger,
  EngPadControls
};
// Maps a control onto a key (code 0: the control does nothing, as every one does at engBegin).
// Remapping a control while it is held moves it to the new key without a hit, so a program may map
// a button differently on each screen. Bad controls or codes are ignored.
void engPadMap(int control, int code);
int engPadMapped(int control);  // the key it is mapped onto, 0 for none
int engPadCount();              // pads plugged in now

// ---- 2D ----------------------------------------------------------------------------------------
void engColor(int r, int g, int b);
void engLine(int x1, int y1, int x2, int y2);
void engRect(int x, int y, int w, int h, int solid);
void engOval(int x, int y, int w, int h, int solid);
void engPlot(int x, int y);
void engText(int x, int y, const char* text, int centrex, int centrey);
// 1: every text drawn from now on gets a one-pixel dark outline, so that it reads over bright
// effects; 0: plain text again (the start).
void engTextShadow(int on);
// Finds the face through fontconfig. Where no font can be found at all, a small built-in bitmap
// font stands in (said once on stderr), so text always shows.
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

// ---- sound -------------------------------------------------------------------------------------
// Effects and music from WAV files, mixed by the engine. Without a usable audio device (or on the
// headless backend) everything still works and returns handles, silently; one line on stderr says
// so, at the first sound call after the failure is known. Loads are cached by file; a sound is kept
// as its file holds it (mono or stereo, at its own rate) and resampled as it is mixed.
// The device opens on a thread of its own once the window's first frame is shown (at the first
// engFlip after engGraphics3D), so that no frame waits for it. Until it is open, effects started are not heard (they would be
// late) though they return channels and are recorded as ever; the music playing and the volumes
// set are what it starts with once it opens.
EngSound engLoadSound(const char* file);  // 0 (and one line on stderr) when it cannot be read
void engFreeSound(EngSound sound);        // stops its channels
// Starts the sound on a free channel, or on the channel whose sound started longest ago when every
// one is busy, at the volume and pan given (as engChannelVolume and engChannelPan take them; the
// sound starts with them, not a moment before). Returns the channel, 0 for a bad handle.
EngChannel engPlaySound(EngSound sound, float volume = 1, float pan = 0);
void engStopChannel(EngChannel channel);
void engChannelVolume(EngChannel channel, float volume);  // 0 silent .. 1 as recorded
void engChannelPan(EngChannel channel, float pan);        // -1 left .. 0 centre .. 1 right
int engChannelPlaying(EngChannel channel);  // 1 while the sound it was started with still plays
// Music: one track at a time, looping seamlessly until stopped.
EngMusic engLoadMusic(const char* file);
void engFreeMusic(EngMusic music);  // stops it when it is playing
void engPlayMusic(EngMusic music);  // from its start; a track already playing goes on
void engStopMusic();
void engMusicVolume(float volume);   // 0 .. 1, of the music alone (ducking)
void engMasterVolume(float volume);  // 0 .. 1, of everything
