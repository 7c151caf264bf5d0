// SPDX-License-Identifier: Zlib
// engine3d: a small 3D engine for games and tools (SDL2 + OpenGL 3.3, with a headless backend),
// callable from C, C++ and any language's foreign-function interface.
//
// Handles are 32-bit values; 0 means "none" or "failed load". Every call on 0, a freed handle or a
// handle of the wrong kind does nothing and queries return 0.
//
// Space is left-handed: +x right, +y up, +z into the screen. Angles are degrees. An orientation
// (pitch, yaw, roll) is R = Ry(yaw) * Rx(pitch) * Rz(roll) applied to column vectors. An entity's
// local matrix is T * R * S and its world matrix is parent world * local.
#pragma once

#include <stdint.h>

// Marks the calls the shared library exports; everything else in it stays hidden.
#if defined(__GNUC__) || defined(__clang__)
#define ENG_API __attribute__((visibility("default")))
#else
#define ENG_API
#endif
// A call that does not return.
#if defined(__cplusplus)
#define ENG_NORETURN [[noreturn]]
#else
#define ENG_NORETURN _Noreturn
#endif

#ifdef __cplusplus
extern "C" {
#endif

/// An entity of the scene: pivot, camera, light, mesh or sprite.
typedef uint32_t EngEntity;
/// A picture for the 2D canvas (engLoadImage).
typedef uint32_t EngImage;
/// A font face at one size (engLoadFont).
typedef uint32_t EngFont;
/// A texture for entities (engLoadTexture).
typedef uint32_t EngTexture;
/// A timer ticking at a fixed rate (engCreateTimer).
typedef uint32_t EngTimer;
/// A sound effect read from a WAV file (engLoadSound).
typedef uint32_t EngSound;
/// A music track read from a WAV file (engLoadMusic).
typedef uint32_t EngMusic;
/// One playing of a sound (engPlaySound), to change or stop while it plays.
typedef uint32_t EngChannel;

// ---- engine life -------------------------------------------------------------------------------
/// Starts the engine; call it before any other call (a run that never reached engEnd is ended first).
ENG_API void engBegin(void);
/// Stops the engine: stops the sound, frees every entity, picture, font and timer, and closes the window.
ENG_API void engEnd(void);
// Sets the title of the window and of message boxes ("engine3d" until set). Set it before
// engGraphics3D; it is kept across engEnd and engBegin, as the icon and full screen below are.
ENG_API void engAppTitle(const char* title);

/// The display modes of engGraphics3D.
enum EngWindowMode {
  ENG_WINDOW_RESIZABLE = 1,   // a window the player may resize, the canvas scaled to fit it
  ENG_WINDOW_FIXED = 2,       // a window of exactly the canvas's size
  ENG_WINDOW_FULLSCREEN = 3,  // desktop full screen
};
// Opens the display: a canvas of width x height pixels, which all 2D and mouse coordinates are in.
// mode ENG_WINDOW_RESIZABLE (1, and any mode not named here): a resizable window of that size, the
// canvas scaled to fit it with black bars; ENG_WINDOW_FIXED (2): a window of exactly the canvas's
// size that the player cannot resize (the canvas shown pixel for pixel); ENG_WINDOW_FULLSCREEN (3):
// desktop full screen (as engSetFullscreen(1) and mode 1). Alt+Enter toggles full screen in every
// mode. The window is kept within what the display and the driver take (a larger canvas is cut to
// the driver's limit, said through engOnError). depth is reserved: the canvas is always 32-bit
// colour, whatever is passed. Returns 1 when the display is open (or was
// already); 0 when it cannot be opened, and engLastError() says why (a width or height below 1,
// no display to show on, no OpenGL 3.3), the engine staying as it was before the call.
ENG_API int engGraphics3D(int width, int height, int depth, int mode);
/// Opens the display exactly as engGraphics3D does: the older name, kept for programs written with it.
ENG_API int engGraphics(int width, int height, int depth, int mode);
// Frees every entity of the scene when entities is not 0. brushes and textures are reserved and
// not used: textures are freed only by engEnd, and there are no brushes.
ENG_API void engClearWorld(int entities, int brushes, int textures);
// Ends the program with a message, for the program's own fatal errors: writes text as one line to
// stderr (unless it is the message the engine itself has just written there, as in
// engRuntimeError(engLastError()), so that it is said once), shows it in a message box when a
// window is open, and exits with status 1. The engine never calls it by itself: a call that fails
// returns and says why (engOnError, engLastError). Never returns: the testing hook onRuntimeError,
// when set, is called instead and must throw or end the program (a hook that returns is reported,
// then this ends as without it). SIGINT and SIGTERM end the program at once while the box is open.
ENG_NORETURN ENG_API void engRuntimeError(const char* text);

// ---- errors ------------------------------------------------------------------------------------
/// A program's handler of the engine's messages (engOnError): the message, and the user value given with it.
typedef void (*EngErrorFn)(const char* message, void* user);
// Sends every message the engine has for the program to fn(message, user) instead of to stderr:
// why a call failed (a file that cannot be read, a display that cannot be opened, a timer of no
// rate) and what the engine does without (no audio device, a game controller it cannot open). fn
// null, as at the start: each message is written to stderr as one line. The handler is called on
// the thread that made the engine call, during that call; the message is valid until it returns.
// Kept across engEnd and engBegin.
ENG_API void engOnError(EngErrorFn fn, void* user);
// Returns the last message the engine reported (to the handler or stderr); "" when there was none
// since the start or the last engClearError. A call that fails always reports, so right after a
// call returns 0 for a failure this says why. Engine-owned until the next message.
ENG_API const char* engLastError(void);
/// Forgets the last message, so that engLastError() gives "" until the engine reports again.
ENG_API void engClearError(void);

// ---- a closed window ---------------------------------------------------------------------------
// The window counts as closed when the player closes it (its close button, the window manager's
// close), when it is destroyed outright, and on SIGINT, SIGTERM or SIGHUP. The engine notices at
// the next event pump, which every input query and engFlip make; the call that noticed does its own
// work to the end (a query answers from the input taken in, engFlip shows its frame, engInput
// returns at once with the line typed so far, as if Enter had been pressed). The engine never
// ends the program for it: the program asks engWindowClosed(), or is told through engOnClose, and
// ends as it likes (engEnd, then returning from main). The window stays until engEnd; input
// queries go on answering, and drawing into a window destroyed outright does nothing.

/// A program's handler of a closed window (engOnClose), with the user value given with it.
typedef void (*EngCloseFn)(void* user);
/// Returns 1 once the window has been closed (see above), 0 before; engEnd and engBegin set it back to 0.
ENG_API int engWindowClosed(void);
// Has fn(user) called once when the window has been closed, as the last step of the outermost of
// the calls that take in input (engKeyHit, engKeyDown, engFlushKeys, engMouseX, engMouseY,
// engMouseHit, engMouseHitAt, engFlip; not engInput, which returns its line, so the caller can
// keep it) once that call has done its own work. So what runs between the close and fn is: the
// rest of the engine call that noticed it and, for engInput, the caller's code up to its next input
// call. fn may end the program (engEnd, then exit) or return, and the call then returns as it
// would have. fn null, as at the start: nobody is called. Kept across engEnd and engBegin.
ENG_API void engOnClose(EngCloseFn fn, void* user);

// ---- desktop -----------------------------------------------------------------------------------
// Sets the window's icon from a BMP file (its alpha channel is kept). Set it before engGraphics3D,
// which opens the window with it; a file that cannot be read leaves the window without one and says so.
ENG_API void engAppIcon(const char* bmpFile);
/// Switches between desktop full screen (on 1) and a window (0); before engGraphics3D, how the window opens.
ENG_API void engSetFullscreen(int on);
/// Returns 1 while the display is full screen, 0 in a window.
ENG_API int engFullscreen(void);
/// Has fn called with the new state (1 full screen, 0 a window) whenever the player switches full screen with Alt+Enter.
ENG_API void engOnFullscreen(void (*fn)(int fullscreen));
// The render scale: the 3D scene is drawn at this fraction of the window's pixels where the
// canvas shows (0.25 to 1; a value outside is held to them, and engLastError() says so), never
// finer than the canvas itself, and scaled up to fill the canvas; the 2D drawing (pictures, text,
// lines) keeps the canvas's full size. 0 (the default) chooses the fraction from the measured
// frame time while frames are paced to the display: lowered while they take longer than its
// refresh allows, raised again while they leave most of it unused. A negative value only asks;
// NaN changes nothing and is reported. Returns the fraction the 3D scene is drawn at now (1
// before engGraphics3D with 0). Kept across engEnd.
ENG_API float engRenderScale(float scale);

// ---- frame -------------------------------------------------------------------------------------
// Marks the end of a world step: the engine keeps every entity's state as it is now (position,
// orientation, scale, sprite turn and size, alpha) beside the state the previous call kept. Call it
// once a step, after the step has moved things; that is all it does. elapsed is reserved and not
// used (the engine keeps no time of its own between steps).
ENG_API void engUpdateWorld(float elapsed);
// Clears the canvas with the camera's colour and draws the 3D scene. Frames drawn between two
// steps pass how far time is from the last step to the next (tween 0 draws every entity as the
// previous engUpdateWorld found it, 1 as it is now): positions, scales, sprite sizes and alpha are
// blended linearly, orientations by the shortest turn, sprite turns the short way round (350 to 10
// passes 0). Drawn as it is now, whatever the tween: an entity new since the previous
// engUpdateWorld, one with another parent, and one moved more than 50 units (in its parent's
// space) in that step, which has jumped rather than moved. tween 1 or more draws the scene as it
// is, exactly; what is visible, textures, colours and lights other than their place are always
// as they are now.
ENG_API void engRenderWorld(float tween);
/// Shows the canvas in the window; vwait 1 waits for the display's vertical blank (paced to its refresh where the driver does not wait).
ENG_API void engFlip(int vwait);
/// Clears the canvas to black.
ENG_API void engCls(void);
/// Sets the light that reaches every face from no direction, 0..255 per channel (127 at engBegin).
ENG_API void engAmbientLight(float r, float g, float b);

// ---- timers ------------------------------------------------------------------------------------
// Creates a timer that ticks hz times a second, on a schedule fixed at creation (it does not
// drift). hz below 1: no timer, 0, and engLastError() says why.
ENG_API EngTimer engCreateTimer(int hz);
/// Blocks until the timer's next tick; returns the ticks since its last return (at least 1), 0 for a bad handle.
ENG_API int engWaitTimer(EngTimer timer);
// Returns, without blocking, the ticks engWaitTimer would return at once now, without consuming
// them (0 while the next tick is still to come), and in *fraction (when not null) how far the clock
// is through the current tick's period, from 0 up to below 1. A loop draws frames at tween =
// fraction while 0 is pending, and waits when a tick is due. On the headless backend the clock moves
// only by waits, so a tick is always due: at least 1, fraction 0. A bad handle: 0, fraction 0.
ENG_API int engTimerPending(EngTimer timer, float* fraction);
// Returns what engTimerPending does, for the frame the next engFlip(1) shows rather than for now: a
// tick is pending when it comes before even the display's next refresh (the frame is the next
// step's); otherwise 0, and fraction is for the moment the frame begun now is expected on screen
// (its refresh, or later when frames take longer than one to draw; up to below 1), so that a frame
// drawn at tween = fraction shows the world as it is when it is seen.
ENG_API int engTimerPendingAtFlip(EngTimer timer, float* fraction);
// Holds the timer (hold 1): its schedule stops where it is (no tick comes, the fraction stays);
// hold 0 lets it go on from there, every later tick moved by the time it was held. engWaitTimer
// lets a held timer go on.
ENG_API void engHoldTimer(EngTimer timer, int hold);
/// Frees the timer.
ENG_API void engFreeTimer(EngTimer timer);
/// Returns the engine's clock: milliseconds since engBegin (virtual on the headless backend).
ENG_API int engMilliSecs(void);

// ---- input -------------------------------------------------------------------------------------
// Keys are scan codes, named by the ENG_KEY_ constants below: PC set 1 for the main keys (Esc 1,
// 1 to 0 are 2 to 11, Q 16, P 25, Enter 28, A 30, Space 57, F1 59), the extended keys + 128 (Up
// 200, Left 203, Right 205, Down 208, Delete 211). Each name is the key's engKeyName on a US
// layout; the code is the key's place on the keyboard, whatever its layout prints on it.

/// The keys, by their scan codes (engKeyHit, engKeyDown, engKeyMap, engPadMap).
enum EngKey {
  ENG_KEY_ESCAPE = 1,             // Escape
  ENG_KEY_1 = 2,                  // 1
  ENG_KEY_2 = 3,                  // 2
  ENG_KEY_3 = 4,                  // 3
  ENG_KEY_4 = 5,                  // 4
  ENG_KEY_5 = 6,                  // 5
  ENG_KEY_6 = 7,                  // 6
  ENG_KEY_7 = 8,                  // 7
  ENG_KEY_8 = 9,                  // 8
  ENG_KEY_9 = 10,                 // 9
  ENG_KEY_0 = 11,                 // 0
  ENG_KEY_MINUS = 12,             // "-"
  ENG_KEY_EQUALS = 13,            // "="
  ENG_KEY_BACKSPACE = 14,         // Backspace
  ENG_KEY_TAB = 15,               // Tab
  ENG_KEY_Q = 16,                 // Q
  ENG_KEY_W = 17,                 // W
  ENG_KEY_E = 18,                 // E
  ENG_KEY_R = 19,                 // R
  ENG_KEY_T = 20,                 // T
  ENG_KEY_Y = 21,                 // Y
  ENG_KEY_U = 22,                 // U
  ENG_KEY_I = 23,                 // I
  ENG_KEY_O = 24,                 // O
  ENG_KEY_P = 25,                 // P
  ENG_KEY_LEFT_BRACKET = 26,      // "["
  ENG_KEY_RIGHT_BRACKET = 27,     // "]"
  ENG_KEY_RETURN = 28,            // Return (Enter on the main keys)
  ENG_KEY_ENTER = 28,             // the same key as ENG_KEY_RETURN
  ENG_KEY_LEFT_CTRL = 29,         // Left Ctrl
  ENG_KEY_A = 30,                 // A
  ENG_KEY_S = 31,                 // S
  ENG_KEY_D = 32,                 // D
  ENG_KEY_F = 33,                 // F
  ENG_KEY_G = 34,                 // G
  ENG_KEY_H = 35,                 // H
  ENG_KEY_J = 36,                 // J
  ENG_KEY_K = 37,                 // K
  ENG_KEY_L = 38,                 // L
  ENG_KEY_SEMICOLON = 39,         // ";"
  ENG_KEY_APOSTROPHE = 40,        // "'"
  ENG_KEY_GRAVE = 41,             // "`"
  ENG_KEY_LEFT_SHIFT = 42,        // Left Shift
  ENG_KEY_BACKSLASH = 43,         // "\\" (backslash)
  ENG_KEY_Z = 44,                 // Z
  ENG_KEY_X = 45,                 // X
  ENG_KEY_C = 46,                 // C
  ENG_KEY_V = 47,                 // V
  ENG_KEY_B = 48,                 // B
  ENG_KEY_N = 49,                 // N
  ENG_KEY_M = 50,                 // M
  ENG_KEY_COMMA = 51,             // ","
  ENG_KEY_PERIOD = 52,            // "."
  ENG_KEY_SLASH = 53,             // "/"
  ENG_KEY_RIGHT_SHIFT = 54,       // Right Shift
  ENG_KEY_KP_MULTIPLY = 55,       // Keypad *
  ENG_KEY_LEFT_ALT = 56,          // Left Alt
  ENG_KEY_SPACE = 57,             // Space
  ENG_KEY_CAPS_LOCK = 58,         // CapsLock
  ENG_KEY_F1 = 59,                // F1
  ENG_KEY_F2 = 60,                // F2
  ENG_KEY_F3 = 61,                // F3
  ENG_KEY_F4 = 62,                // F4
  ENG_KEY_F5 = 63,                // F5
  ENG_KEY_F6 = 64,                // F6
  ENG_KEY_F7 = 65,                // F7
  ENG_KEY_F8 = 66,                // F8
  ENG_KEY_F9 = 67,                // F9
  ENG_KEY_F10 = 68,               // F10
  ENG_KEY_NUM_LOCK = 69,          // Numlock
  ENG_KEY_SCROLL_LOCK = 70,       // ScrollLock
  ENG_KEY_KP_7 = 71,              // Keypad 7
  ENG_KEY_KP_8 = 72,              // Keypad 8
  ENG_KEY_KP_9 = 73,              // Keypad 9
  ENG_KEY_KP_MINUS = 74,          // Keypad -
  ENG_KEY_KP_4 = 75,              // Keypad 4
  ENG_KEY_KP_5 = 76,              // Keypad 5
  ENG_KEY_KP_6 = 77,              // Keypad 6
  ENG_KEY_KP_PLUS = 78,           // Keypad +
  ENG_KEY_KP_1 = 79,              // Keypad 1
  ENG_KEY_KP_2 = 80,              // Keypad 2
  ENG_KEY_KP_3 = 81,              // Keypad 3
  ENG_KEY_KP_0 = 82,              // Keypad 0
  ENG_KEY_KP_PERIOD = 83,         // Keypad .
  ENG_KEY_NON_US_BACKSLASH = 86,  // Non-US Backslash (between Left Shift and Z)
  ENG_KEY_F11 = 87,               // F11
  ENG_KEY_F12 = 88,               // F12
  ENG_KEY_KP_EQUALS = 141,        // Keypad =
  ENG_KEY_KP_ENTER = 156,         // Keypad Enter
  ENG_KEY_RIGHT_CTRL = 157,       // Right Ctrl
  ENG_KEY_KP_DIVIDE = 181,        // Keypad /
  ENG_KEY_PRINT_SCREEN = 183,     // PrintScreen
  ENG_KEY_RIGHT_ALT = 184,        // Right Alt
  ENG_KEY_PAUSE = 197,            // Pause
  ENG_KEY_HOME = 199,             // Home
  ENG_KEY_UP = 200,               // Up
  ENG_KEY_PAGE_UP = 201,          // PageUp
  ENG_KEY_LEFT = 203,             // Left
  ENG_KEY_RIGHT = 205,            // Right
  ENG_KEY_END = 207,              // End
  ENG_KEY_DOWN = 208,             // Down
  ENG_KEY_PAGE_DOWN = 209,        // PageDown
  ENG_KEY_INSERT = 210,           // Insert
  ENG_KEY_DELETE = 211,           // Delete
  ENG_KEY_LEFT_GUI = 219,         // Left GUI (the Windows or Command key)
  ENG_KEY_RIGHT_GUI = 220,        // Right GUI
  ENG_KEY_APPLICATION = 221,      // Application (the menu key)
};

/// The mouse buttons (engMouseHit, engMouseHitAt).
enum EngMouseButton {
  ENG_MOUSE_LEFT = 1,   // the left button
  ENG_MOUSE_RIGHT = 2,  // the right button
  ENG_MOUSE_MIDDLE = 3, // the middle button (the wheel pressed)
};

/// Returns the presses of the key (an ENG_KEY_ code) since this key's last query.
ENG_API int engKeyHit(int code);
/// Returns 1 while the key (an ENG_KEY_ code) is held, 0 otherwise.
ENG_API int engKeyDown(int code);
/// Forgets every pending key and mouse-button hit.
ENG_API void engFlushKeys(void);
/// Returns the pointer's x in canvas pixels, from the canvas's left.
ENG_API int engMouseX(void);
/// Returns the pointer's y in canvas pixels, down from the canvas's top.
ENG_API int engMouseY(void);
/// Returns the clicks of the button (ENG_MOUSE_LEFT, ENG_MOUSE_RIGHT, ENG_MOUSE_MIDDLE) since its last query.
ENG_API int engMouseHit(int button);
// Returns what engMouseHit does, and puts in *x and *y (when not null) where the last of those
// clicks was pressed (the pointer's position when there was none): the pointer may have moved on
// before the click is asked for.
ENG_API int engMouseHitAt(int button, int* x, int* y);
// Returns the presses of the key already taken in since its last query, without taking in new
// input: for keys read beside a loop's own queries, so that reading them changes nothing of when
// the rest arrives.
ENG_API int engKeyHitPending(int code);
// Reads a typed line with the prompt at the text cursor, showing it as it is typed, until Enter.
// Returns the line, engine-owned until the next call. When the window is closed meanwhile it
// returns the line typed so far (see engWindowClosed).
ENG_API const char* engInput(const char* prompt);
// Sets the longest line engInput takes from now on, in characters (a whole UTF-8 sequence, or a
// stray byte on its own), 1 to 255 (anything else: 255, as at engBegin); the line stays within 255
// bytes as well. What is typed beyond it is dropped, so the line shown never grows past the room
// the program has for it.
ENG_API void engInputLimit(int bytes);
// Sets the most bytes the line engInput takes may hold from now on, 1 to 255 (anything else: 255,
// as at engBegin). A character is taken only when it fits whole, so the line shown is the line
// returned even where letters take more than one byte; both this and engInputLimit hold.
ENG_API void engInputBytes(int bytes);
// Sets what engInput draws under its line: while engInput reads a line, draw(user) is called
// before each of its frames to draw the screen the line is typed on (drawing only: no flip, no
// input); it must cover the line's place (a whole picture, or engCls first). The line is then drawn
// over it in the font, colour and outline it had before. Null, as at engBegin: the line is drawn on
// a black band of its own, over whatever the canvas holds.
ENG_API void engInputBackdrop(void (*draw)(void* user), void* user);
// Returns, while engInput reads a line, the line as typed so far (for a program that ends
// meanwhile, from an exit handler); "" at any other time.
ENG_API const char* engInputSoFar(void);
/// Moves the text cursor, where engInput draws its prompt (the canvas's top left at engBegin).
ENG_API void engLocate(int x, int y);

// ---- key map and key names ---------------------------------------------------------------------
// Every key acts as its own code at engBegin. A mapped key acts as another code for engKeyHit,
// engKeyDown and engKeyHitPending (its presses are hits of that code, held it holds that code)
// and no longer as itself; several keys may act as one code. Remapping a key while it is held
// moves it to the new code without a hit. engInput reads the keys as typed, never through the map.
// Bad keys or codes are ignored.

/// Makes the key act as code from now on (code 0: as nothing; the key's own code: itself again).
ENG_API void engKeyMap(int key, int code);
/// Returns the code the key acts as (itself unless mapped), 0 for none.
ENG_API int engKeyMapped(int key);
/// Makes every key act as itself again, as at engBegin.
ENG_API void engKeyMapReset(void);
// Returns the key's name as the window's keyboard layout labels it ("Space", "Left Ctrl", "A"),
// SDL's names for the US layout without a window or on the headless backend; "" for a code with no
// name. Engine-owned until the next call.
ENG_API const char* engKeyName(int code);
// Returns the code of a key name as engKeyName gives it (in any case), in the window's layout
// first, else the US layout's; 0 for an unknown name.
ENG_API int engKeyFromName(const char* name);
// Returns a pad control's name (the names in quotes at EngPadControl below: "A", "Start",
// "DPadUp", "LeftTrigger"); "" for a bad control.
ENG_API const char* engPadControlName(int control);
/// Returns the control of a name as engPadControlName gives it (in any case), -1 for none.
ENG_API int engPadControlFromName(const char* name);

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

/// The controls of a game controller (engPadMap), with the buttons named as in SDL's layout.
typedef enum EngPadControl {
  ENG_PAD_A = 0,                  // A, the south button: "A"
  ENG_PAD_B = 1,                  // B, the east button: "B"
  ENG_PAD_X = 2,                  // X, the west button: "X"
  ENG_PAD_Y = 3,                  // Y, the north button: "Y"
  ENG_PAD_BACK = 4,               // Back (Select): "Back"
  ENG_PAD_GUIDE = 5,              // Guide (the pad's logo button): "Guide"
  ENG_PAD_START = 6,              // Start: "Start"
  ENG_PAD_LEFT_STICK = 7,         // the left stick pressed in: "LeftStick"
  ENG_PAD_RIGHT_STICK = 8,        // the right stick pressed in: "RightStick"
  ENG_PAD_LEFT_SHOULDER = 9,      // the left shoulder button: "LeftShoulder"
  ENG_PAD_RIGHT_SHOULDER = 10,    // the right shoulder button: "RightShoulder"
  ENG_PAD_UP = 11,                // the d-pad's up: "DPadUp"
  ENG_PAD_DOWN = 12,              // the d-pad's down: "DPadDown"
  ENG_PAD_LEFT = 13,              // the d-pad's left: "DPadLeft"
  ENG_PAD_RIGHT = 14,             // the d-pad's right: "DPadRight"
  ENG_PAD_LEFT_STICK_UP = 15,     // the left stick pushed up: "LeftStickUp"
  ENG_PAD_LEFT_STICK_DOWN = 16,   // the left stick pushed down: "LeftStickDown"
  ENG_PAD_LEFT_STICK_LEFT = 17,   // the left stick pushed left: "LeftStickLeft"
  ENG_PAD_LEFT_STICK_RIGHT = 18,  // the left stick pushed right: "LeftStickRight"
  ENG_PAD_RIGHT_STICK_UP = 19,    // the right stick pushed up: "RightStickUp"
  ENG_PAD_RIGHT_STICK_DOWN = 20,  // the right stick pushed down: "RightStickDown"
  ENG_PAD_RIGHT_STICK_LEFT = 21,  // the right stick pushed left: "RightStickLeft"
  ENG_PAD_RIGHT_STICK_RIGHT = 22, // the right stick pushed right: "RightStickRight"
  ENG_PAD_LEFT_TRIGGER = 23,      // the left trigger: "LeftTrigger"
  ENG_PAD_RIGHT_TRIGGER = 24,     // the right trigger: "RightTrigger"
  ENG_PAD_CONTROLS = 25,          // how many controls there are (no control)
  // the names the controls first had, kept for programs written with them
  EngPadA = ENG_PAD_A,                      // as ENG_PAD_A
  EngPadB = ENG_PAD_B,                      // as ENG_PAD_B
  EngPadX = ENG_PAD_X,                      // as ENG_PAD_X
  EngPadY = ENG_PAD_Y,                      // as ENG_PAD_Y
  EngPadBack = ENG_PAD_BACK,                // as ENG_PAD_BACK
  EngPadGuide = ENG_PAD_GUIDE,              // as ENG_PAD_GUIDE
  EngPadStart = ENG_PAD_START,              // as ENG_PAD_START
  EngPadLeftStick = ENG_PAD_LEFT_STICK,     // as ENG_PAD_LEFT_STICK
  EngPadRightStick = ENG_PAD_RIGHT_STICK,   // as ENG_PAD_RIGHT_STICK
  EngPadLeftShoulder = ENG_PAD_LEFT_SHOULDER,// as ENG_PAD_LEFT_SHOULDER
  EngPadRightShoulder = ENG_PAD_RIGHT_SHOULDER,// as ENG_PAD_RIGHT_SHOULDER
  EngPadUp = ENG_PAD_UP,                    // as ENG_PAD_UP
  EngPadDown = ENG_PAD_DOWN,                // as ENG_PAD_DOWN
  EngPadLeft = ENG_PAD_LEFT,                // as ENG_PAD_LEFT
  EngPadRight = ENG_PAD_RIGHT,              // as ENG_PAD_RIGHT
  EngPadLeftStickUp = ENG_PAD_LEFT_STICK_UP,// as ENG_PAD_LEFT_STICK_UP
  EngPadLeftStickDown = ENG_PAD_LEFT_STICK_DOWN,// as ENG_PAD_LEFT_STICK_DOWN
  EngPadLeftStickLeft = ENG_PAD_LEFT_STICK_LEFT,// as ENG_PAD_LEFT_STICK_LEFT
  EngPadLeftStickRight = ENG_PAD_LEFT_STICK_RIGHT,// as ENG_PAD_LEFT_STICK_RIGHT
  EngPadRightStickUp = ENG_PAD_RIGHT_STICK_UP,// as ENG_PAD_RIGHT_STICK_UP
  EngPadRightStickDown = ENG_PAD_RIGHT_STICK_DOWN,// as ENG_PAD_RIGHT_STICK_DOWN
  EngPadRightStickLeft = ENG_PAD_RIGHT_STICK_LEFT,// as ENG_PAD_RIGHT_STICK_LEFT
  EngPadRightStickRight = ENG_PAD_RIGHT_STICK_RIGHT,// as ENG_PAD_RIGHT_STICK_RIGHT
  EngPadLeftTrigger = ENG_PAD_LEFT_TRIGGER, // as ENG_PAD_LEFT_TRIGGER
  EngPadRightTrigger = ENG_PAD_RIGHT_TRIGGER,// as ENG_PAD_RIGHT_TRIGGER
  EngPadControls = ENG_PAD_CONTROLS,        // as ENG_PAD_CONTROLS
} EngPadControl;
// Maps a control onto a key (code 0: the control does nothing, as every one does at engBegin).
// Remapping a control while it is held moves it to the new key without a hit, so a program may map
// a button differently on each screen. Bad controls or codes are ignored.
ENG_API void engPadMap(int control, int code);
/// Returns the key the control is mapped onto, 0 for none.
ENG_API int engPadMapped(int control);
/// Returns how many game controllers are plugged in now.
ENG_API int engPadCount(void);

// ---- 2D ----------------------------------------------------------------------------------------
/// Sets the colour of the 2D calls that follow, 0..255 per channel.
ENG_API void engColor(int r, int g, int b);
/// Draws a line from (x1, y1) to (x2, y2), in canvas pixels.
ENG_API void engLine(int x1, int y1, int x2, int y2);
/// Draws a rectangle with its top left at (x, y); solid 1 fills it, 0 draws its outline.
ENG_API void engRect(int x, int y, int w, int h, int solid);
/// Draws the ellipse that fits the rectangle (x, y, w, h); solid as engRect.
ENG_API void engOval(int x, int y, int w, int h, int solid);
/// Draws one pixel.
ENG_API void engPlot(int x, int y);
/// Draws text in the current font, its top left at (x, y), or centred on x and/or y where centrex / centrey are 1.
ENG_API void engText(int x, int y, const char* text, int centrex, int centrey);
// Outlines text: with on 1, every text drawn from now on gets a one-pixel dark outline, so that it
// reads over bright effects; 0: plain text again (the start).
ENG_API void engTextShadow(int on);
// Loads a font: finds the face of that name (a family such as "Liberation Sans", or "sans-serif")
// through fontconfig, in bold and italic where asked for (synthesised where the face has none),
// underlined where asked, at height pixels. Where no font can be found at all, a small built-in
// bitmap font stands in (said once), so text always shows. 0, and the reason, for a height below 1.
ENG_API EngFont engLoadFont(const char* name, int height, int bold, int italic, int underline);
/// Makes the font the one the texts that follow are drawn in.
ENG_API void engSetFont(EngFont font);
/// Frees the font's handle; the font in use stays usable.
ENG_API void engFreeFont(EngFont font);
/// Returns the height in pixels of the current font.
ENG_API int engFontHeight(void);
/// Returns the width in pixels of the text in the current font.
ENG_API int engStringWidth(const char* text);
/// Loads a picture (BMP) for the canvas; 0 when it cannot be read, and engLastError() says why.
ENG_API EngImage engLoadImage(const char* file);
/// Leaves out the pixels of this colour wherever the image is drawn.
ENG_API void engMaskImage(EngImage image, int r, int g, int b);
/// Moves the image's handle to its centre: it is drawn centred on the point given to engDrawImage instead of from its top left.
ENG_API void engMidHandle(EngImage image);
/// Draws the image at (x, y) on the canvas; frame is reserved and not used (an image has one frame).
ENG_API void engDrawImage(EngImage image, int x, int y, int frame);
/// Frees the image.
ENG_API void engFreeImage(EngImage image);
/// Returns the image's width in pixels.
ENG_API int engImageWidth(EngImage image);
/// Returns the image's height in pixels.
ENG_API int engImageHeight(EngImage image);

// ---- entities ----------------------------------------------------------------------------------
/// Creates an entity that draws nothing: a point to place and turn others by (parent 0: none).
ENG_API EngEntity engCreatePivot(EngEntity parent);
/// Creates the camera the world is drawn through, looking along its +z.
ENG_API EngEntity engCreateCamera(EngEntity parent);

/// The kinds of light (engCreateLight).
enum EngLightType {
  ENG_LIGHT_DIRECTIONAL = 1,  // shines along its +z from infinitely far, as the sun
  ENG_LIGHT_POINT = 2,        // shines from its place every way, faded out at its engLightRange
};
/// Creates a light: type ENG_LIGHT_DIRECTIONAL (1) or ENG_LIGHT_POINT (2).
ENG_API EngEntity engCreateLight(int type, EngEntity parent);
/// Creates a sphere of radius 1 with the given number of segments around.
ENG_API EngEntity engCreateSphere(int segments, EngEntity parent);
/// Creates a cube from -1 to 1 on every axis.
ENG_API EngEntity engCreateCube(EngEntity parent);
// Loads a model from a DirectX .x file (text, binary or compressed), with its materials' colours
// and textures (found beside the file). 0 when it cannot be read, and engLastError() says why.
ENG_API EngEntity engLoadMesh(const char* file, EngEntity parent);
// Loads a sprite (a picture that always faces the camera) from a texture file, flags as
// engLoadTexture; 0 when it cannot be read, and engLastError() says why.
ENG_API EngEntity engLoadSprite(const char* file, int flags, EngEntity parent);
/// Frees the entity and its children.
ENG_API void engFreeEntity(EngEntity e);

/// Places the entity at (x, y, z): in its parent's space, or in the world's when global is 1.
ENG_API void engPositionEntity(EngEntity e, float x, float y, float z, int global);
/// Sets the entity's orientation (see the top of this file), relative to its parent or, global 1, to the world.
ENG_API void engRotateEntity(EngEntity e, float pitch, float yaw, float roll, int global);
/// Turns the entity by the angles given: about its own axes, or the world's when global is 1.
ENG_API void engTurnEntity(EngEntity e, float pitch, float yaw, float roll, int global);
/// Sets the entity's scale on its own axes (global 1: as the world sees it, its parents' scale undone).
ENG_API void engScaleEntity(EngEntity e, float x, float y, float z, int global);
/// Moves the entity by (x, y, z) in its parent's space, or in the world's when global is 1, whatever way it faces.
ENG_API void engTranslateEntity(EngEntity e, float x, float y, float z, int global);
/// Moves the entity by (x, y, z) along its own axes: +z is forward, the way it faces.
ENG_API void engMoveEntity(EngEntity e, float x, float y, float z);
/// Turns the entity so that its +z faces the target, with the roll given; nothing when they share a place.
ENG_API void engPointEntity(EngEntity e, EngEntity target, float roll);

/// Returns the entity's x, in its parent's space or (global 1) the world's.
ENG_API float engEntityX(EngEntity e, int global);
/// Returns the entity's y, in its parent's space or (global 1) the world's.
ENG_API float engEntityY(EngEntity e, int global);
/// Returns the entity's z, in its parent's space or (global 1) the world's.
ENG_API float engEntityZ(EngEntity e, int global);
/// Returns the entity's pitch in degrees, relative to its parent or (global 1) the world.
ENG_API float engEntityPitch(EngEntity e, int global);
/// Returns the entity's yaw in degrees, relative to its parent or (global 1) the world.
ENG_API float engEntityYaw(EngEntity e, int global);
/// Returns the entity's roll in degrees, relative to its parent or (global 1) the world.
ENG_API float engEntityRoll(EngEntity e, int global);
/// Returns the distance between two entities in the world.
ENG_API float engEntityDistance(EngEntity a, EngEntity b);

/// Draws the entity again after engHideEntity.
ENG_API void engShowEntity(EngEntity e);
/// Leaves the entity and its children out of the drawing (they still move).
ENG_API void engHideEntity(EngEntity e);
/// Sets the entity's opacity, 0 invisible .. 1 opaque.
ENG_API void engEntityAlpha(EngEntity e, float alpha);

/// How an entity's colour meets what is drawn behind it (engEntityBlend).
enum EngBlend {
  ENG_BLEND_ALPHA = 1,     // mixed by its alpha
  ENG_BLEND_MULTIPLY = 2,  // what is behind, darkened by its colour
  ENG_BLEND_ADD = 3,       // added to what is behind (glows)
};
/// Sets how the entity blends: ENG_BLEND_ALPHA (1), ENG_BLEND_MULTIPLY (2) or ENG_BLEND_ADD (3).
ENG_API void engEntityBlend(EngEntity e, int mode);

/// The effect bits of engEntityFX, to be ored together.
enum EngFx {
  ENG_FX_FULLBRIGHT = 1,     // unlit: drawn in its own colours at full brightness
  ENG_FX_VERTEX_COLORS = 2,  // the mesh's vertex colours instead of its material's
  ENG_FX_FLAT = 4,           // flat shading: one normal per face
  ENG_FX_NO_FOG = 8,         // the camera's fog leaves it alone
  ENG_FX_TWO_SIDED = 16,     // both faces of each triangle drawn
  ENG_FX_BLENDED = 32,       // drawn in the blended pass, after the opaque ones, even when opaque
};
/// Sets the entity's effects: the EngFx bits ored together (0: none).
ENG_API void engEntityFX(EngEntity e, int flags);
/// Puts the texture on the entity; frame and index are reserved and not used (a texture has one frame and an entity one layer).
ENG_API void engEntityTexture(EngEntity e, EngTexture texture, int frame, int index);
/// Turns the mesh's faces inside out (for a sky seen from within).
ENG_API void engFlipMesh(EngEntity e);
/// Turns the mesh's own vertices, once, leaving the entity's orientation alone.
ENG_API void engRotateMesh(EngEntity e, float pitch, float yaw, float roll);
/// Sets the sprite's turn in the screen's plane, in degrees (positive: anticlockwise).
ENG_API void engRotateSprite(EngEntity e, float angle);
/// Sets the sprite's size on its x and y (1 and 1 at its creation), times the entity's own scale.
ENG_API void engScaleSprite(EngEntity e, float x, float y);

// ---- camera, light, texture --------------------------------------------------------------------
/// Sets the distances between which the camera sees.
ENG_API void engCameraRange(EngEntity cam, float nearDist, float farDist);
/// Sets the colour engRenderWorld clears the canvas with, 0..255 per channel.
ENG_API void engCameraClsColor(EngEntity cam, float r, float g, float b);

/// The camera's fog (engCameraFogMode).
enum EngFog {
  ENG_FOG_NONE = 0,    // no fog
  ENG_FOG_LINEAR = 1,  // fog thickening evenly between the distances of engCameraFogRange
};
/// Sets the camera's fog: ENG_FOG_NONE (0) or ENG_FOG_LINEAR (1).
ENG_API void engCameraFogMode(EngEntity cam, int mode);
/// Sets the fog's colour, 0..255 per channel.
ENG_API void engCameraFogColor(EngEntity cam, float r, float g, float b);
/// Sets where the fog starts (nearDist) and from where it hides everything (farDist).
ENG_API void engCameraFogRange(EngEntity cam, float nearDist, float farDist);
/// Sets the light's colour, 0..255 per channel.
ENG_API void engLightColor(EngEntity light, float r, float g, float b);
/// Sets how far a point light reaches.
ENG_API void engLightRange(EngEntity light, float range);

/// The texture flags of engLoadTexture and engLoadSprite, to be ored together.
enum EngTextureFlag {
  ENG_TEXTURE_COLOR = 1,     // the picture's colours
  ENG_TEXTURE_ALPHA = 2,     // its alpha channel (or, with none, its brightness) as opacity
  ENG_TEXTURE_MASKED = 4,    // pure black cut out
  ENG_TEXTURE_MIPMAP = 8,    // mipmaps, for a texture seen small
  ENG_TEXTURE_CLAMP_U = 16,  // not repeated across u
  ENG_TEXTURE_CLAMP_V = 32,  // not repeated across v
};
// Loads a texture from a picture (BMP), with the EngTextureFlag bits ored together. A sprite whose
// texture has no ENG_TEXTURE_ALPHA blends additively (a glow on black); with it, by its alpha.
// 0 when it cannot be read, and engLastError() says why.
ENG_API EngTexture engLoadTexture(const char* file, int flags);

// ---- sound -------------------------------------------------------------------------------------
// Effects and music from WAV files, mixed by the engine. Without a usable audio device (or on the
// headless backend) everything still works and returns handles, silently; one message says so (to
// engOnError's handler, or stderr), at the first sound call after the failure is known. Loads are
// cached by file; a sound is kept as its file holds it (mono or stereo, at its own rate) and
// resampled as it is mixed. The device opens on a thread of its own once the window's first frame
// is shown (at the first engFlip after engGraphics3D), so that no frame waits for it. Until it is
// open, effects started are not heard (they would be late) though they return channels and are
// recorded as ever; the music playing and the volumes set are what it starts with once it opens.

/// Loads a sound effect from a WAV file; 0 when it cannot be read, and engLastError() says why.
ENG_API EngSound engLoadSound(const char* file);
/// Frees the sound, stopping its channels.
ENG_API void engFreeSound(EngSound sound);
// Starts the sound on a free channel, or on the channel whose sound started longest ago when every
// one is busy, at the volume and pan given (as engChannelVolume and engChannelPan take them; the
// sound starts with them, not a moment before). Returns the channel, 0 for a bad handle. In C++
// volume and pan may be left out: 1 and 0.
ENG_API EngChannel engPlaySound(EngSound sound, float volume, float pan);
/// Stops that playing of the sound.
ENG_API void engStopChannel(EngChannel channel);
/// Sets the channel's volume, 0 silent .. 1 as recorded.
ENG_API void engChannelVolume(EngChannel channel, float volume);
/// Sets the channel's pan, -1 left .. 0 centre .. 1 right.
ENG_API void engChannelPan(EngChannel channel, float pan);
/// Returns 1 while the sound the channel was started with still plays, 0 otherwise.
ENG_API int engChannelPlaying(EngChannel channel);
/// Loads a music track from a WAV file; 0 when it cannot be read, and engLastError() says why.
ENG_API EngMusic engLoadMusic(const char* file);
/// Frees the track, stopping it when it is playing.
ENG_API void engFreeMusic(EngMusic music);
/// Plays the track from its start, looping seamlessly until stopped (one track at a time; a track already playing goes on).
ENG_API void engPlayMusic(EngMusic music);
/// Stops the music playing.
ENG_API void engStopMusic(void);
/// Sets the volume of the music alone, 0 .. 1 (for ducking it under effects).
ENG_API void engMusicVolume(float volume);
/// Sets the volume of everything, 0 .. 1.
ENG_API void engMasterVolume(float volume);

#ifdef __cplusplus
}  // extern "C"

// C++: the sound's volume and pan may be left out.
EngChannel engPlaySound(EngSound sound, float volume = 1, float pan = 0);
#endif
