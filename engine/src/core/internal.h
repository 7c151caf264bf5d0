// Shared inside engine3d only: the scene store, asset records, input state and the backend
// interface that the headless and the OpenGL backends implement. The core (scene/, input/,
// canvas/, assets/, core/) owns all state; a backend only reads it and draws.
#pragma once

#include <functional>

#include "engine3d.h"
#include "engine3d_testing.h"

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct _TTF_Font;

namespace engine3d {

// ---- maths -------------------------------------------------------------------------------------
struct Vec3 {
  float x = 0, y = 0, z = 0;
};
// Row-major 3x3: m[r][c]. Rotations follow the convention in engine3d.h.
struct Mat3 {
  float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};
// An affine transform: p' = lin * p + t (lin includes scale).
struct Affine {
  Mat3 lin;
  Vec3 t;
};

Mat3 eulerToMat(float pitch, float yaw, float roll);
void matToEuler(const Mat3& r, float& pitch, float& yaw, float& roll);
Mat3 mul(const Mat3& a, const Mat3& b);
Vec3 mul(const Mat3& a, const Vec3& v);
Mat3 transpose(const Mat3& a);
Mat3 inverse(const Mat3& a);
Affine compose(const Affine& parent, const Affine& local);
// The turn a fraction t of the way from rotation a to rotation b, the short way round.
Mat3 slerp(const Mat3& a, const Mat3& b, float t);

// ---- assets ------------------------------------------------------------------------------------
// Decoded pixels, RGBA8, top row first. Shared by every handle that loaded the same file.
struct TextureRec {
  std::string file;
  int flags = 0;
  int w = 0, h = 0;
  bool hasAlpha = false;  // the file had an alpha channel
  std::vector<std::uint8_t> rgba;  // emptied by the OpenGL backend once the driver has a copy
  std::vector<std::uint8_t> packed;  // rgba deflated (and rgba empty) while it waits for the driver
  std::uint32_t gpu = 0;  // backend's object, 0 until uploaded
  // A large picture's pixels while a worker converts them (nothing is left there that could fail);
  // settlePixels takes them into rgba before anything reads it.
  std::future<std::vector<std::uint8_t>> converting;
};

struct ImageRec {  // a 2D picture; pixels shared per file
  std::string file;
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;  // emptied by the OpenGL backend once the driver has a copy
  std::vector<std::uint8_t> packed;  // rgba deflated (and rgba empty) while it waits for the driver
  std::uint32_t gpu = 0;
};

// Pixels loaded long before they are first drawn (the game loads every texture at start) wait
// deflated: a backend that uploads them asks for that. Pack moves rgba into packed; unpack gives
// the pixels back (rgba when it holds them, else inflated from packed), empty when damaged.
void packPixels(std::vector<std::uint8_t>& rgba, std::vector<std::uint8_t>& packed);
std::vector<std::uint8_t> unpackPixels(const std::vector<std::uint8_t>& rgba, const std::vector<std::uint8_t>& packed,
                                       std::size_t size);
// After each flip: packs one picture loaded since and not yet uploaded (packing them all as they
// load would hold up the first frame).
void packWaitingPixels();
// Waits for a texture's pixels still being converted and takes them in; nothing for any other.
void settlePixels(TextureRec& rec);
inline void settlePixels(ImageRec&) {}
struct ImageInst {  // what an EngImage handle names
  std::shared_ptr<ImageRec> rec;
  bool masked = false;
  std::uint8_t maskR = 0, maskG = 0, maskB = 0;
  int handleX = 0, handleY = 0;
};

struct FontRec {
  std::string name;  // as requested
  std::string path;  // resolved file
  int height = 0;
  bool bold = false, italic = false, underline = false;
  _TTF_Font* ttf = nullptr;
};

struct Material {
  float r = 1, g = 1, b = 1, a = 1;  // diffuse colour
  float er = 0, eg = 0, eb = 0;      // emissive
  float shininess = 0;
  std::shared_ptr<TextureRec> texture;  // may be null
};
struct SubMesh {
  std::vector<float> positions;  // xyz per vertex
  std::vector<float> normals;    // xyz per vertex
  std::vector<float> uvs;        // uv per vertex (may be empty)
  std::vector<float> colors;     // rgba per vertex (may be empty)
  std::vector<std::uint32_t> indices;  // triangles
  Material material;
};
struct MeshData {
  std::uint64_t uid = 0;  // unique per geometry; the backend keys its buffers on it
  std::string file;
  std::vector<SubMesh> parts;
  Vec3 boundsMin, boundsMax;
};

// Asset loaders shared by the core and the backends (assets/). Each caches by file and parameters
// and returns null on failure with the reason in `why`; the forms without `why` write one line
// naming the file and the reason to stderr instead.
std::shared_ptr<TextureRec> loadTextureFile(const std::string& file, int flags, std::string& why);
std::shared_ptr<TextureRec> loadTextureFile(const std::string& file, int flags);
std::shared_ptr<ImageRec> loadImageFile(const std::string& file, std::string& why);
std::shared_ptr<ImageRec> loadImageFile(const std::string& file);
std::shared_ptr<MeshData> loadMeshFile(const std::string& file, std::string& why);  // .x (assets/xfile_*)
std::shared_ptr<MeshData> loadMeshFile(const std::string& file);
// A .x model from bytes in memory (not cached); `file` places the textures it names.
std::shared_ptr<MeshData> readMeshBytes(const std::uint8_t* data, std::size_t size, const std::string& file,
                                        std::string& why);
void reportLoadFailure(const char* what, std::string_view file, const std::string& why);  // the stderr line
void clearMeshCache();
std::shared_ptr<MeshData> cubeMesh();                  // faces -1..1, facing out
std::shared_ptr<MeshData> sphereMesh(int segments);    // radius 1
std::shared_ptr<MeshData> copyMesh(const MeshData& m); // an entity's own copy, with a new uid
std::uint64_t newMeshUid();
void clearAssetCaches();  // at engEnd

// ---- scene -------------------------------------------------------------------------------------
enum class Kind : std::uint8_t { Free = 0, Pivot, Camera, Light, Sphere, Cube, Mesh, Sprite };

struct Node {
  std::uint16_t gen = 1;
  Kind kind = Kind::Free;
  std::uint32_t parent = 0;  // index + 1, 0 = top level
  std::uint32_t firstChild = 0, nextSibling = 0, prevSibling = 0;  // index + 1
  // local transform
  Vec3 pos;
  Mat3 rot;
  Vec3 scale{1, 1, 1};
  // appearance
  bool visible = true;
  float alpha = 1;
  int blend = 0;  // 0 = kind's default
  int fx = 0;
  std::shared_ptr<TextureRec> texture;
  // sprite
  float spriteAngle = 0, spriteSX = 1, spriteSY = 1;
  // mesh, cube, sphere geometry (shared; an entity's own copy after flip / rotate mesh)
  std::shared_ptr<MeshData> mesh;
  bool ownMesh = false;
  // camera
  float camNear = 1, camFar = 1000;
  float clsR = 0, clsG = 0, clsB = 0;
  int fogMode = 0;
  float fogR = 0, fogG = 0, fogB = 0, fogNear = 1, fogFar = 1000;
  // light
  int lightType = 1;
  float lightR = 255, lightG = 255, lightB = 255, lightRange = 1000;
};

// An entity as the previous world step left it (engUpdateWorld), for the frames drawn between
// two steps. Local state, as the node holds it: a blend of locals composed down the hierarchy is
// the blend of a parent's and its children's motion alike.
struct StepState {
  std::uint16_t gen = 0;     // 0: the slot held no entity at that step
  EngEntity parent = 0;      // its parent's handle then (0: none)
  Vec3 pos;
  Mat3 rot;
  Vec3 scale{1, 1, 1};
  float alpha = 1, spriteAngle = 0, spriteSX = 1, spriteSY = 1;
};

// What a frame draws of an entity besides its transform.
struct Look {
  float alpha = 1, spriteAngle = 0, spriteSX = 1, spriteSY = 1;
};

// Further than this (in its parent's units) since the previous step is a jump, not motion: the
// entity is drawn where it is now, so that nothing streaks across the screen.
constexpr float kJumpDistance = 50;

struct Scene {
  std::vector<Node> nodes;
  std::vector<std::uint32_t> freeList;  // indices
  std::uint32_t liveCount = 0;
  float ambR = 127, ambG = 127, ambB = 127;

  // handle <-> index: handle = gen << 20 | (index + 1)
  Node* get(EngEntity h);
  std::uint32_t indexOf(EngEntity h) const;  // valid handle -> index, else UINT32_MAX
  EngEntity handleOf(std::uint32_t index) const;
  EngEntity create(Kind kind, EngEntity parent);
  void destroy(EngEntity h);  // with children
  void clear();
  Affine local(const Node& n) const;
  Affine world(std::uint32_t index) const;  // walks up the parents

  // Every entity's state at the last two world steps: captureStep() (at engUpdateWorld) makes the
  // newer one the older and takes the present state as the newer.
  std::vector<StepState> stepPrev, stepLast;
  void captureStep();
  // Node `index` as a frame at `tween` draws it: 0 the previous step, 1 (or more, or NaN) as it
  // is now, exactly. An entity new since the previous step, re-parented, or moved further than
  // kJumpDistance, draws as it is now.
  Affine drawnLocal(std::uint32_t index, float tween, Look& look) const;
  Affine drawnWorld(std::uint32_t index, float tween, Look& look) const;  // walks up the parents
};

// ---- input -------------------------------------------------------------------------------------
// One pad's controls as held now; `id` is the platform's own number for it.
struct PadState {
  int id = 0;
  bool held[EngPadControls] = {};
};
struct Input {
  bool down[256] = {};
  int hits[256] = {};
  int mouseX = 0, mouseY = 0;
  bool mouseDown[4] = {};
  int mouseHits[4] = {};
  int pressX[4] = {}, pressY[4] = {};  // where each button was last pressed, canvas pixels
  std::string typed;  // text typed since the last read by engInput ('\n' = Enter, '\b' = Backspace)
  bool changed = false;  // something arrived at the last pump
  bool closed = false;   // the window was closed or destroyed: the program is ending (engine3d.h)
  // game controllers (input/pad.cpp)
  int padMap[EngPadControls] = {};  // the key each control acts as, 0 for none
  int padHeld[256] = {};            // how many held pad controls act as each key now
  std::vector<PadState> pads;       // plugged in, in the order they came
  // the key map (input/keymap.cpp): `down` holds the keys as pressed, hits count the codes they act as
  std::int16_t keyMap[256] = {};  // what each key acts as: 0 itself, -1 nothing, else that code
};

// The pad side of the input state, fed by a platform's controller events (or scripted ones).
// Axes are numbered as SDL's game controller numbers them (left x, left y, right x, right y, left
// trigger, right trigger) with SDL's values (sticks -32768..32767 with y down, triggers 0..32767).
enum PadAxis { kPadLeftX, kPadLeftY, kPadRightX, kPadRightY, kPadLeftTrigger, kPadRightTrigger, kPadAxes };
void padPlugged(Input& in, int id);
void padUnplugged(Input& in, int id);  // lets go of what it held
void padButton(Input& in, int id, int control, bool held);  // a pad not yet seen is plugged in
void padAxis(Input& in, int id, int axis, int value);
void padRemap(Input& in, int control, int code);
// Keys as the window reports them (a platform's or scripted events): presses go through the key map.
void keyPressed(Input& in, int key);  // a press of a key not yet held is a hit of what it acts as
void keyReleased(Input& in, int key);
int keyActsAs(const Input& in, int key);  // the code the program reads for the key, 0 for none
bool keyHeld(const Input& in, int code);  // a key acting as it, or a pad control mapped onto it
// The fixed key names (SDL's for the US layout): what every backend without a layout of its own
// names keys by, and what a name the layout does not know is looked up in.
const char* fixedKeyName(int code);  // "" for a code with none
int fixedKeyFromName(const std::string& name);  // any case; 0 for none

// ---- backend -----------------------------------------------------------------------------------
// What the program asked of its window, before or after opening it; kept across engBegin and engEnd
// (the program says it before the engine starts). The platform keeps `fullscreen` true to the window.
struct WindowSetup {
  std::string title = "engine3d";  // of the window and of message boxes
  std::string icon;
  bool fullscreen = false;
  void (*onFullscreen)(int) = nullptr;
};
WindowSetup& windowSetup();

struct Rgb {
  int r = 255, g = 255, b = 255;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool headless() const = 0;
  // Opens the window, titled `title`, and its context for a canvas of width x height (both at
  // least 1). Returns "" when open, else the reason it is not, in a few words for a message.
  virtual std::string open(int width, int height, int mode, const std::string& title) = 0;
  virtual void close() = 0;
  // The canvas as opened: smaller than asked where the driver cannot hold the size asked for.
  virtual void canvasSize(int& width, int& height) const = 0;
  // Takes in pending window events into `in` (keys, mouse, text, and in.closed when the window was
  // closed or destroyed). Never ends the program itself.
  virtual void pump(Input& in) = 0;
  virtual double seconds() = 0;           // monotonic clock
  virtual void sleepUntil(double t) = 0;  // blocks (virtual clock: advances)
  virtual void message(const std::string& text) = 0;  // message box when a window is open

  // Drawing into the canvas; coordinates are canvas pixels, already resolved.
  virtual void cls() = 0;
  virtual void renderWorld(const Scene& scene, float tween) = 0;  // tween as engRenderWorld
  virtual void line(int x1, int y1, int x2, int y2, Rgb c) = 0;
  virtual void rect(int x, int y, int w, int h, bool solid, Rgb c) = 0;
  virtual void oval(int x, int y, int w, int h, bool solid, Rgb c) = 0;
  virtual void plot(int x, int y, Rgb c) = 0;
  virtual void text(const FontRec& font, int x, int y, const std::string& utf8, Rgb c) = 0;  // top-left
  virtual void image(const ImageInst& img, int x, int y) = 0;  // top-left of the picture
  virtual void flip(bool vwait) = 0;
  // Where on seconds() the last flip's picture went on screen.
  virtual double shownAt() { return seconds(); }
  // Where on seconds() the next waiting flip is expected to put a frame begun now on screen, and
  // the earliest it could (a frame drawn in no time).
  virtual double nextShown() { return seconds(); }
  virtual double earliestShown() { return nextShown(); }
  virtual void releaseMesh(const MeshData& mesh) = 0;  // an entity's own copy was freed
  // Whether decoded pixels should wait packed (packPixels) until the backend first needs them.
  virtual bool packsWaitingPixels() const { return false; }
  virtual std::vector<std::uint8_t> readCanvas(int& w, int& h) = 0;
  // Switches the open window (WindowSetup says how a new one opens); without a window it only records.
  virtual void setFullscreen(bool on) { windowSetup().fullscreen = on; }
  // The key's name in the keyboard layout of the window, "" where the backend has no layout (the
  // fixed names then hold); and the code a name in that layout stands for, 0 for none.
  virtual std::string keyName(int /*code*/) { return ""; }
  virtual int keyFromName(const std::string& /*name*/) { return 0; }
};


std::unique_ptr<Backend> makeHeadlessBackend();
bool headlessPadsWanted();  // testing::useHeadlessPads
// testing::useVirtualDisplay: a headless display of refresh `period` (0: none) whose frames take
// drawTime(frame number) seconds of the virtual clock to draw.
struct VirtualDisplay {
  double period = 0;
  std::function<double(long)> drawTime;
};
const VirtualDisplay& virtualDisplay();
long frameNumber();  // of the frame being drawn now (testing::Frame::number)
// The engine's clock (seconds since engBegin), and a sleep on it that runs scheduled calls on the way:
// the virtual display's flips take their time through these.
void sleepUntilClock(double seconds);
double clockNow();
std::unique_ptr<Backend> makeGLBackend();  // engine/src/platform + engine/src/gl

// ---- the engine's one state --------------------------------------------------------------------
struct Engine;
Engine& engine();  // defined by the core
Scene& scene();
Backend* backend();  // null before engGraphics3D
bool unpacedFlips();  // testing::setUnpacedFlips: flip without vsync or pacing (benchmarks)

}  // namespace engine3d
