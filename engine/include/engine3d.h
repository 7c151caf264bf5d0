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

/// An entity of the scene: pivot, camera, light, mesh or sprite.
using EngEntity = std::uint32_t;
/// A picture for the 2D canvas (engLoadImage).
using EngImage = std::uint32_t;
/// A font face at one size (engLoadFont).
using EngFont = std::uint32_t;
/// A texture for entities (engLoadTexture).
using EngTexture = std::uint32_t;
/// A timer ticking at a fixed rate (engCreateTimer).
using EngTimer = std::uint32_t;
/// A sound effect read from a WAV file (engLoadSound).
using EngSound = std::uint32_t;
/// A music track read from a WAV file (engLoadMusic).
using EngMusic = std::uint32_t;
/// One playing of a sound (engPlaySound), to change or stop while it plays.
using EngChannel = std::uint32_t;

// ---- engine life -------------------------------------------------------------------------------
/// Starts the engine (a run that never reached engEnd is ended first); call it before any other call.
void engBegin();
/// Stops the sound, frees every entity, picture, font and timer, and closes the window.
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
/// The same as engGraphics3D.
int engGraphics(int width, int height, int depth, int mode);
// Frees every entity (entities != 0); brushes and textures are accepted for symmetry.
void engClearWorld(int entities, int brushes, int textures);
// Writes text as one line to stderr, shows it in a message box when a window exists, and exits
// with status 1. Never returns: the testing hook onRuntimeError, when set, is called instead and
// must throw or end the program (a hook that returns is reported, then this ends as without it).
// SIGINT and SIGTERM end the program at once while the box is open.
[[noreturn]] void engRuntimeError(const char* text);

// Closing the window ends the program with exit status 0, from any screen. A close (the window's
// close button or the window manager's close, the window destroyed outright, SIGINT, SIGTERM or SIGHUP)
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
// The render scale: the 3D scene is drawn at this fraction of the window's pixels where the
// canvas shows (0.25 to 1; a value outside is held to them), never finer than the canvas itself,
// and scaled up to fill the canvas; the 2D drawing (pictures, text, lines) keeps the canvas's
// full size. 0 (the default) chooses the fraction from the measured frame time while frames are
// paced to the display: lowered while they take longer than its refresh allows, raised again
// while they leave most of it unused. A negative value (or NaN) changes nothing. Returns the
// fraction the 3D scene is drawn at now (1 before engGraphics3D with 0). Kept across engEnd.
float engRenderScale(float scale);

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
/// Frees the timer.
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
/// As engMouseX, down from the canvas's top.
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
// The longest line engInput takes from now on, in characters (a whole UTF-8 sequence, or a stray
// byte on its own), 1 to 255 (anything else: 255, as at engBegin); the line stays within 255 bytes
// as well. What is typed beyond it is dropped, so the line shown never grows past the room the
// program has for it.
void engInputLimit(int bytes);
// The most bytes the line engInput takes may hold from now on, 1 to 255 (anything else: 255, as at
// engBegin). A character is taken only when it fits whole, so the line shown is the line returned
// even where letters take more than one byte; both this and engInputLimit hold.
void engInputBytes(int bytes);
// While engInput reads a line, draw(user) is called before each of its frames to draw the screen
// the line is typed on (drawing only: no flip, no input); it must cover the line's place (a whole
// picture, or engCls first). The line is then drawn over it in the font, colour and outline it had
// before. Null, as at engBegin: the line is drawn on a black band of its own, over whatever the
// canvas holds.
void engInputBackdrop(void (*draw)(void* user), void* user);
// While engInput reads a line: the line as typed so far (for a program that ends meanwhile, from
// an exit handler); "" at any other time.
const char* engInputSoFar();
void engLocate(int x, int y);  // moves the text cursor (top left of the canvas at start)

// ---- key map and key names ---------------------------------------------------------------------
// Every key acts as its own code at engBegin. A mapped key acts as another code for engKeyHit,
// engKeyDown and engKeyHitPending (its presses are hits of that code, held it holds that code)
// and no longer as itself; several keys may act as one code. Remapping a key while it is held
// moves it to the new code without a hit. engInput reads the keys as typed, never through the map.
// Bad keys or codes are ignored.
void engKeyMap(int key, int code);  // the key acts as code from now on (0: as nothing, key: itself)
int engKeyMapped(int key);          // the code the key acts as (itself unless mapped), 0 for none
void engKeyMapReset();              // every key acts as itself again
// The key's name as the window's keyboard layout labels it ("Space", "Left Ctrl", "A"), SDL's
// names for the US layout without a window or on the headless backend; "" for a code with no
// name. Engine-owned until the next call.
const char* engKeyName(int code);
// The code of a key name as engKeyName gives it (in any case), in the window's layout first, else
// the US layout's; 0 for an unknown name.
int engKeyFromName(const char* name);
// A pad control's name ("A", "Start", "DPadUp", "LeftTrigger", as the EngPadControl names
// without the prefix, the d-pad's with "DPad"); "" for a bad control.
const char* engPadControlName(int control);
int engPadControlFromName(const char* name);  // the control of a name (any case), -1 for none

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
/// The colour of the 2D calls that follow, 0..255 per channel.
void engColor(int r, int g, int b);
/// A line from (x1, y1) to (x2, y2), in canvas pixels.
void engLine(int x1, int y1, int x2, int y2);
/// A rectangle with its top left at (x, y); solid 1 fills it, 0 draws its outline.
void engRect(int x, int y, int w, int h, int solid);
/// The ellipse that fits the rectangle (x, y, w, h); solid as engRect.
void engOval(int x, int y, int w, int h, int solid);
/// One pixel.
void engPlot(int x, int y);
/// Text in the current font, its top left at (x, y), or centred on x and/or y where centrex / centrey are 1.
void engText(int x, int y, const char* text, int centrex, int centrey);
// 1: every text drawn from now on gets a one-pixel dark outline, so that it reads over bright
// effects; 0: plain text again (the start).
void engTextShadow(int on);
// Finds the face through fontconfig. Where no font can be found at all, a small built-in bitmap
// font stands in (said once on stderr), so text always shows.
EngFont engLoadFont(const char* name, int height, int bold, int italic, int underline);
/// The font of the texts that follow.
void engSetFont(EngFont font);
/// Frees the font's handle; the font in use stays usable.
void engFreeFont(EngFont font);
int engFontHeight();                 // of the current font
int engStringWidth(const char* text);  // in the current font
/// Reads a picture (BMP) for the canvas; 0 when it cannot be read.
EngImage engLoadImage(const char* file);
/// Pixels of this colour are left out where the image is drawn.
void engMaskImage(EngImage image, int r, int g, int b);
/// The image is drawn centred on the point given to engDrawImage instead of from its top left.
void engMidHandle(EngImage image);
/// Draws the image at (x, y) on the canvas (frame is accepted and not used).
void engDrawImage(EngImage image, int x, int y, int frame);
/// Frees the image.
void engFreeImage(EngImage image);
/// In pixels.
int engImageWidth(EngImage image);
/// In pixels.
int engImageHeight(EngImage image);

// ---- entities ----------------------------------------------------------------------------------
/// An entity that draws nothing: a point to place and turn others by (parent 0: none).
EngEntity engCreatePivot(EngEntity parent);
/// The camera the world is drawn through, looking along its +z.
EngEntity engCreateCamera(EngEntity parent);
EngEntity engCreateLight(int type, EngEntity parent);  // 1 directional (along its +z), 2 point
/// A sphere of radius 1 with the given number of segments around.
EngEntity engCreateSphere(int segments, EngEntity parent);
/// A cube from -1 to 1 on every axis.
EngEntity engCreateCube(EngEntity parent);
EngEntity engLoadMesh(const char* file, EngEntity parent);  // DirectX .x: text, binary or compressed
/// A sprite (a picture that always faces the camera) from a texture file, flags as engLoadTexture; 0 when it cannot be read.
EngEntity engLoadSprite(const char* file, int flags, EngEntity parent);
void engFreeEntity(EngEntity e);  // frees its children too

/// Places the entity at (x, y, z): in its parent's space, or in the world's when global is 1.
void engPositionEntity(EngEntity e, float x, float y, float z, int global);
/// Sets the entity's orientation (see above), relative to its parent or, global 1, to the world.
void engRotateEntity(EngEntity e, float pitch, float yaw, float roll, int global);
/// Turns the entity by the angles given: about its own axes, or the world's when global is 1.
void engTurnEntity(EngEntity e, float pitch, float yaw, float roll, int global);
/// Sets the entity's scale on its own axes (global 1: as the world sees it, its parents' scale undone).
void engScaleEntity(EngEntity e, float x, float y, float z, int global);
/// Moves the entity by (x, y, z) in its parent's space, or in the world's when global is 1, whatever way it faces.
void engTranslateEntity(EngEntity e, float x, float y, float z, int global);
/// Moves the entity by (x, y, z) along its own axes: +z is forward, the way it faces.
void engMoveEntity(EngEntity e, float x, float y, float z);
/// Turns the entity so that its +z faces the target, with the roll given; nothing when they share a place.
void engPointEntity(EngEntity e, EngEntity target, float roll);

/// The entity's x, in its parent's space or (global 1) the world's.
float engEntityX(EngEntity e, int global);
/// As engEntityX, for y.
float engEntityY(EngEntity e, int global);
/// As engEntityX, for z.
float engEntityZ(EngEntity e, int global);
/// The entity's pitch in degrees, relative to its parent or (global 1) the world.
float engEntityPitch(EngEntity e, int global);
/// As engEntityPitch, for yaw.
float engEntityYaw(EngEntity e, int global);
/// As engEntityPitch, for roll.
float engEntityRoll(EngEntity e, int global);
/// The distance between two entities in the world.
float engEntityDistance(EngEntity a, EngEntity b);

/// Draws the entity again after engHideEntity.
void engShowEntity(EngEntity e);
/// Leaves the entity and its children out of the drawing (they still move).
void engHideEntity(EngEntity e);
/// The entity's opacity, 0 invisible .. 1 opaque.
void engEntityAlpha(EngEntity e, float alpha);
void engEntityBlend(EngEntity e, int mode);  // 1 alpha, 2 multiply, 3 add
// FX bits: 1 full-bright, 2 vertex colours, 4 flat shading, 8 no fog, 16 both faces, 32 blended pass
void engEntityFX(EngEntity e, int flags);
/// Puts the texture on the entity (frame and index are accepted and not used).
void engEntityTexture(EngEntity e, EngTexture texture, int frame, int index);
/// Turns the mesh's faces inside out (for a sky seen from within).
void engFlipMesh(EngEntity e);
/// Turns the mesh's own vertices, once, leaving the entity's orientation alone.
void engRotateMesh(EngEntity e, float pitch, float yaw, float roll);
/// The sprite's turn in the screen's plane, in degrees.
void engRotateSprite(EngEntity e, float angle);
/// The sprite's size on its x and y (1 and 1 at its creation), times the entity's own scale.
void engScaleSprite(EngEntity e, float x, float y);

// ---- camera, light, texture --------------------------------------------------------------------
/// What the camera sees lies between these distances.
void engCameraRange(EngEntity cam, float nearDist, float farDist);
/// The colour engRenderWorld clears the canvas with, 0..255 per channel.
void engCameraClsColor(EngEntity cam, float r, float g, float b);
void engCameraFogMode(EngEntity cam, int mode);  // 0 off, 1 linear
/// The fog's colour, 0..255 per channel.
void engCameraFogColor(EngEntity cam, float r, float g, float b);
/// The fog starts at nearDist and hides everything from farDist on.
void engCameraFogRange(EngEntity cam, float nearDist, float farDist);
/// The light's colour, 0..255 per channel.
void engLightColor(EngEntity light, float r, float g, float b);
/// How far a point light reaches.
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
/// Stops that playing of the sound.
void engStopChannel(EngChannel channel);
void engChannelVolume(EngChannel channel, float volume);  // 0 silent .. 1 as recorded
void engChannelPan(EngChannel channel, float pan);        // -1 left .. 0 centre .. 1 right
int engChannelPlaying(EngChannel channel);  // 1 while the sound it was started with still plays
// Music: one track at a time, looping seamlessly until stopped.
EngMusic engLoadMusic(const char* file);
void engFreeMusic(EngMusic music);  // stops it when it is playing
void engPlayMusic(EngMusic music);  // from its start; a track already playing goes on
/// Stops the music playing.
void engStopMusic();
void engMusicVolume(float volume);   // 0 .. 1, of the music alone (ducking)
void engMasterVolume(float volume);  // 0 .. 1, of everything
