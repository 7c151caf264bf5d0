// SPDX-License-Identifier: Zlib
// The ships and rocks. Enemies and the boss face -z (they fly towards the player), with their
// engines at the flare positions the game uses; the player's ship faces +z with its tail at z -2.
#include "assetgen.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <map>

namespace ag {

namespace {

const float kPi = 3.14159265358979f;

// Hull metal carries the shared panel texture (written beside the models); glowing parts do not.
Mat hullMat(const std::string& name, Col c, float shine = 0.35f, const char* texture = "panel.bmp") {
  // The same shine goes into all three channels, so highlights are neutral grey whatever the hull
  // colour. Rocks pass their own texture and a much lower shine through the two defaulted
  // arguments.
  Mat m;
  m.name = name;
  m.diffuse = c;
  m.texture = texture;
  m.specular = {shine, shine, shine};
  m.power = 24;
  return m;
}
// Only the emissive part follows k; the diffuse part stays at 0.6 of the colour. The player's
// stripe with k 0.55 therefore emits 0.55 of cyan, while a nozzle with k 1 emits its full colour.
Mat glowMat(const std::string& name, Col c, float k = 1) {
  Mat m;
  m.name = name;
  m.diffuse = scale(c, 0.6f);
  m.emissive = scale(c, k);
  m.specular = {0.8f, 0.8f, 0.8f};
  m.power = 40;
  return m;
}

// The usual set every ship draws from.
struct Kit {
  // Indices returned by MeshBuilder::material, so a Kit belongs to the builder it was made with
  // and must not be used with another.
  int hull, trim, dark, glow, engine, eye;
};
// Registers five materials and returns their indices. The metal colour is fixed, so ships differ
// in hull, trim, canopy and exhaust colours.
Kit kit(MeshBuilder& mb, Col hull, Col trim, Col eye, Col engine = pal::amber) {
  Kit k;
  k.hull = mb.material(hullMat("Hull", hull));
  k.trim = mb.material(hullMat("Trim", trim));
  k.dark = mb.material(hullMat("Metal", pal::gunmetal, 0.5f));
  k.glow = mb.material(glowMat("Canopy", eye, 0.9f));
  k.engine = mb.material(glowMat("Exhaust", engine, 1.0f));
  // Eyes share the canopy's material, so recolouring one recolours the other. A ship that needs a
  // separate eye colour has to add its own material, as boss() does.
  k.eye = k.glow;
  return k;
}

// A nozzle whose glowing end sits at `at`; `dir` +1 when the exhaust points +z, -1 for -z.
void nozzle(MeshBuilder& mb, const Kit& k, V3 at, float r, float length, float dir) {
  // z1 is the open rim and z0 the forward end, found by going back against the exhaust. For the
  // player, at.z -2, length 0.5 and dir -1 give z0 = -2 + 0.5 = -1.5, with the widest ring at -2 +
  // 0.15 = -1.85. Callers choose the length so that z0 meets or enters the hull.
  float z1 = at.z, z0 = at.z - dir * length;
  loft(mb, {{z0, r * 0.8f, r * 0.8f, at.x, at.y}, {z1 - dir * length * 0.3f, r, r, at.x, at.y}, {z1, r * 0.85f, r * 0.85f, at.x, at.y}},
       8, k.dark, true, false);
  // The glowing disc just inside the rim.
  std::vector<V3> p;
  for (int i = 0; i < 8; ++i) {
    float a = 2 * kPi * (i + 0.5f) / 8;
    // Radius 0.7 r keeps the disc within the rim's 0.85 r, and the 0.02 step against dir sets it
    // slightly inside the opening for either exhaust direction.
    p.push_back({at.x + r * 0.7f * std::cos(a), at.y + r * 0.7f * std::sin(a), z1 - dir * 0.02f});
  }
  // The facing follows dir, so the disc looks out of the nozzle both for the player (-z) and for
  // the enemies (+z).
  mb.polyFacing(p, {0, 0, dir}, k.engine);
}

// A solid of revolution about the y axis: profile of (radius, y) from top to bottom.
void lathe(MeshBuilder& mb, const std::vector<std::pair<float, float>>& prof, int sides, int mat, V3 c = {0, 0, 0}) {
  // Passing k equal to sides gives the angle of k 0 plus a full turn, so the last quad of a band
  // closes the loop without a special case.
  auto pt = [&](float r, float y, int k) {
    float a = 2 * kPi * (k + 0.5f) / sides;
    return V3{c.x + r * std::cos(a), c.y + y, c.z + r * std::sin(a)};
  };
  // Writing the test as i + 1 < size keeps the unsigned count from wrapping: a profile of no
  // points or one point draws nothing. Otherwise n points give n - 1 bands of `sides` quads, so
  // the saucer's six-point hull has 5 * 12 = 60. Where a radius is 0, two corners of the quad
  // coincide and it has the shape of a triangle.
  for (size_t i = 0; i + 1 < prof.size(); ++i) {
    // A point on the axis at the band's mid height, the reference poly gets for this band's quads.
    V3 axis{c.x, c.y + (prof[i].second + prof[i + 1].second) * 0.5f, c.z};
    for (int k = 0; k < sides; ++k)
      mb.poly({pt(prof[i].first, prof[i].second, k), pt(prof[i].first, prof[i].second, k + 1),
               pt(prof[i + 1].first, prof[i + 1].second, k + 1), pt(prof[i + 1].first, prof[i + 1].second, k)},
              axis, mat);
  }
}

// A rough sphere lofted along z (for domes, turrets, pods).
void ball(MeshBuilder& mb, V3 c, V3 r, int mat, int sides = 8, int rings = 5) {
  std::vector<Ring> rs;
  // Runs to rings inclusive, so there are rings + 1 cross-sections. t goes from 0 to pi: the first
  // section is a point at c.z - r.z, the middle is full size and the last shrinks to practically
  // nothing at c.z + r.z. Both ends close themselves, so loft is asked for no end faces.
  for (int i = 0; i <= rings; ++i) {
    float t = kPi * i / rings;
    // The fields are z, x radius, y radius, then the centre's x and y. The hand-written ring lists
    // below use the same layout and may leave out the centre when the part lies on the z axis.
    rs.push_back({c.z - r.z * std::cos(t), r.x * std::sin(t), r.y * std::sin(t), c.x, c.y});
  }
  loft(mb, rs, sides, mat, false, false);
}

// A fin standing on the hull: outline in the y-z plane (y, z pairs), `thick` wide in x.
void fin(MeshBuilder& mb, const std::vector<std::pair<float, float>>& yz, float x, float thick, int mat,
         float roll = 0) {
  // Built as a plate in x-z and turned a quarter about z.
  std::vector<std::pair<float, float>> xz;
  // The outline's height takes the place of the plate's x; the quarter turn below then carries x
  // into y.
  for (auto& [y, z] : yz) xz.push_back({y, z});
  // The sideways offset is part of the transform and not of the outline, so a roll tilts the fin
  // about the line y 0 at that x instead of swinging it around the ship's axis.
  mb.setTransform({x, 0, 0}, 0, 0, 90 + roll);
  plate(mb, xz, 0, thick, mat);
  // This leaves the builder at identity, not at whatever the caller had set. Code that draws a fin
  // between setTransform and identity would lose its own transform for the parts that follow.
  mb.identity();
}

// Last step for each model: writes the file, checks the triangle budget and reports one combined
// result to out. The write comes first, so a model over budget is still written but counts as
// failed; exactly 1000 triangles pass. The callers here drop the return value, so out.wrote is how
// a failure gets recorded.
bool finish(Out& out, MeshBuilder& mb, const std::string& rel, const std::string& name) {
  bool ok = mb.writeX(out.path(rel), name);
  if (mb.triangles() > 1000) {
    std::fprintf(stderr, "assetgen: %s has %zu triangles (budget 1000)\n", rel.c_str(), mb.triangles());
    ok = false;
  }
  out.wrote(rel, ok);
  return ok;
}

// ---- the player ------------------------------------------------------------------------------
void playerShip(Out& out) {
  // The player's rings are listed from the nose at high z down to the tail, the reverse of the
  // enemies, whose hull lists start at the nose at negative z.
  MeshBuilder mb;
  Kit k = kit(mb, rgb(215, 222, 232), pal::cyan, pal::cyan, rgb(120, 230, 255));
  int stripe = mb.material(glowMat("Stripe", pal::cyan, 0.55f));
  // Fuselage: nose at +z 2.1, tail at -1.9.
  loft(mb, {{2.15f, 0.0f, 0.0f, 0, 0.05f}, {1.4f, 0.22f, 0.16f, 0, 0.08f}, {0.4f, 0.42f, 0.3f, 0, 0.12f},
            {-0.8f, 0.5f, 0.34f, 0, 0.16f}, {-1.75f, 0.42f, 0.3f, 0, 0.22f}},
       8, k.hull, false, true, 0.5f, k.dark);
  // Canopy.
  loft(mb, {{1.2f, 0.0f, 0.0f, 0, 0.2f}, {0.8f, 0.18f, 0.16f, 0, 0.3f}, {0.0f, 0.22f, 0.2f, 0, 0.36f},
            {-0.6f, 0.0f, 0.0f, 0, 0.32f}},
       6, k.glow, false, false);
  // Main wings: swept back, from the hull out to x 1.6.
  plateMirrored(mb, {{0.3f, 0.9f}, {1.6f, -0.9f}, {1.6f, -1.3f}, {0.3f, -1.2f}}, 0.05f, 0.1f, k.hull);
  // Cyan leading-edge strakes.
  plateMirrored(mb, {{0.3f, 1.3f}, {0.45f, 1.3f}, {1.6f, -0.7f}, {1.6f, -0.9f}, {0.3f, 0.9f}}, 0.06f, 0.06f, stripe);
  // Wing-tip cannons.
  for (float sx : {-1.0f, 1.0f}) {
    // The barrels sit at x 1.62 with a radius of up to 0.09, so they overlap the wing tips at x
    // 1.6 and do not float beside them.
    loft(mb, {{1.2f, 0.05f, 0.05f, sx * 1.62f, 0.05f}, {0.9f, 0.08f, 0.08f, sx * 1.62f, 0.05f},
              {-1.2f, 0.09f, 0.09f, sx * 1.62f, 0.05f}},
         6, k.dark, true, true);
  }
  // Twin tail fins, canted out.
  for (float sx : {-1.0f, 1.0f}) {
    // The fins hinge at y 0.25 on the upper hull, which fin() cannot do because its pivot is at y
    // 0. For sx 1 the roll of -20 degrees moves the top edge, 0.75 up, out by 0.75 * sin 20 =
    // 0.26, to about x 0.58.
    mb.setTransform({sx * 0.32f, 0.25f, 0}, 0, 0, sx * -20.0f);
    std::vector<std::pair<float, float>> yz = {{0.0f, -0.6f}, {0.0f, -1.8f}, {0.75f, -1.95f}, {0.75f, -1.6f}};
    std::vector<V3> a, b;
    for (auto& [y, z] : yz) {
      // Two copies of the outline, 0.08 apart in x, form the sides of the fin. They must keep the
      // same corner order, since the rim below joins a[i] to b[i].
      a.push_back({-0.04f, y, z});
      b.push_back({0.04f, y, z});
    }
    // A point inside the fin: at height 0.35 the outline spans z from about -1.07 to -1.87. It is
    // the reference for both sides and the rim, so it has to stay within the outline if that is
    // reshaped.
    V3 c{0, 0.35f, -1.3f};
    mb.poly(a, c, k.trim);
    mb.poly(b, c, k.trim);
    for (size_t i = 0; i < a.size(); ++i) {
      // The modulo joins the last corner back to the first, so the four corners give four rim
      // quads.
      size_t j = (i + 1) % a.size();
      mb.poly({a[i], a[j], b[j], b[i]}, c, k.trim);
    }
    mb.identity();
  }
  // Engine: the flare leaves at (0, 0.25, -2).
  nozzle(mb, k, {0, 0.25f, -2.0f}, 0.3f, 0.5f, -1);
  // Intakes along the flanks.
  for (float sx : {-1.0f, 1.0f}) box(mb, {sx * 0.45f, -0.05f, -0.3f}, {0.12f, 0.12f, 0.6f}, k.dark);
  finish(out, mb, "ships/shippl.x", "PlayerShip");
}

// ---- enemies ---------------------------------------------------------------------------------
// Each builder draws one kind facing -z, given where its flare leaves and where its missiles start.

void gunBarrel(MeshBuilder& mb, const Kit& k, V3 muzzle, float from, float r) {
  // A barrel ending just short of the muzzle point, with a hot tip.
  loft(mb, {{from, r * 1.3f, r * 1.3f, muzzle.x, muzzle.y}, {muzzle.z + 0.25f, r, r, muzzle.x, muzzle.y},
            {muzzle.z + 0.08f, r, r, muzzle.x, muzzle.y}},
       6, k.dark, false, true, 0.5f, k.eye);
}

// All builders share one signature so that the kEnemies table can hold them as plain function
// pointers. Kinds 0 to 6 leave the muzzle unnamed because their shape does not depend on it. The
// main nozzle is placed from f, but housings and pylons around it often use fixed z values, so
// moving a flare in the table means checking those too.
void enemyDart(MeshBuilder& mb, V3 f, V3) {  // kind 0, enemy1
  Kit k = kit(mb, rgb(220, 50, 50), rgb(120, 30, 35), pal::hostile);
  loft(mb, {{-1.35f, 0, 0}, {-0.6f, 0.3f, 0.24f}, {0.5f, 0.38f, 0.3f}, {1.2f, 0.28f, 0.22f}}, 6, k.hull, false, true, 0.5f, k.dark);
  ball(mb, {0, 0.22f, -0.35f}, {0.16f, 0.12f, 0.35f}, k.glow, 6, 4);
  // Drooping wings with upturned tips: a gull shape head on.
  for (float sx : {-1.0f, 1.0f}) {
    // Mirroring negates both the x coordinates and the roll; negating just one would tilt the two
    // wings the same way.
    mb.setTransform({0, -0.05f, 0}, 0, 0, sx * -14.0f);
    plate(mb, {{sx * 0.2f, -0.4f}, {sx * 1.0f, 0.7f}, {sx * 1.0f, 1.05f}, {sx * 0.2f, 0.95f}}, 0, 0.09f, k.hull);
    mb.identity();
    // This is where the drooped wing ends. A point at x 1.0 turned by -14 degrees lands at x 0.97,
    // y -0.24, and the wing's own offset of -0.05 makes that about -0.29. Changing the wing's span
    // or angle means working this position out again.
    mb.setTransform({sx * 0.97f, -0.3f, 0}, 0, 0, sx * -60.0f);
    plate(mb, {{0.0f, 0.55f}, {sx * 0.45f, 0.9f}, {sx * 0.45f, 1.1f}, {0.0f, 1.1f}}, 0, 0.08f, k.trim);
    mb.identity();
  }
  fin(mb, {{-0.1f, 0.4f}, {-0.1f, 1.1f}, {-0.55f, 1.2f}, {-0.5f, 0.9f}}, 0, 0.07f, k.trim);  // keel
  box(mb, {0, 0.52f, 0.9f}, {0.06f, 0.2f, 0.3f}, k.trim);  // pylon to the dorsal engine
  // The fairing widens to z 0.5, just ahead of the nozzle's forward end at 1.625 - 1.1 = 0.525. It
  // takes its height from the flare, but its z values are fixed.
  loft(mb, {{0.15f, 0.05f, 0.05f, 0, f.y}, {0.5f, 0.17f, 0.17f, 0, f.y}}, 8, k.trim, false, false);
  nozzle(mb, k, f, 0.18f, 1.1f, 1);
}

void enemySaucer(MeshBuilder& mb, V3 f, V3) {  // kind 1, enemy14
  Kit k = kit(mb, rgb(60, 200, 90), rgb(30, 100, 50), rgb(180, 255, 120));
  // The two points at radius 0.95 give the rim a flat edge 0.08 high instead of a sharp one.
  lathe(mb, {{0.0f, 0.32f}, {0.45f, 0.28f}, {0.95f, 0.04f}, {0.95f, -0.04f}, {0.5f, -0.2f}, {0.0f, -0.24f}}, 12, k.hull);
  lathe(mb, {{0.0f, 0.5f}, {0.22f, 0.45f}, {0.3f, 0.3f}, {0.0f, 0.3f}}, 8, k.glow);
  // Rim lights.
  for (int i = 0; i < 6; ++i) {
    float a = 2 * kPi * i / 6;
    box(mb, {0.92f * std::cos(a), 0, 0.92f * std::sin(a)}, {0.07f, 0.07f, 0.07f}, k.eye);
  }
  // The boom bridges the gap from the rim at radius 0.95 to the nozzle, which starts at 2 - 0.45 =
  // 1.55.
  box(mb, {0, 0, 1.15f}, {0.1f, 0.08f, 0.45f}, k.trim);
  nozzle(mb, k, f, 0.16f, 0.45f, 1);
}

void enemyCross(MeshBuilder& mb, V3 f, V3) {  // kind 2, enemy4
  Kit k = kit(mb, rgb(250, 140, 30), rgb(110, 60, 20), pal::hostile);
  loft(mb, {{-1.25f, 0.05f, 0.05f}, {-0.9f, 0.25f, 0.25f}, {0.6f, 0.35f, 0.35f}, {1.1f, 0.25f, 0.25f}}, 8, k.hull, true, true, 0.5f, k.dark);
  ball(mb, {0, 0.18f, -0.6f}, {0.16f, 0.14f, 0.3f}, k.glow, 6, 4);
  for (int i = 0; i < 4; ++i) {
    // Rolls of 45, 135, 225 and 315 degrees make an X when seen head on. Since colours alternate,
    // opposite wings match: 45 and 225 are trim, 135 and 315 hull.
    float roll = 45 + 90 * i;
    mb.setTransform({0, 0, 0}, 0, 0, roll);
    plate(mb, {{0.25f, -0.2f}, {1.1f, 0.5f}, {1.1f, 0.9f}, {0.25f, 1.0f}}, 0, 0.07f, i % 2 ? k.hull : k.trim);
    // Drawn before the transform is reset, so it lands on the tip of the wing just made.
    box(mb, {1.12f, 0, 0.4f}, {0.05f, 0.05f, 0.45f}, k.dark);
    mb.identity();
  }
  // Half the flare's height puts the strut midway between the hull axis and the engine below it.
  box(mb, {0, f.y * 0.5f, 1.0f}, {0.1f, 0.2f, 0.3f}, k.dark);
  nozzle(mb, k, f, 0.2f, 0.6f, 1);
}

void enemyRing(MeshBuilder& mb, V3 f, V3) {  // kind 3, enemy13
  Kit k = kit(mb, rgb(235, 215, 50), rgb(110, 95, 30), pal::hostile);
  loft(mb, {{-1.2f, 0, 0}, {-0.7f, 0.22f, 0.22f}, {1.0f, 0.3f, 0.3f}, {1.6f, 0.2f, 0.2f}}, 8, k.hull, false, true, 0.5f, k.dark);
  ball(mb, {0, 0.16f, -0.5f}, {0.12f, 0.1f, 0.25f}, k.glow, 6, 4);
  const int segs = 10;
  for (int i = 0; i < segs; ++i) {
    mb.setTransform({0, 0, 0.4f}, 0, 0, 360.0f * i / segs);
    // Half the side of a ten-sided ring whose sides lie 0.95 from the centre: 0.95 * tan 18
    // degrees = 0.309. The factor 1.02 below makes neighbours overlap slightly so that no gaps
    // show at the joints. The colours alternate all the way round because segs is even.
    float half = 0.95f * std::tan(kPi / segs);
    wedge(mb, {0.95f, 0, 0}, {0.09f, half * 1.02f, 0.22f}, 1, 1, i % 2 ? k.hull : k.trim);
    mb.identity();
  }
  for (int i = 0; i < 3; ++i) {
    // Angles of 90, 210 and 330 degrees: one spoke points straight up and the other two sit
    // symmetrically below it.
    mb.setTransform({0, 0, 0.4f}, 0, 0, 90 + 120.0f * i);
    box(mb, {0.6f, 0, 0}, {0.32f, 0.05f, 0.1f}, k.dark);
    mb.identity();
  }
  nozzle(mb, k, f, 0.18f, 0.4f, 1);
}

void enemyWing(MeshBuilder& mb, V3 f, V3) {  // kind 4, enemy2: wide flying wing
  Kit k = kit(mb, rgb(150, 80, 220), rgb(70, 35, 110), pal::hostile);
  // The outline starts and ends at x 0, so the two mirrored halves meet on the centre line.
  plateMirrored(mb, {{0.0f, -1.7f}, {1.0f, -0.6f}, {2.0f, 0.7f}, {1.9f, 1.1f}, {0.9f, 0.8f}, {0.0f, 1.2f}}, 0, 0.16f, k.hull);
  plateMirrored(mb, {{1.85f, 0.4f}, {2.05f, 0.6f}, {2.05f, 1.2f}, {1.85f, 1.15f}}, 0, 0.35f, k.trim);
  loft(mb, {{-1.4f, 0.1f, 0.05f, 0, 0.1f}, {-0.6f, 0.5f, 0.3f, 0, 0.2f}, {0.6f, 0.55f, 0.35f, 0, 0.25f}, {1.2f, 0.35f, 0.2f, 0, 0.15f}},
       8, k.hull, true, true, 0.5f, k.dark);
  ball(mb, {0, 0.45f, -0.6f}, {0.22f, 0.12f, 0.4f}, k.glow, 6, 4);
  for (float sx : {-1.0f, 1.0f}) ball(mb, {sx * 1.2f, 0.06f, -0.35f}, {0.1f, 0.06f, 0.1f}, k.eye, 6, 3);
  box(mb, {0, 0.5f, 0.9f}, {0.12f, 0.2f, 0.4f}, k.trim);
  nozzle(mb, k, f, 0.24f, 0.8f, 1);
  for (float sx : {-1.0f, 1.0f}) nozzle(mb, k, {sx * 0.8f, 0.05f, 1.0f}, 0.12f, 0.4f, 1);
}

void enemyBrawler(MeshBuilder& mb, V3 f, V3) {  // kind 5, enemy5: heavy armour
  Kit k = kit(mb, rgb(75, 85, 118), rgb(160, 35, 45), pal::amber);  // slate armour, red plating
  wedge(mb, {0, 0, -0.4f}, {0.8f, 0.6f, 1.4f}, 0.5f, 0.45f, k.hull);
  box(mb, {0, 0, 1.3f}, {0.75f, 0.55f, 0.4f}, k.dark);
  wedge(mb, {0, 0.62f, -0.2f}, {0.45f, 0.12f, 0.9f}, 0.6f, 1, k.trim);  // armour spine
  ball(mb, {0, 0.4f, -1.25f}, {0.25f, 0.12f, 0.3f}, k.glow, 6, 4);
  for (float sx : {-1.0f, 1.0f}) {
    wedge(mb, {sx * 1.15f, -0.1f, 0.2f}, {0.35f, 0.45f, 1.1f}, 0.7f, 0.7f, k.hull);  // side armour
    box(mb, {sx * 1.52f, -0.1f, 0.3f}, {0.05f, 0.35f, 0.8f}, k.trim);
    nozzle(mb, k, {sx * 1.15f, -0.1f, 1.7f}, 0.22f, 0.4f, 1);
  }
  // The housing ends at z 2.5, exactly where the nozzle starts (3 - 0.5). A change to the flare or
  // the nozzle length has to be matched here.
  loft(mb, {{1.6f, 0.45f, 0.45f}, {2.5f, 0.5f, 0.5f}}, 8, k.dark, false, false);
  nozzle(mb, k, f, 0.5f, 0.5f, 1);
}

void enemyTwin(MeshBuilder& mb, V3 f, V3) {  // kind 6, enemy3: twin pods
  Kit k = kit(mb, rgb(40, 180, 170), rgb(20, 80, 80), pal::hostile);
  for (float sx : {-1.0f, 1.0f}) {
    loft(mb, {{-1.3f, 0.0f, 0.0f, sx * 0.9f, 0}, {-0.8f, 0.25f, 0.25f, sx * 0.9f, 0}, {0.6f, 0.3f, 0.3f, sx * 0.9f, 0},
              {1.0f, 0.2f, 0.2f, sx * 0.9f, 0}},
         8, k.hull, false, true, 0.5f, k.dark);
    nozzle(mb, k, {sx * 0.9f, 0, 1.1f}, 0.16f, 0.3f, 1);
    ball(mb, {sx * 0.9f, 0, -1.0f}, {0.1f, 0.1f, 0.1f}, k.eye, 6, 3);
    // Fins above and below each pod, splayed outwards.
    fin(mb, {{0.2f, 0.0f}, {0.2f, 0.9f}, {0.7f, 1.1f}, {0.7f, 0.7f}}, sx * 0.9f, 0.06f, k.trim, sx * -20.0f);
    fin(mb, {{-0.2f, 0.2f}, {-0.2f, 0.9f}, {-0.5f, 1.05f}, {-0.5f, 0.8f}}, sx * 0.9f, 0.06f, k.trim, sx * 20.0f);
  }
  plate(mb, {{-0.9f, -0.3f}, {0.9f, -0.3f}, {0.9f, 0.5f}, {-0.9f, 0.5f}}, 0, 0.1f, k.trim);
  // The last ring is centred at the flare's height, so the hull rises to meet the engine. The
  // nozzle starts at 1.125 - 0.2 = 0.925, inside the hull's end at 1.0.
  loft(mb, {{-0.8f, 0.0f, 0.0f, 0, 0.2f}, {-0.4f, 0.22f, 0.2f, 0, 0.2f}, {0.7f, 0.25f, 0.2f, 0, 0.22f}, {1.0f, 0.18f, 0.15f, 0, f.y}},
       8, k.hull, false, false);
  ball(mb, {0, 0.35f, -0.2f}, {0.14f, 0.1f, 0.3f}, k.glow, 6, 4);
  nozzle(mb, k, f, 0.14f, 0.2f, 1);
}

void enemyGunship(MeshBuilder& mb, V3 f, V3 mz) {  // kind 7, enemy11
  Kit k = kit(mb, rgb(140, 150, 60), rgb(70, 75, 30), pal::hostile);
  wedge(mb, {0, 0, 0.1f}, {0.7f, 0.4f, 1.3f}, 0.7f, 0.6f, k.hull);
  // Hammerhead prongs.
  for (float sx : {-1.0f, 1.0f}) {
    box(mb, {sx * 0.95f, 0, -0.9f}, {0.28f, 0.22f, 0.6f}, k.trim);
    ball(mb, {sx * 0.95f, 0, -1.5f}, {0.14f, 0.14f, 0.1f}, k.eye, 6, 3);
    plate(mb, {{sx * 0.6f, -0.6f}, {sx * 1.75f, 0.6f}, {sx * 1.75f, 1.0f}, {sx * 0.6f, 1.0f}}, -0.1f, 0.08f, k.hull);
  }
  ball(mb, {0, 0.4f, -0.4f}, {0.22f, 0.12f, 0.45f}, k.glow, 6, 4);
  // Turret over the muzzle point.
  ball(mb, {mz.x, mz.y + 0.45f, mz.z - 0.2f}, {0.3f, 0.2f, 0.3f}, k.dark, 8, 4);
  // The muzzle point is at z 1, well back in the ship, so the barrel is centred at 1 - 0.9 = 0.1
  // and points forward from the turret at z 0.8.
  box(mb, {mz.x, mz.y + 0.45f, mz.z - 0.9f}, {0.05f, 0.05f, 0.6f}, k.dark);
  // Dorsal engine tower: the flare leaves high at the rear.
  fin(mb, {{0.3f, 0.6f}, {0.3f, 1.4f}, {f.y, 1.8f}, {f.y, 1.2f}}, 0, 0.14f, k.trim);
  // The engine pod sits at the flare's height on top of the fin, which also reaches up to f.y, and
  // ends at z 1.6, where the nozzle begins (2 - 0.4).
  loft(mb, {{1.1f, 0.12f, 0.12f, 0, f.y}, {1.6f, 0.2f, 0.2f, 0, f.y}}, 8, k.trim, true, false);
  nozzle(mb, k, f, 0.2f, 0.4f, 1);
}

void enemyNeedle(MeshBuilder& mb, V3 f, V3 mz) {  // kind 8, enemy15: long spear gun
  Kit k = kit(mb, rgb(240, 90, 180), rgb(110, 40, 90), pal::hostile);
  loft(mb, {{-1.0f, 0.08f, 0.08f}, {-0.4f, 0.25f, 0.22f}, {0.8f, 0.3f, 0.25f}, {1.6f, 0.2f, 0.18f}}, 6, k.hull, true, true, 0.5f, k.dark);
  ball(mb, {0, 0.18f, -0.2f}, {0.12f, 0.1f, 0.3f}, k.glow, 6, 4);
  // The barrel starts at z -0.8, inside the hull whose nose is at -1.0, so its rear end is hidden.
  // With the muzzle at -2.5 it narrows from 0.078 to 0.06 by z -2.25 and its glowing tip stops at
  // -2.42.
  gunBarrel(mb, k, mz, -0.8f, 0.06f);
  plateMirrored(mb, {{0.15f, 0.4f}, {0.9f, 1.2f}, {0.9f, 1.4f}, {0.15f, 1.3f}}, 0, 0.06f, k.hull);
  for (float sx : {-1.0f, 1.0f}) {
    mb.setTransform({0, 0, 0}, 0, 0, sx * 70.0f);
    plate(mb, {{0.15f, 0.6f}, {0.7f, 1.3f}, {0.7f, 1.5f}, {0.15f, 1.5f}}, 0, 0.05f, k.trim);
    mb.identity();
  }
  nozzle(mb, k, f, 0.15f, 0.45f, 1);
}

void enemySwept(MeshBuilder& mb, V3 f, V3 mz) {  // kind 9, enemy9: forward-swept wings
  Kit k = kit(mb, rgb(60, 110, 230), rgb(30, 50, 110), pal::hostile);
  // The final ring is centred on f.y, so the hull climbs from 0.3 to the engine's height of 0.5.
  loft(mb, {{-1.5f, 0.1f, 0.1f, 0, 0.3f}, {-0.8f, 0.35f, 0.3f, 0, 0.3f}, {0.8f, 0.4f, 0.35f, 0, 0.3f}, {1.8f, 0.3f, 0.25f, 0, f.y}},
       8, k.hull, true, true, 0.5f, k.dark);
  ball(mb, {0, 0.58f, -0.7f}, {0.14f, 0.1f, 0.35f}, k.glow, 6, 4);
  plateMirrored(mb, {{0.3f, 0.2f}, {1.5f, -0.8f}, {1.5f, -0.5f}, {0.3f, 1.2f}}, 0.15f, 0.08f, k.hull);
  plateMirrored(mb, {{1.4f, -1.0f}, {1.55f, -1.0f}, {1.55f, 0.0f}, {1.4f, 0.0f}}, 0.15f, 0.14f, k.trim);
  gunBarrel(mb, k, mz, -1.3f, 0.07f);
  fin(mb, {{0.5f, 0.9f}, {0.5f, 1.7f}, {1.1f, 1.9f}, {1.1f, 1.6f}}, 0, 0.06f, k.trim);
  nozzle(mb, k, f, 0.22f, 0.4f, 1);
}

void enemyLancer(MeshBuilder& mb, V3 f, V3 mz) {  // kind 10, enemy8: underslung lance, claws
  Kit k = kit(mb, rgb(160, 230, 50), rgb(70, 100, 25), pal::hostile);
  wedge(mb, {0, 0, -0.2f}, {0.5f, 0.35f, 0.8f}, 0.6f, 0.5f, k.hull);
  ball(mb, {0, 0.3f, -0.5f}, {0.18f, 0.12f, 0.35f}, k.glow, 6, 4);
  for (float sx : {-1.0f, 1.0f}) {
    plate(mb, {{sx * 0.4f, -0.6f}, {sx * 1.2f, -1.2f}, {sx * 1.25f, -0.7f}, {sx * 0.5f, 0.5f}}, 0, 0.18f, k.trim);
    ball(mb, {sx * 1.2f, 0, -1.0f}, {0.12f, 0.12f, 0.25f}, k.dark, 6, 3);
  }
  // Joins the hull to the lance, which hangs at the muzzle's height of -0.5.
  box(mb, {0, -0.3f, -0.4f}, {0.08f, 0.2f, 0.3f}, k.dark);
  // Gun and engine share one line at y -0.5: the nozzle covers z 0.05 to 0.75, so the barrel's
  // rear end at z 0.5 is buried in it.
  gunBarrel(mb, k, mz, 0.5f, 0.09f);
  nozzle(mb, k, f, 0.2f, 0.7f, 1);
}

void enemyTrident(MeshBuilder& mb, V3 f, V3 mz) {  // kind 11, enemy6
  Kit k = kit(mb, rgb(200, 140, 70), rgb(95, 65, 30), pal::hostile);
  loft(mb, {{-0.9f, 0.15f, 0.15f}, {-0.5f, 0.35f, 0.3f}, {1.0f, 0.4f, 0.35f}, {1.8f, 0.28f, 0.25f}}, 8, k.hull, true, true, 0.5f, k.dark);
  ball(mb, {0, 0.36f, -0.2f}, {0.14f, 0.1f, 0.3f}, k.glow, 6, 4);
  gunBarrel(mb, k, mz, -0.7f, 0.08f);
  for (float sx : {-1.0f, 1.0f}) {
    loft(mb, {{-1.7f, 0.0f, 0.0f, sx * 0.95f, 0}, {-1.2f, 0.12f, 0.12f, sx * 0.95f, 0}, {0.6f, 0.16f, 0.16f, sx * 0.95f, 0}},
         6, k.trim, false, true);
    plate(mb, {{sx * 0.2f, -0.3f}, {sx * 0.95f, -0.6f}, {sx * 0.95f, 0.6f}, {sx * 0.2f, 1.0f}}, 0, 0.08f, k.hull);
    // At z -1.55 the tapering pod is only about 0.04 in radius, so the 0.07 eye shows around it.
    ball(mb, {sx * 0.95f, 0, -1.55f}, {0.07f, 0.07f, 0.12f}, k.eye, 6, 3);
  }
  nozzle(mb, k, f, 0.22f, 0.3f, 1);
}

void enemyCruiser(MeshBuilder& mb, V3 f, V3 mz) {  // kind 12, enemy12: the big 1250-point ship
  Kit k = kit(mb, rgb(170, 25, 35), rgb(200, 160, 60), pal::hostile);
  // A sixth material, kept outside Kit because few ships need it; boss() adds its own in the same
  // way.
  int black = mb.material(hullMat("Armour", rgb(35, 30, 38), 0.6f));
  // Arrowhead main hull, wide at the rear.
  plate(mb, {{0.0f, -4.0f}, {1.4f, -2.0f}, {3.8f, 1.2f}, {3.6f, 1.5f}, {-3.6f, 1.5f}, {-3.8f, 1.2f}, {-1.4f, -2.0f}}, 0, 0.5f, k.hull);
  wedge(mb, {0, 0.55f, -0.6f}, {0.9f, 0.35f, 2.0f}, 0.3f, 0.4f, black);  // spine
  box(mb, {0, 1.0f, 0.6f}, {0.6f, 0.25f, 0.7f}, k.trim);                 // bridge
  box(mb, {0, 1.2f, 0.4f}, {0.45f, 0.08f, 0.12f}, k.glow);               // bridge windows
  for (float sx : {-1.0f, 1.0f}) {
    wedge(mb, {sx * 2.2f, 0.35f, 0.6f}, {0.5f, 0.25f, 0.8f}, 0.6f, 0.6f, black);  // wing batteries
    box(mb, {sx * 2.2f, 0.45f, -0.45f}, {0.06f, 0.06f, 0.5f}, k.dark);
    box(mb, {sx * 3.7f, 0.0f, 1.0f}, {0.12f, 0.7f, 0.5f}, k.trim);               // tip fins
    ball(mb, {sx * 3.7f, 0.75f, 1.0f}, {0.1f, 0.1f, 0.1f}, k.eye, 6, 3);
    nozzle(mb, k, {sx * 1.6f, 0, 1.5f}, 0.3f, 0.3f, 1);
  }
  // Belly turret at the muzzle point and the lower engine block.
  ball(mb, {mz.x, mz.y + 0.3f, mz.z}, {0.5f, 0.35f, 0.5f}, k.dark, 8, 4);
  // The muzzle point lies inside the turret, 0.3 below its centre, and this barrel runs on past it
  // to z -1.6. gunBarrel would stop short of the muzzle and so stay buried in the turret.
  loft(mb, {{mz.z - 0.3f, 0.12f, 0.12f, mz.x, mz.y}, {mz.z - 1.6f, 0.09f, 0.09f, mz.x, mz.y}}, 6, k.dark, false, true, 0.5f, k.eye);
  wedge(mb, {0, -1.1f, 0.5f}, {0.5f, 0.6f, 1.0f}, 0.6f, 0.6f, black);
  box(mb, {0, f.y, 0.7f}, {0.75f, 0.55f, 0.7f}, k.hull);
  nozzle(mb, k, f, 0.5f, 0.2f, 1);
  for (float sx : {-1.0f, 1.0f}) box(mb, {sx * 0.8f, f.y, 0.7f}, {0.06f, 0.45f, 0.6f}, k.trim);
}

void enemyCarrier(MeshBuilder& mb, V3 f, V3 mz) {  // kind 13, enemy10: gondola slung below
  Kit k = kit(mb, rgb(90, 130, 170), rgb(230, 120, 40), pal::hostile);
  // Upper hull.
  loft(mb, {{-1.8f, 0.2f, 0.15f, 0, 0.3f}, {-1.0f, 0.8f, 0.35f, 0, 0.3f}, {1.2f, 0.9f, 0.4f, 0, 0.3f}, {2.0f, 0.5f, 0.3f, 0, 0.3f}},
       8, k.hull, true, true, 0.5f, k.dark);
  ball(mb, {0, 0.72f, -0.8f}, {0.25f, 0.12f, 0.45f}, k.glow, 6, 4);
  plateMirrored(mb, {{0.8f, -0.6f}, {2.0f, 0.4f}, {2.0f, 1.2f}, {0.8f, 1.4f}}, 0.3f, 0.1f, k.hull);
  for (float sx : {-1.0f, 1.0f}) nozzle(mb, k, {sx * 0.5f, 0.3f, 2.05f}, 0.17f, 0.3f, 1);
  // Pylon and the gondola with the gun forward and the engine aft.
  wedge(mb, {0, -1.1f, 0}, {0.12f, 0.75f, 0.8f}, 1, 1, k.dark);
  // The gondola hangs at the flare's height of -2, which is also the muzzle's, so one body carries
  // both. It ends at z 1.6, where the nozzle starts (2 - 0.4).
  loft(mb, {{-1.7f, 0.15f, 0.15f, 0, f.y}, {-1.2f, 0.4f, 0.35f, 0, f.y}, {1.2f, 0.45f, 0.4f, 0, f.y}, {1.6f, 0.35f, 0.3f, 0, f.y}},
       8, k.trim, true, true, 0.5f, k.dark);
  gunBarrel(mb, k, mz, -1.5f, 0.1f);
  nozzle(mb, k, f, 0.3f, 0.4f, 1);
}

void enemyFortress(MeshBuilder& mb, V3 f, V3 mz) {  // kind 14, enemy7: armoured beetle
  Kit k = kit(mb, rgb(40, 110, 60), rgb(190, 160, 70), pal::amber);
  loft(mb, {{-0.85f, 0.4f, 0.3f}, {-0.4f, 1.0f, 0.65f}, {0.8f, 1.15f, 0.75f}, {1.7f, 0.8f, 0.55f}}, 8, k.hull, true, true, 0.5f, k.dark);
  loft(mb, {{-0.5f, 0.7f, 0.3f, 0, 0.55f}, {0.2f, 0.9f, 0.45f, 0, 0.65f}, {1.2f, 0.7f, 0.35f, 0, 0.6f}}, 8, k.hull, true, true);  // shell
  ball(mb, {0, 0.35f, -0.8f}, {0.3f, 0.15f, 0.15f}, k.glow, 6, 3);
  gunBarrel(mb, k, mz, -0.6f, 0.12f);
  for (float sx : {-1.0f, 1.0f}) {
    wedge(mb, {sx * 1.45f, 0, 0.4f}, {0.5f, 0.22f, 0.9f}, 0.5f, 0.6f, k.dark);   // armour wings
    box(mb, {sx * 1.95f, 0, 0.5f}, {0.08f, 0.4f, 0.75f}, k.trim);
    ball(mb, {sx * 1.95f, 0, -0.3f}, {0.1f, 0.1f, 0.1f}, k.eye, 6, 3);
    // The side guns have fixed muzzle points of their own; the table's single muzzle belongs to
    // the centre gun.
    gunBarrel(mb, k, {sx * 1.45f, -0.1f, -0.85f}, 0.0f, 0.06f);
    // The position is in the transform and the wedge is drawn at the origin, so each mandible
    // turns about its own centre and not about the ship's.
    mb.setTransform({sx * 0.75f, -0.1f, -1.15f}, 0, sx * -10.0f, 0);  // mandibles
    wedge(mb, {0, 0, 0}, {0.2f, 0.16f, 0.65f}, 0.3f, 0.5f, k.trim);
    mb.identity();
  }
  nozzle(mb, k, f, 0.45f, 0.35f, 1);
}

struct EnemyKind {
  const char* file;
  float radius;
  V3 muzzle, flare;
  // Takes the flare first and the muzzle second, the reverse of the field order above. Both are
  // V3, so swapping them would compile without a warning.
  void (*build)(MeshBuilder&, V3, V3);
};

// Kind order: the model files, collision radii, muzzle offsets and flare positions of the game.
const EnemyKind kEnemies[] = {
    {"ships/enemy1.x", 1.0f, {0, 0, 0}, {0, 0.75f, 1.625f}, enemyDart},
    {"ships/enemy14.x", 1.0f, {0, 0, 0}, {0, 0, 2}, enemySaucer},
    {"ships/enemy4.x", 1.1f, {0, 0, 0}, {0, -0.375f, 1.625f}, enemyCross},
    {"ships/enemy13.x", 1.1f, {0, 0, 0}, {0, 0, 2}, enemyRing},
    {"ships/enemy2.x", 2.0f, {0, 0, 0}, {0, 0.75f, 1.5f}, enemyWing},
    {"ships/enemy5.x", 1.8f, {0, 0, 0}, {0, 0, 3}, enemyBrawler},
    {"ships/enemy3.x", 1.4f, {0, 0, 0}, {0, 0.25f, 1.125f}, enemyTwin},
    {"ships/enemy11.x", 1.8f, {0, 0, 1}, {0, 1, 2}, enemyGunship},
    {"ships/enemy15.x", 1.0f, {0, 0.0625f, -2.5f}, {0, 0, 2}, enemyNeedle},
    {"ships/enemy9.x", 1.5f, {0, 0.5f, -2}, {0, 0.5f, 2.125f}, enemySwept},
    {"ships/enemy8.x", 1.25f, {0, -0.5f, -2.8f}, {0, -0.5f, 0.75f}, enemyLancer},
    {"ships/enemy6.x", 1.38f, {0, 0.125f, -2}, {0, 0, 2}, enemyTrident},
    {"ships/enemy12.x", 4.0f, {0, -1, 0}, {0, -2, 1.5f}, enemyCruiser},
    {"ships/enemy10.x", 2.05f, {0, -2, -2}, {0, -2, 2}, enemyCarrier},
    {"ships/enemy7.x", 2.0f, {0, 0, -0.75f}, {0, 0, 2}, enemyFortress},
};

// ---- the boss --------------------------------------------------------------------------------
void boss(Out& out) {
  MeshBuilder mb;
  Kit k = kit(mb, rgb(100, 90, 125), rgb(150, 60, 210), pal::violet, rgb(220, 120, 255));
  int black = mb.material(hullMat("Armour", rgb(48, 40, 62), 0.7f));
  int red = mb.material(glowMat("Eyes", pal::hostile, 1.0f));
  // A ring of armour around the axis: the cannon sits in its mouth.
  const int segs = 12;
  for (int i = 0; i < segs; ++i) {
    // The extra 15 degrees is half a segment, which puts joints, not plate centres, at the top,
    // bottom and sides.
    mb.setTransform({0, 0, 0}, 0, 0, 360.0f * i / segs + 15);
    // Half a side of a twelve-sided ring at distance 2.6 is 2.6 * tan 15 degrees = 0.70; the extra
    // 5 percent overlaps the neighbours to close the joints. The inner faces lie near radius 2.1,
    // which leaves room for the cannon's 1.7 wide band, so the two sizes must be changed together.
    float half = 2.6f * std::tan(kPi / segs) * 1.05f;
    wedge(mb, {2.6f, 0, 1.5f}, {0.5f, half, 4.0f}, 1.0f, 0.75f, i % 2 ? k.hull : black);
    mb.identity();
  }
  // Back wall and rear body.
  loft(mb, {{4.5f, 2.4f, 2.4f}, {6.5f, 2.0f, 1.8f}, {7.4f, 1.0f, 0.9f}}, 12, k.hull, true, true, 0.5f, k.dark);
  // Great swept wings with claws at the tips.
  plateMirrored(mb, {{2.8f, -1.5f}, {6.5f, 1.5f}, {9.0f, 4.5f}, {8.6f, 5.5f}, {5.0f, 4.5f}, {2.8f, 5.0f}}, 0, 0.5f, black);
  plateMirrored(mb, {{3.0f, -1.0f}, {6.2f, 1.6f}, {6.2f, 2.2f}, {3.0f, 0.3f}}, 0.3f, 0.15f, k.glow);
  for (float sx : {-1.0f, 1.0f}) {
    wedge(mb, {sx * 8.8f, 0, 3.0f}, {0.35f, 0.6f, 2.6f}, 0.3f, 0.4f, k.trim);  // wing-tip blades
    ball(mb, {sx * 5.0f, 0.45f, 2.5f}, {0.5f, 0.3f, 0.8f}, k.dark, 8, 4);       // wing turrets
    box(mb, {sx * 5.0f, 0.45f, 1.2f}, {0.08f, 0.08f, 0.7f}, k.dark);
    nozzle(mb, k, {sx * 3.8f, 0, 6.2f}, 0.6f, 1.2f, 1);
    // Forward mandibles.
    mb.setTransform({sx * 2.1f, -0.4f, -2.6f}, 0, sx * 12.0f, 0);
    wedge(mb, {0, 0, 0}, {0.35f, 0.5f, 1.4f}, 0.2f, 0.3f, k.trim);
    mb.identity();
    ball(mb, {sx * 1.4f, 2.2f, -2.6f}, {0.28f, 0.18f, 0.2f}, red, 6, 3);  // eyes over the maw
  }
  // Crest on top.
  fin(mb, {{2.8f, -1.0f}, {2.8f, 5.5f}, {4.6f, 6.5f}, {4.2f, 3.0f}}, 0, 0.4f, k.trim);
  // The lower engine keel: the flare leaves at (0, -4, 8).
  wedge(mb, {0, -2.9f, 2.5f}, {0.5f, 0.8f, 3.0f}, 1, 0.6f, black);
  // The boss is not in kEnemies, so its flare height of -4 is written out here and again in the
  // nozzle below. The housing ends at z 6.8, where the nozzle starts (8 - 1.2).
  loft(mb, {{1.0f, 0.5f, 0.5f, 0, -4}, {3.0f, 1.0f, 1.0f, 0, -4}, {6.8f, 1.1f, 1.1f, 0, -4}}, 10, k.hull, true, false, 0.5f, k.dark);
  nozzle(mb, k, {0, -4, 8}, 1.0f, 1.2f, 1);
  finish(out, mb, "ships/boss.x", "Boss");
}

void bossCannon(Out& out) {
  MeshBuilder mb;
  Kit k = kit(mb, rgb(80, 70, 100), rgb(120, 50, 170), pal::violet, pal::violet);
  // The ball is centred on the origin, so it stays in place when the mesh is turned and just the
  // barrels swing.
  ball(mb, {0, 0, 0}, {1.5f, 1.5f, 1.5f}, k.hull, 12, 7);
  loft(mb, {{-1.2f, 1.6f, 0.5f}, {0.8f, 1.7f, 0.6f}}, 8, k.dark, true, true);  // trunnion band
  for (float sx : {-1.0f, 1.0f}) {
    // Barrels along -z: the game turns this mesh half a circle.
    loft(mb, {{-0.8f, 0.4f, 0.4f, sx * 0.55f, 0}, {-2.4f, 0.32f, 0.32f, sx * 0.55f, 0}, {-4.6f, 0.26f, 0.26f, sx * 0.55f, 0},
              {-5.2f, 0.34f, 0.34f, sx * 0.55f, 0}},
         8, k.dark, false, false);
    // Glowing discs close the barrel mouths: radius 0.3 fits inside the last ring's 0.34. The
    // other ends, at z -0.8, are left open because they lie inside the ball.
    std::vector<V3> p;
    for (int i = 0; i < 8; ++i) {
      float a = 2 * kPi * (i + 0.5f) / 8;
      p.push_back({sx * 0.55f + 0.3f * std::cos(a), 0.3f * std::sin(a), -5.2f});
    }
    mb.polyFacing(p, {0, 0, -1}, k.engine);
  }
  box(mb, {0, 0.9f, -1.6f}, {0.2f, 0.15f, 0.6f}, k.glow);  // targeting eye
  finish(out, mb, "ships/bcannon.x", "BossCannon");
}

// ---- rocks -------------------------------------------------------------------------------------
void rock(Out& out, const std::string& rel, float radius, std::uint64_t seed, int subdiv) {
  // An icosahedron, subdivided, pushed in and out by a few random bulges, shaded flat.
  const float t = (1 + std::sqrt(5.0f)) / 2;
  // The corners of an icosahedron, in the order the face table below refers to by index;
  // reordering one without the other breaks the solid.
  std::vector<V3> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                       {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  // Unit length matters later: the bulges compare directions with dot products, and the final
  // radius is a factor applied to these points.
  for (auto& p : v) p = norm(p);
  std::vector<std::array<int, 3>> f = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                                       {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8},
                                       {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
  // Each pass turns a triangle into four: 20, 80, 320. A third pass would give 1280 and fail the
  // budget in finish().
  for (int s = 0; s < subdiv; ++s) {
    std::vector<std::array<int, 3>> nf;
    // Each edge belongs to two triangles, and this map makes both use the same new vertex. With
    // separate copies, the random grit below would move them apart and open cracks. It starts
    // empty in each pass because the edges are new.
    std::map<std::pair<int, int>, int> mid;
    auto midpoint = [&](int a, int b) {
      // Neighbouring triangles walk their shared edge in opposite directions, so the pair is
      // sorted to give both the same key.
      auto key = std::make_pair(std::min(a, b), std::max(a, b));
      auto it = mid.find(key);
      if (it != mid.end()) return it->second;
      // Normalising lifts the midpoint, which lies inside the sphere, back onto its surface.
      v.push_back(norm((v[a] + v[b]) * 0.5f));
      mid[key] = int(v.size()) - 1;
      return int(v.size()) - 1;
    };
    for (auto& tri : f) {
      int a = midpoint(tri[0], tri[1]), b = midpoint(tri[1], tri[2]), c = midpoint(tri[2], tri[0]);
      // Three corner triangles and a middle one, listed in the parent's winding order.
      nf.push_back({tri[0], a, c});
      nf.push_back({tri[1], b, a});
      nf.push_back({tri[2], c, b});
      nf.push_back({a, b, c});
    }
    f = nf;
  }
  // The seed fixes the whole rock. Bulges, grit and colours draw from this one sequence, so
  // adding, removing or reordering a draw changes everything that comes after it.
  Rng rng(seed);
  struct Bump {
    V3 dir;
    float size, depth;
  };
  std::vector<Bump> bumps;
  for (int i = 0; i < 14; ++i) {
    // Braces evaluate their elements from left to right, so the draws reach x, y and z in a fixed
    // order. As plain function arguments their order would be up to the compiler, and the rock
    // could differ between builds.
    V3 d = norm({rng.range(-1, 1), rng.range(-1, 1), rng.range(-1, 1)});
    bumps.push_back({d, rng.range(0.35f, 0.9f), rng.range(-0.22f, 0.18f)});
  }
  for (auto& p : v) {
    float r = 1;
    for (auto& b : bumps) {
      float c = dot(p, b.dir);
      // 1 at the bulge's centre, falling to 0 at the angle b.size, with the far side clamped to 0.
      // With size 0.9 (cosine 0.622) and c 0.9, k is 0.278 / 0.378 = 0.74; squared that is 0.54,
      // so a depth of -0.22 lowers the surface by about 0.12. Squaring lets the edge fade out
      // without a crease. Sizes start at 0.35, which keeps the divisor above zero.
      float k = std::max(0.0f, (c - std::cos(b.size)) / (1 - std::cos(b.size)));
      r += b.depth * k * k;
    }
    r += rng.range(-0.04f, 0.04f);  // small grit
    p = p * (radius * r);
  }
  MeshBuilder mb;
  // Scaled inversely to the radius, 1.5 for the large rock and 3 for the small one, so the texture
  // spans the same share of either.
  mb.uvScale = 1.5f / radius;
  int m0 = mb.material(hullMat("Rock", rgb(118, 104, 92), 0.08f, "rock.bmp"));
  int m1 = mb.material(hullMat("RockDark", rgb(84, 76, 70), 0.08f, "rock.bmp"));
  int m2 = mb.material(hullMat("RockLight", rgb(146, 132, 114), 0.1f, "rock.bmp"));
  for (auto& tri : f) {
    int pick = rng.below(10);
    // Picks 0 to 5 give the base colour, 6 and 7 the dark one and the rest the light one, roughly
    // 60, 20 and 20 percent of the faces.
    int m = pick < 6 ? m0 : (pick < 8 ? m1 : m2);
    // The origin serves as the inner reference point, since the rock is built around it.
    mb.poly({v[tri[0]], v[tri[1]], v[tri[2]]}, {0, 0, 0}, m);
  }
  finish(out, mb, rel, radius > 0.75f ? "Asteroid" : "AsteroidSmall");
}

}  // namespace

void makeModels(Out& out) {
  playerShip(out);
  for (const auto& e : kEnemies) {
    // A fresh builder for each ship, so that its materials and its triangle count against the
    // budget start from nothing.
    MeshBuilder mb;
    e.build(mb, e.flare, e.muzzle);
    // Turns the path into a model name: "ships/enemy14.x" loses its six-character folder, then the
    // two-character extension, and becomes "Enemy14". Table entries must keep that form; a path
    // shorter than six characters would make substr throw.
    std::string name = std::string(e.file).substr(6);
    name = name.substr(0, name.size() - 2);
    name[0] = char(std::toupper(name[0]));
    finish(out, mb, e.file, name);
  }
  boss(out);
  bossCannon(out);
  // The subdivision counts give 320 triangles for the large rock and 80 for the small one. The
  // fixed seeds reproduce the same two shapes on every run.
  rock(out, "ships/asteroid.x", 1.0f, 7001, 2);
  rock(out, "ships/asteroidsm.x", 0.5f, 7002, 1);
}

}  // namespace ag
