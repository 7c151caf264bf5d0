// SPDX-License-Identifier: Zlib
// Every sound of the game, synthesised: oscillators, noise, envelopes, filters, echo and reverb,
// written as 16-bit mono WAV. Noise comes from assetgen's own seeded generator, so the same build
// always writes the same bytes.
//
// The two music tracks loop: every note and effect tail that runs past the end is folded back onto
// the start, and the echo and reverb run over the track twice, keeping the second pass, so the end
// flows into the beginning with nothing to hear at the join.
#include "assetgen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace ag {

namespace {

constexpr double kTau = 6.283185307179586;
constexpr int kHi = 44100;  // bright, short effects
constexpr int kLo = 22050;  // long, dark ones and the music

using Samples = std::vector<float>;

float midiHz(double m) { return static_cast<float>(440.0 * std::pow(2.0, (m - 69.0) / 12.0)); }

// ---- building blocks -------------------------------------------------------------------------------

// Band-limited step correction, so that saws and squares do not alias.
double blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

struct Osc {
  double t = 0;  // phase, 0..1
  explicit Osc(double phase = 0) : t(phase) {}
  void advance(double dt) {
    t += dt;
    t -= std::floor(t);
  }
  float sine(double hz, int rate) {
    const float v = static_cast<float>(std::sin(kTau * t));
    advance(hz / rate);
    return v;
  }
  float saw(double hz, int rate) {
    const double dt = std::min(0.5, hz / rate);
    const float v = static_cast<float>(2 * t - 1 - blep(t, dt));
    advance(dt);
    return v;
  }
  float pulse(double hz, int rate, double width = 0.5) {
    const double dt = std::min(0.5, hz / rate);
    double v = t < width ? 1.0 : -1.0;
    v += blep(t, dt);
    v -= blep(std::fmod(t + 1 - width, 1.0), dt);
    advance(dt);
    // A narrow pulse spends longer low than high: without this its average is 2 * width - 1, a
    // steady offset that eats headroom and thumps when the sound starts and stops.
    return static_cast<float>(v - (2 * width - 1));
  }
  float triangle(double hz, int rate) {
    const float v = static_cast<float>(t < 0.5 ? 4 * t - 1 : 3 - 4 * t);
    advance(hz / rate);
    return v;
  }
};

// State-variable filter (trapezoidal), stable while its cutoff moves every sample.
struct Svf {
  float ic1 = 0, ic2 = 0;
  float lp = 0, bp = 0, hp = 0;
  void run(float x, double fc, double q, int rate) {
    fc = std::clamp(fc, 10.0, 0.45 * rate);
    const float g = static_cast<float>(std::tan(kTau * 0.5 * fc / rate));
    const float k = static_cast<float>(1.0 / std::max(0.05, q));
    const float a1 = 1 / (1 + g * (g + k)), a2 = g * a1, a3 = g * a2;
    const float v3 = x - ic2;
    const float v1 = a1 * ic1 + a2 * v3;
    const float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    lp = v2;
    bp = v1;
    hp = x - k * v1 - v2;
  }
};

struct OnePole {  // gentle low-pass
  float y = 0;
  float run(float x, double fc, int rate) {
    const float a = static_cast<float>(1 - std::exp(-kTau * fc / rate));
    y += a * (x - y);
    return y;
  }
};

struct Noise {
  Rng rng;
  explicit Noise(std::uint64_t seed) : rng(seed) {}
  float white() { return rng.uni() * 2 - 1; }
};

// Exponential decay with a short linear attack: the shape of almost every hit.
float hitEnv(double t, double attack, double tau) {
  if (t < 0) return 0;
  const double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
  return static_cast<float>(a * std::exp(-t / tau));
}

// Attack, hold at 1, release: for notes of a known length.
float noteEnv(double t, double attack, double length, double release) {
  if (t < 0) return 0;
  double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
  if (t > length) a *= std::max(0.0, 1 - (t - length) / release);
  return static_cast<float>(a);
}

float softClip(float x, float drive) { return std::tanh(x * drive) / std::tanh(drive); }

Samples make(int rate, double seconds) { return Samples(static_cast<std::size_t>(seconds * rate), 0.0f); }

// Adds `src` into `dst` from `at`; with wrap the part past the end lands at the start.
void mixIn(Samples& dst, const Samples& src, long at, float gain, bool wrap) {
  const long n = static_cast<long>(dst.size());
  for (std::size_t i = 0; i < src.size(); ++i) {
    long j = at + static_cast<long>(i);
    if (wrap) {
      j %= n;
      if (j < 0) j += n;
    } else if (j < 0 || j >= n) {
      continue;
    }
    dst[static_cast<std::size_t>(j)] += src[i] * gain;
  }
}

// Echo with a darkening feedback path.
struct Echo {
  std::vector<float> line;
  std::size_t pos = 0;
  float feedback, wet;
  OnePole tone;
  double toneHz;
  Echo(int rate, double seconds, float fb, float wet1, double hz = 3000)
      : line(std::max<std::size_t>(1, static_cast<std::size_t>(seconds * rate)), 0.0f), feedback(fb), wet(wet1), toneHz(hz) {}
  float run(float x, int rate) {
    const float d = line[pos];
    line[pos] = x + tone.run(d, toneHz, rate) * feedback;
    pos = (pos + 1) % line.size();
    return x + d * wet;
  }
};

// A small hall: parallel damped combs into series all-passes.
struct Reverb {
  struct Comb {
    std::vector<float> b;
    std::size_t i = 0;
    float store = 0;
    float run(float x, float fb, float damp) {
      const float y = b[i];
      store = y * (1 - damp) + store * damp;
      b[i] = x + store * fb;
      i = (i + 1) % b.size();
      return y;
    }
  };
  struct AllPass {
    std::vector<float> b;
    std::size_t i = 0;
    float run(float x) {
      const float y = b[i];
      b[i] = x + y * 0.5f;
      i = (i + 1) % b.size();
      return y - x;
    }
  };
  Comb combs[4];
  AllPass passes[2];
  float fb, damp;
  Reverb(int rate, float size, float damp1) : fb(size), damp(damp1) {
    const int cd[4] = {1116, 1188, 1277, 1356}, ad[2] = {556, 441};
    for (int k = 0; k < 4; ++k) combs[k].b.assign(static_cast<std::size_t>(cd[k] * rate / 44100), 0.0f);
    for (int k = 0; k < 2; ++k) passes[k].b.assign(static_cast<std::size_t>(ad[k] * rate / 44100), 0.0f);
  }
  float run(float x) {
    float y = 0;
    for (Comb& c : combs) y += c.run(x * 0.25f, fb, damp);
    for (AllPass& a : passes) y = a.run(y);
    return y;
  }
};

// Runs a stateful effect over a looping track twice and keeps the second pass: its state at the
// start is then what the end of the track leaves, as it is when the track loops.
void loopThrough(Samples& s, const std::function<float(float)>& fx) {
  Samples out(s.size());
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t i = 0; i < s.size(); ++i) {
      const float y = fx(s[i]);
      if (pass == 1) out[i] = y;
    }
  s.swap(out);
}

// Takes out what lies below hearing (a steady offset, the slow lean of a run of kicks): it only
// eats headroom, and a speaker pushed off centre thumps when the sound starts or stops.
void dcBlock(Samples& s, int rate, bool loop) {
  const float keep = static_cast<float>(std::exp(-kTau * 5.0 / rate));
  float x1 = 0, y1 = 0;
  auto fx = [&](float x) {
    y1 = x - x1 + keep * y1;
    x1 = x;
    return y1;
  };
  if (loop) {
    loopThrough(s, fx);
  } else {
    for (float& v : s) v = fx(v);
  }
}

// ---- writing ---------------------------------------------------------------------------------------

void put16(std::string& s, std::uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& s, std::uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

// Takes out the offset, scales to the peak asked for, fades out the end of an effect (never of a loop),
// dithers to 16 bits and writes a mono WAV.
bool writeWav(Out& out, const std::string& rel, Samples s, int rate, float peakWanted, bool loop, std::uint64_t seed) {
  dcBlock(s, rate, loop);
  float peak = 0;
  for (float v : s) peak = std::max(peak, std::fabs(v));
  const float k = peak > 0 ? peakWanted / peak : 0;
  for (float& v : s) v *= k;
  if (!loop) {
    // Long enough to round off a ringing tail that the length cuts short (a few milliseconds of it
    // are heard as the sound stopping dead), short enough to leave a brief sound its body.
    const std::size_t fade = std::min(static_cast<std::size_t>(0.08 * rate), s.size() * 3 / 10);
    for (std::size_t i = 0; i < fade; ++i)
      s[s.size() - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(kTau * 0.5 * double(i) / double(fade)));
  }
  Rng dither(seed);
  std::string body;
  body.reserve(s.size() * 2);
  for (float v : s) {
    const float d = (dither.uni() - dither.uni()) / 32768.0f;  // triangular, one step wide
    const long q = std::lround(std::clamp(v + d, -1.0f, 1.0f) * 32767.0f);
    put16(body, static_cast<std::uint16_t>(static_cast<std::int16_t>(q)));
  }
  std::string f = "RIFF";
  put32(f, static_cast<std::uint32_t>(36 + body.size()));
  f += "WAVEfmt ";
  put32(f, 16);
  put16(f, 1);  // PCM
  put16(f, 1);  // mono
  put32(f, static_cast<std::uint32_t>(rate));
  put32(f, static_cast<std::uint32_t>(rate * 2));
  put16(f, 2);
  put16(f, 16);
  f += "data";
  put32(f, static_cast<std::uint32_t>(body.size()));
  f += body;
  bool ok = false;
  if (std::FILE* fp = std::fopen(out.path(rel).c_str(), "wb")) {
    ok = std::fwrite(f.data(), 1, f.size(), fp) == f.size();
    ok = std::fclose(fp) == 0 && ok;
  }
  if (!ok) std::fprintf(stderr, "assetgen: cannot write %s\n", out.path(rel).c_str());
  out.wrote(rel, ok);
  return ok;
}

// ---- effects ---------------------------------------------------------------------------------------

// The player's gun: a light, soft "pew" that can repeat five times a second without tiring.
Samples shot() {
  const int R = kHi;
  Samples s = make(R, 0.16);
  Osc a, b;
  Noise n(11);
  Svf f;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = double(i) / R;
    const double hz = 420 + 1100 * std::exp(-t / 0.035);
    float v = 0.7f * a.sine(hz, R) + 0.3f * b.triangle(hz * 2.01, R);
    v *= hitEnv(t, 0.002, 0.045);
    f.run(n.white(), 5200, 0.8, R);
    v += 0.25f * f.bp * hitEnv(t, 0.0005, 0.004);  // the click of the muzzle
    s[i] = v;
  }
  return s;
}

// An enemy's gun: a buzzier, lower zap.
Samples enemyShot() {
  const int R = kHi;
  Samples s = make(R, 0.3);
  Osc a, b, lfo;
  Svf f;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = double(i) / R;
    const double hz = (210 + 700 * std::exp(-t / 0.06)) * (1 + 0.03 * lfo.sine(32, R));
    const float v = 0.6f * a.saw(hz, R) + 0.4f * b.pulse(hz * 0.5, R, 0.3);
    f.run(v, 500 + 3200 * std::exp(-t / 0.07), 2.5, R);
    s[i] = f.lp * hitEnv(t, 0.003, 0.085);
  }
  return s;
}

// The boss's cannon: a heavy plasma thump.
Samples bossShot() {
  const int R = kHi;
  Samples s = make(R, 0.65);
  Osc a(0), b(0.3), sub;
  Noise n(12);
  Svf f, nf;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = double(i) / R;
    const double hz = 55 + 150 * std::exp(-t / 0.09);
    float v = 0.5f * a.pulse(hz, R) + 0.5f * b.pulse(hz * 1.012, R);
    f.run(v, 250 + 2200 * std::exp(-t / 0.08), 3.0, R);
    v = f.lp * hitEnv(t, 0.004, 0.2);
    v += 0.8f * sub.sine(40 + 60 * std::exp(-t / 0.05), R) * hitEnv(t, 0.002, 0.16);
    nf.run(n.white(), 1600, 0.7, R);
    v += 0.6f * nf.lp * hitEnv(t, 0.001, 0.03);
    s[i] = softClip(v, 1.8f);
  }
  return s;
}

// An explosion of `length` seconds: a thump, a roar that darkens as it dies, and crackle.
Samples blast(int R, double length, double size, std::uint64_t seed) {
  Samples s = make(R, length);
  Noise n(seed), grains(seed + 1);
  Rng when(seed + 2);
  Svf body, rumble, crack;
  Osc thump;
  // Crackle: short grains of band-passed noise, many at first and thinning out. Each swells in
  // over a millisecond: a grain that starts at full strength is a click across the whole band.
  float crackEnv = 0, crackPeak = 0;
  double crackHz = 2500;
  const float rise = static_cast<float>(1.0 / (0.001 * R));
  const float fall = static_cast<float>(std::exp(-1.0 / (0.007 * R)));
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = double(i) / R;
    const float w = n.white();
    body.run(w, 150 + 5200 * std::exp(-t / (0.16 * size)), 0.9, R);
    rumble.run(w, 180, 0.6, R);
    float v = body.lp * hitEnv(t, 0.003, 0.3 * size);
    v += 1.4f * rumble.lp * hitEnv(t, 0.02, 0.55 * size);
    v += 0.9f * thump.sine(36 + 80 * std::exp(-t / 0.06), R) * hitEnv(t, 0.002, 0.14 * size);
    if (when.uni() < 90.0 / R * std::exp(-t / (0.3 * size))) {
      crackPeak = 0.15f + 0.35f * when.uni();
      crackHz = when.range(1200.0f, 4200.0f);
    }
    if (crackPeak > 0) {
      crackEnv += rise * crackPeak;
      if (crackEnv >= crackPeak) {
        crackEnv = crackPeak;
        crackPeak = 0;
      }
    } else {
      crackEnv *= fall;
    }
    crack.run(grains.white(), crackHz, 1.5, R);
    v += crack.bp * crackEnv * static_cast<float>(1 - std::exp(-t / 0.01));
    s[i] = softClip(v, 1.6f);
  }
  return s;
}

// An enemy ramming the ship: a crunch of metal.
Samples ram() {
  const int R = kHi;
  Samples s = make(R, 0.8);
  Noise n(21);
  Svf crunch;
  Osc thump;
  const double partials[6] = {318, 527, 711, 1049, 1390, 1872};
  const double taus[6] = {0.45, 0.3, 0.25, 0.16, 0.12, 0.08};
  Osc ring[6];
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = double(i) / R;
    crunch.run(n.white(), 300 + 2600 * std::exp(-t / 0.06), 0.8, R);
    float v = 1.2f * crunch.lp * hitEnv(t, 0.001, 0.09);
    float metal = 0;
    for (int k = 0; k < 6; ++k)
      metal += ring[k].sine(partials[k] * (1 - 0.04 * std::exp(-t / 0.05)), R) * hitEnv(t, 0.001, taus[k]) / (1 + k * 0.3f);
    v += 0.5f * metal;
    v += 0.9f * thump.sine(50 + 60 * std::exp(-t / 0.04), R) * hitEnv(t, 0.001, 0.12);
    s[i] = softClip(v, 2.2f);
  }
  return s;
}

// A missile striking an enemy that survives: a bright metallic tick.
Samples hit() {
  const int R = kHi;
  Samples s = make(R, 0.16);
  Noise n(31);
  Svf f;
  Osc a, b;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = double(i) / R;
    f.run(n.white(), 3500, 4, R);
    float v = 0.9f * f.bp * hitEnv(t, 0.0005, 0.018);
    v += 0.5f * a.sine(2630, R) * hitEnv(t, 0.001, 0.04);
    v += 0.3f * b.sine(4120, R) * hitEnv(t, 0.001, 0.025);
    s[i] = v;
  }
  return s;
}

// An asteroid struck or splitting: a dull knock and crumbling stone.
Samples rock() {
  const int R = kHi;
  Samples s = make(R, 0.5);
  Osc thud;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = double(i) / R;
    s[i] = 0.9f * thud.sine(60 + 70 * std::exp(-t / 0.03), R) * hitEnv(t, 0.001, 0.07);
  }
  Rng r(41);
  for (int g = 0; g < 9; ++g) {
    const double at = g == 0 ? 0.0 : r.range(0.005f, 0.28f);
    const double tau = r.range(0.012f, 0.04f);
    const double fc = r.range(700.0f, 2400.0f);
    const float amp = (g == 0 ? 1.0f : r.range(0.25f, 0.7f)) * static_cast<float>(std::exp(-at / 0.2));
    Noise n(400 + g);
    Svf f;
    const std::size_t start = static_cast<std::size_t>(at * R);
    for (std::size_t i = start; i < s.size(); ++i) {
      const double t = double(i - start) / R;
      f.run(n.white(), fc, 1.1, R);
      s[i] += amp * f.lp * hitEnv(t, 0.0008, tau);
    }
  }
  for (float& v : s) v = softClip(v, 1.5f);
  return s;
}

// A bonus caught: a quick rising sparkle.
Samples bonus() {
  const int R = kHi;
  Samples s = make(R, 0.75);
  const double notes[4] = {88, 92, 95, 100};  // E6 G#6 B6 E7
  for (int k = 0; k < 4; ++k) {
    const std::size_t start = static_cast<std::size_t>(k * 0.055 * R);
    Osc c, m;
    const double hz = midiHz(notes[k]);
    for (std::size_t i = start; i < s.size(); ++i) {
      const double t = double(i - start) / R;
      const double idx = 1.2 * std::exp(-t / 0.08);
      const float mod = m.sine(hz * 2, R);
      const float v = static_cast<float>(std::sin(kTau * c.t + idx * mod));
      c.advance(hz / R);
      s[i] += v * hitEnv(t, 0.002, 0.16) * (k == 3 ? 1.0f : 0.8f);
    }
  }
  Rng r(51);
  for (int g = 0; g < 14; ++g) {  // glitter
    const std::size_t start = static_cast<std::size_t>(r.range(0.02f, 0.45f) * R);
    const double hz = r.range(4000.0f, 8000.0f);
    const float amp = r.range(0.05f, 0.15f);
    Osc o;
    for (std::size_t i = start; i < s.size() && i < start + R / 20; ++i)
      s[i] += amp * o.sine(hz, R) * hitEnv(double(i - start) / R, 0.001, 0.012);
  }
  Echo e(R, 0.09, 0.3f, 0.35f, 5000);
  for (float& v : s) v = e.run(v, R);
  return s;
}

// The shield or hull takes damage: a low knock under an electric crackle.
Samples shieldHit() {
  const int R = kHi;
  Samples s = make(R, 0.4);
  Noise n(61);
  Osc knock, buzz, ringo;
  Svf f;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = double(i) / R;
    float v = 0.9f * knock.sine(70 + 90 * std::exp(-t / 0.03), R) * hitEnv(t, 0.001, 0.07);
    const float zap = buzz.pulse(95, R, 0.2) * ringo.sine(1700 - 900 * t, R) + 0.6f * n.white();
    f.run(zap, 2500 * std::exp(-t / 0.2) + 600, 1.6, R);
    v += 0.7f * f.bp * hitEnv(t, 0.002, 0.1);
    s[i] = softClip(v, 1.7f);
  }
  return s;
}

// The level rises: a short fanfare, a rising arpeggio into a held chord.
Samples levelUp() {
  const int R = kHi;
  Samples s = make(R, 1.5);
  const double run[4] = {72, 76, 79, 84};  // C5 E5 G5 C6
  for (int k = 0; k < 4; ++k) {
    const std::size_t start = static_cast<std::size_t>(k * 0.09 * R);
    Osc o;
    Svf f;
    const double hz = midiHz(run[k]);
    for (std::size_t i = start; i < s.size(); ++i) {
      const double t = double(i - start) / R;
      f.run(o.pulse(hz, R, 0.25), 4200, 0.7, R);
      s[i] += 0.5f * f.lp * hitEnv(t, 0.003, 0.18);
    }
  }
  const double chord[4] = {60, 64, 67, 72};
  const std::size_t held = static_cast<std::size_t>(0.36 * R);
  for (int k = 0; k < 4; ++k)
    for (int d = -1; d <= 1; d += 2) {
      Osc o(0.17 * k);
      Svf f;
      const double hz = midiHz(chord[k]) * (1 + d * 0.003);
      for (std::size_t i = held; i < s.size(); ++i) {
        const double t = double(i - held) / R;
        f.run(o.saw(hz, R), 1800 + 1500 * std::exp(-t / 0.3), 0.7, R);
        s[i] += 0.14f * f.lp * noteEnv(t, 0.02, 0.55, 0.5);
      }
    }
  Echo e(R, 0.12, 0.25f, 0.3f, 4000);
  for (float& v : s) v = e.run(v, R);
  return s;
}

// The boss arrives: three rising klaxon whoops.
Samples bossAlarm() {
  const int R = kHi;
  Samples s = make(R, 2.3);
  Osc a, b, sub;
  Svf f;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = double(i) / R;
    const double phase = std::fmod(t, 0.72);
    const double whoop = phase / 0.62;
    if (t > 3 * 0.72 || phase > 0.66) continue;  // the gap between whoops (the filter keeps its state)
    const double hz = 270 + 380 * std::pow(std::min(1.0, whoop), 0.7);
    float v = 0.55f * a.saw(hz, R) + 0.45f * b.pulse(hz * 1.005, R, 0.4) + 0.5f * sub.pulse(hz * 0.5, R);
    f.run(v, hz * 5, 1.8, R);
    s[i] = f.lp * noteEnv(phase, 0.02, 0.58, 0.06);
  }
  return s;
}

// The boss is beaten: a chain of blasts, a falling power-down, and a bright chord of victory.
Samples bossDown() {
  const int R = kLo;
  Samples s = make(R, 3.4);
  const double at[3] = {0.0, 0.32, 0.75};
  const double size[3] = {1.6, 1.2, 2.4};
  for (int k = 0; k < 3; ++k) {
    Samples b = blast(R, 2.6, size[k], 700 + k);
    mixIn(s, b, static_cast<long>(at[k] * R), k == 2 ? 1.0f : 0.7f, false);
  }
  Osc down;
  Svf f;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = double(i) / R;
    f.run(down.saw(60 + 340 * std::exp(-t / 0.5), R), 900, 1.2, R);
    s[i] += 0.25f * f.lp * hitEnv(t, 0.05, 0.7);
  }
  const double chord[4] = {67, 71, 74, 79};  // G major
  const std::size_t start = static_cast<std::size_t>(1.5 * R);
  for (int k = 0; k < 4; ++k) {
    Osc o(0.2 * k);
    Svf tone;
    const std::size_t st = start + static_cast<std::size_t>(k * 0.07 * R);
    for (std::size_t i = st; i < s.size(); ++i) {
      const double t = double(i - st) / R;
      tone.run(o.pulse(midiHz(chord[k]), R, 0.3), 3200, 0.7, R);
      s[i] += 0.18f * tone.lp * noteEnv(t, 0.01, 0.9, 0.9);
    }
  }
  Reverb rv(R, 0.78f, 0.4f);
  for (float& v : s) v += 0.35f * rv.run(v);
  return s;
}

// A button lights up: a soft, short blip.
Samples hover() {
  const int R = kHi;
  Samples s = make(R, 0.08);
  Osc a, b;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = double(i) / R;
    s[i] = (0.8f * a.sine(1320, R) + 0.2f * b.sine(2640, R)) * hitEnv(t, 0.003, 0.018);
  }
  return s;
}

// A button is clicked: two quick rising tones.
Samples click() {
  const int R = kHi;
  Samples s = make(R, 0.16);
  const double hz[2] = {880, 1320};
  for (int k = 0; k < 2; ++k) {
    const std::size_t start = static_cast<std::size_t>(k * 0.045 * R);
    Osc a, b;
    for (std::size_t i = start; i < s.size(); ++i) {
      const double t = double(i - start) / R;
      s[i] += (0.7f * a.sine(hz[k], R) + 0.3f * b.triangle(hz[k] * 2, R)) * hitEnv(t, 0.002, 0.035);
    }
  }
  return s;
}

// The hull is gone: a slow falling minor phrase over a low drone.
Samples gameOver() {
  const int R = kLo;
  Samples s = make(R, 3.2);
  const double notes[4] = {69, 65, 62, 57};  // A4 F4 D4 A3
  const double at[4] = {0, 0.38, 0.76, 1.14};
  const double len[4] = {0.3, 0.3, 0.3, 1.3};
  for (int k = 0; k < 4; ++k) {
    const std::size_t start = static_cast<std::size_t>(at[k] * R);
    for (int d = -1; d <= 1; d += 2) {
      Osc o(0.3 * (d + 1)), vib;
      Svf f;
      for (std::size_t i = start; i < s.size(); ++i) {
        const double t = double(i - start) / R;
        const double wobble = k == 3 ? 1 + 0.006 * vib.sine(5, R) * std::min(1.0, t / 0.4) : 1;
        f.run(o.saw(midiHz(notes[k]) * (1 + d * 0.004) * wobble, R), 1400 * std::exp(-t / 0.8) + 350, 0.9, R);
        s[i] += 0.3f * f.lp * noteEnv(t, 0.015, len[k], 0.6);
      }
    }
  }
  Osc drone;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = double(i) / R;
    s[i] += 0.3f * drone.sine(midiHz(33), R) * noteEnv(t, 0.3, 2.3, 0.8);
  }
  Reverb rv(R, 0.8f, 0.35f);
  for (float& v : s) v += 0.4f * rv.run(v);
  return s;
}

// ---- music -----------------------------------------------------------------------------------------

struct Track {
  int rate;
  double bpm;
  Samples s;
  Track(int r, double bpm1, int bars) : rate(r), bpm(bpm1), s(static_cast<std::size_t>(std::lround(bars * 4 * 60.0 / bpm1 * r)), 0.0f) {}
  double beat() const { return 60.0 / bpm; }
  long at(double beats) const { return std::lround(beats * beat() * rate); }
  void add(const Samples& note, double beats, float gain) { mixIn(s, note, at(beats), gain, true); }
};

// Instruments: each renders one note into its own buffer.
Samples padNote(int R, double midi, double seconds, double bright, std::uint64_t seed) {
  const double release = 1.6;
  Samples n = make(R, seconds + release);
  Rng r(seed);
  Osc o[3] = {Osc(r.uni()), Osc(r.uni()), Osc(r.uni())};
  const double det[3] = {-0.006, 0.0, 0.0065};
  Osc lfo(r.uni());
  Svf f;
  const double hz = midiHz(midi);
  for (std::size_t i = 0; i < n.size(); ++i) {
    const double t = double(i) / R;
    float v = 0;
    for (int k = 0; k < 3; ++k) v += o[k].saw(hz * (1 + det[k]), R);
    f.run(v / 3, bright * (1 + 0.25 * lfo.sine(0.3, R)), 0.8, R);
    n[i] = f.lp * noteEnv(t, 0.9, seconds, release);
  }
  return n;
}

Samples bellNote(int R, double midi) {
  Samples n = make(R, 2.4);
  Osc c, m;
  const double hz = midiHz(midi);
  for (std::size_t i = 0; i < n.size(); ++i) {
    const double t = double(i) / R;
    const double idx = 2.2 * std::exp(-t / 0.35);
    const float mod = m.sine(hz * 3.5, R);
    n[i] = static_cast<float>(std::sin(kTau * c.t + idx * mod)) * hitEnv(t, 0.002, 0.9);
    c.advance(hz / R);
  }
  return n;
}

Samples softBass(int R, double midi, double seconds) {
  Samples n = make(R, seconds + 0.4);
  Osc a, b;
  const double hz = midiHz(midi);
  for (std::size_t i = 0; i < n.size(); ++i) {
    const double t = double(i) / R;
    n[i] = (0.8f * a.sine(hz, R) + 0.25f * b.triangle(hz * 2, R)) * noteEnv(t, 0.08, seconds, 0.4);
  }
  return n;
}

Samples kick(int R) {
  Samples n = make(R, 0.42);
  Osc o;
  Noise nz(801);
  for (std::size_t i = 0; i < n.size(); ++i) {
    const double t = double(i) / R;
    float v = o.sine(44 + 120 * std::exp(-t / 0.035), R) * hitEnv(t, 0.001, 0.2);
    v += 0.25f * nz.white() * hitEnv(t, 0.0002, 0.002);
    n[i] = softClip(v, 1.4f);
  }
  return n;
}

Samples snare(int R, std::uint64_t seed) {
  Samples n = make(R, 0.3);
  Noise nz(seed);
  Svf f;
  Osc o;
  for (std::size_t i = 0; i < n.size(); ++i) {
    const double t = double(i) / R;
    f.run(nz.white(), 2200, 0.6, R);
    n[i] = 0.8f * (f.bp + 0.4f * f.hp) * hitEnv(t, 0.001, 0.09) + 0.5f * o.sine(185 + 40 * std::exp(-t / 0.02), R) * hitEnv(t, 0.001, 0.05);
  }
  return n;
}

Samples hat(int R, double tau, std::uint64_t seed) {
  Samples n = make(R, tau * 6);
  Noise nz(seed);
  Svf f;
  for (std::size_t i = 0; i < n.size(); ++i) {
    const double t = double(i) / R;
    f.run(nz.white(), 7000, 0.9, R);
    n[i] = f.hp * hitEnv(t, 0.0005, tau);
  }
  return n;
}

Samples crash(int R) {
  Samples n = make(R, 2.4);
  Noise nz(811);
  Svf f;
  for (std::size_t i = 0; i < n.size(); ++i) {
    const double t = double(i) / R;
    f.run(nz.white(), 4500, 0.7, R);
    n[i] = f.hp * hitEnv(t, 0.001, 0.7);
  }
  return n;
}

Samples synthBass(int R, double midi, double seconds, float accent) {
  Samples n = make(R, seconds + 0.03);
  Osc a, b;
  Svf f;
  const double hz = midiHz(midi);
  for (std::size_t i = 0; i < n.size(); ++i) {
    const double t = double(i) / R;
    const float v = 0.6f * a.saw(hz, R) + 0.4f * b.pulse(hz * 0.5, R);
    f.run(v, 260 + (900 + 700 * accent) * std::exp(-t / 0.07), 2.2, R);
    n[i] = f.lp * noteEnv(t, 0.003, seconds, 0.025);
  }
  return n;
}

Samples arpNote(int R, double midi) {
  Samples n = make(R, 0.3);
  Osc o;
  Svf f;
  const double hz = midiHz(midi);
  for (std::size_t i = 0; i < n.size(); ++i) {
    const double t = double(i) / R;
    f.run(o.pulse(hz, R, 0.3), 900 + 2400 * std::exp(-t / 0.05), 1.4, R);
    n[i] = f.lp * hitEnv(t, 0.002, 0.09);
  }
  return n;
}

Samples leadNote(int R, double midi, double seconds) {
  Samples n = make(R, seconds + 0.12);
  Osc a, b(0.4), vib;
  Svf f;
  const double hz = midiHz(midi);
  for (std::size_t i = 0; i < n.size(); ++i) {
    const double t = double(i) / R;
    const double v = 1 + 0.007 * vib.sine(5.5, R) * std::clamp((t - 0.12) / 0.2, 0.0, 1.0);
    const float x = 0.55f * a.saw(hz * v, R) + 0.45f * b.pulse(hz * v * 1.004, R, 0.45);
    f.run(x, 2600 + 1200 * std::exp(-t / 0.1), 1.1, R);
    n[i] = f.lp * noteEnv(t, 0.012, seconds, 0.1);
  }
  return n;
}

// The title menu: slow, wide chords in D minor with bells drifting through an echo. 80 beats a
// minute, twelve bars: 36 seconds.
Samples menuMusic() {
  const int R = kLo;
  Track tr(R, 80, 12);
  struct Chord {
    double bass;
    std::vector<double> notes;
  };
  const Chord chords[6] = {{38, {62, 65, 69, 72, 76}},   // Dm9
                           {34, {58, 62, 65, 69, 74}},   // Bbmaj7 (add 9)
                           {41, {60, 64, 65, 69, 72}},   // Fmaj7
                           {36, {60, 62, 64, 67, 74}},   // Cadd9
                           {43, {58, 62, 65, 69, 70}},   // Gm9
                           {45, {61, 64, 67, 69, 76}}};  // A7
  Samples pads = Samples(tr.s.size(), 0.0f), bells = Samples(tr.s.size(), 0.0f);
  Rng r(901);
  for (int c = 0; c < 6; ++c) {
    const double start = c * 8.0;
    const double secs = 8 * tr.beat();
    for (std::size_t k = 0; k < chords[c].notes.size(); ++k)
      mixIn(pads, padNote(R, chords[c].notes[k], secs - 0.4, 900, 910 + c * 10 + k), tr.at(start), 0.16f, true);
    tr.add(softBass(R, chords[c].bass, secs * 0.9), start, 0.45f);
    // Bells: a gentle figure over the chord's tones, an octave up, with a rest here and there.
    for (int step = 0; step < 16; ++step) {
      if (step % 4 == 3 || r.uni() < 0.22f) continue;
      const auto& ns = chords[c].notes;
      const double m = ns[static_cast<std::size_t>(r.below(static_cast<int>(ns.size())))] + 12;
      mixIn(bells, bellNote(R, m), tr.at(start + step * 0.5), 0.11f + 0.06f * r.uni(), true);
    }
  }
  // A soft pulse on the first beat of every bar, like a distant engine.
  for (int bar = 0; bar < 12; ++bar) {
    Samples k = make(R, 0.6);
    Osc o;
    for (std::size_t i = 0; i < k.size(); ++i) {
      const double t = double(i) / R;
      k[i] = o.sine(40 + 30 * std::exp(-t / 0.05), R) * hitEnv(t, 0.004, 0.18);
    }
    tr.add(k, bar * 4.0, 0.35f);
  }
  // Solar wind: filtered noise whose colour drifts with the chords (a whole number of sweeps a loop).
  {
    Noise n(950);
    Svf f;
    const double loopSecs = double(tr.s.size()) / R;
    for (std::size_t i = 0; i < tr.s.size(); ++i) {
      const double t = double(i) / R;
      const double sweep = 0.5 - 0.5 * std::cos(kTau * 3 * t / loopSecs);
      f.run(n.white(), 400 + 1400 * sweep, 2.0, R);
      tr.s[i] += 0.05f * f.bp * static_cast<float>(0.4 + 0.6 * sweep);
    }
  }
  Echo e(R, 0.75 * tr.beat(), 0.45f, 0.6f, 2500);
  loopThrough(bells, [&](float x) { return e.run(x, R); });
  for (std::size_t i = 0; i < tr.s.size(); ++i) tr.s[i] += pads[i] + bells[i];
  Reverb rv(R, 0.84f, 0.45f);
  loopThrough(tr.s, [&](float x) { return x + 0.55f * rv.run(x); });
  for (float& v : tr.s) v = softClip(v, 1.2f);
  return tr.s;
}

// Play: driving drums, a pulsing bass and an arpeggio in A minor, and in the second half a lead
// tune. 120 beats a minute, sixteen bars: 32 seconds.
Samples playMusic() {
  const int R = kLo;
  Track tr(R, 120, 16);
  const double roots[8] = {45, 41, 48, 43, 45, 41, 43, 40};  // Am F C G Am F G E
  const double triads[8][3] = {{57, 60, 64}, {57, 60, 65}, {55, 60, 64}, {55, 59, 62},
                               {57, 60, 64}, {57, 60, 65}, {55, 59, 62}, {56, 59, 64}};
  const Samples k = kick(R), sn = snare(R, 821), sn2 = snare(R, 822), ch = hat(R, 0.025, 831), oh = hat(R, 0.12, 832),
                cr = crash(R);
  Samples bass(tr.s.size(), 0.0f), music(tr.s.size(), 0.0f), lead(tr.s.size(), 0.0f);

  for (int bar = 0; bar < 16; ++bar) {
    const int c = bar % 8;
    const double b0 = bar * 4.0;
    // Drums.
    for (int beat = 0; beat < 4; ++beat) tr.add(k, b0 + beat, 0.9f);
    const bool fill = bar == 15;
    for (int beat : {1, 3})
      if (!(fill && beat == 3)) tr.add(beat == 1 ? sn : sn2, b0 + beat, 0.55f);
    if (fill)  // a roll into the top of the loop
      for (int s16 = 0; s16 < 8; ++s16) tr.add(s16 % 2 ? sn2 : sn, b0 + 2 + s16 * 0.25, 0.2f + 0.05f * s16);
    for (int e8 = 0; e8 < 8; ++e8) {
      if (e8 == 3 || e8 == 7)
        tr.add(oh, b0 + e8 * 0.5, 0.1f);
      else
        tr.add(ch, b0 + e8 * 0.5, e8 % 2 ? 0.1f : 0.14f);
      tr.add(ch, b0 + e8 * 0.5 + 0.25, 0.05f);
    }
    if (bar == 0 || bar == 8) tr.add(cr, b0, 0.35f);
    // Bass: eighths on the root, the octave on the off-beats of beats 2 and 4.
    for (int e8 = 0; e8 < 8; ++e8) {
      const double m = roots[c] + ((e8 == 3 || e8 == 7) ? 12 : 0);
      mixIn(bass, synthBass(R, m, 0.5 * tr.beat() * 0.8, e8 % 2 ? 0.0f : 1.0f), tr.at(b0 + e8 * 0.5), 0.5f, true);
    }
    // Arpeggio in sixteenths over the chord.
    const int pattern[8] = {0, 1, 2, 3, 2, 1, 3, 1};
    for (int s16 = 0; s16 < 16; ++s16) {
      const int p = pattern[s16 % 8];
      const double m = (p == 3 ? triads[c][0] + 12 : triads[c][p]) + 12;
      mixIn(music, arpNote(R, m), tr.at(b0 + s16 * 0.25), (s16 % 4 == 0 ? 0.2f : 0.13f) * (bar >= 8 ? 0.7f : 1.0f), true);
    }
    // Pad, quietly under it all.
    for (double m : triads[c]) mixIn(music, padNote(R, m, 4 * tr.beat() - 0.5, 1400, 990 + bar * 3 + static_cast<int>(m)), tr.at(b0), 0.07f, true);
  }
  // The tune of the second half.
  struct N {
    double midi, beat, len;
  };
  const N tune[] = {{76, 0, 1},      {74, 1, .5},    {72, 1.5, .5},  {69, 2, 1.5},  {72, 3.5, .5},
                    {77, 4, 1},      {76, 5, .5},    {74, 5.5, .5},  {72, 6, 1},    {69, 7, 1},
                    {72, 8, 1},      {74, 9, .5},    {76, 9.5, .5},  {79, 10, 1.5}, {76, 11.5, .5},
                    {74, 12, 2},     {71, 14, 1},    {67, 15, 1},    {76, 16, 1},   {74, 17, .5},
                    {72, 17.5, .5},  {69, 18, 1.5},  {72, 19.5, .5}, {77, 20, 1},   {79, 21, .5},
                    {81, 21.5, .5},  {77, 22, 1},    {76, 23, 1},    {74, 24, 1},   {76, 25, .5},
                    {74, 25.5, .5},  {71, 26, 1},    {74, 27, 1},    {76, 28, 1.5}, {80, 29.5, .5},
                    {76, 30, 2}};
  for (const N& n : tune) mixIn(lead, leadNote(R, n.midi, n.len * tr.beat() * 0.92), tr.at(32 + n.beat), 0.3f, true);
  Echo le(R, 0.75 * tr.beat(), 0.3f, 0.35f, 3000);
  loopThrough(lead, [&](float x) { return le.run(x, R); });
  Echo ae(R, 0.75 * tr.beat(), 0.25f, 0.3f, 3500);
  loopThrough(music, [&](float x) { return ae.run(x, R); });
  // The bass ducks under each kick so the two do not blur.
  const long beatLen = tr.at(1);
  for (std::size_t i = 0; i < bass.size(); ++i) {
    const double t = double(static_cast<long>(i) % beatLen) / R;
    bass[i] *= static_cast<float>(1 - 0.6 * std::exp(-t / 0.08));
  }
  for (std::size_t i = 0; i < tr.s.size(); ++i) tr.s[i] += bass[i] + music[i] + lead[i];
  Reverb rv(R, 0.7f, 0.5f);
  loopThrough(tr.s, [&](float x) { return x + 0.18f * rv.run(x); });
  for (float& v : tr.s) v = softClip(v, 1.5f);
  return tr.s;
}

}  // namespace

void makeSounds(Out& out) {
  // Peaks are set by how loud each should sit against the others; the game adds its own volumes.
  writeWav(out, "sounds/shot.wav", shot(), kHi, 0.55f, false, 1);
  writeWav(out, "sounds/enemyshot.wav", enemyShot(), kHi, 0.6f, false, 2);
  writeWav(out, "sounds/bossshot.wav", bossShot(), kHi, 0.8f, false, 3);
  writeWav(out, "sounds/explode.wav", blast(kHi, 1.3, 1.0, 4), kHi, 0.85f, false, 4);
  writeWav(out, "sounds/ram.wav", ram(), kHi, 0.85f, false, 5);
  writeWav(out, "sounds/hit.wav", hit(), kHi, 0.6f, false, 6);
  writeWav(out, "sounds/rock.wav", rock(), kHi, 0.7f, false, 7);
  writeWav(out, "sounds/bonus.wav", bonus(), kHi, 0.6f, false, 8);
  writeWav(out, "sounds/shieldhit.wav", shieldHit(), kHi, 0.75f, false, 9);
  writeWav(out, "sounds/levelup.wav", levelUp(), kHi, 0.9f, false, 10);  // heard through its kill's blast
  writeWav(out, "sounds/bossalarm.wav", bossAlarm(), kHi, 0.7f, false, 11);
  writeWav(out, "sounds/bossdown.wav", bossDown(), kLo, 0.9f, false, 12);
  writeWav(out, "sounds/hover.wav", hover(), kHi, 0.35f, false, 13);
  writeWav(out, "sounds/click.wav", click(), kHi, 0.5f, false, 14);
  writeWav(out, "sounds/gameover.wav", gameOver(), kLo, 0.8f, false, 15);
  writeWav(out, "sounds/menu.wav", menuMusic(), kLo, 0.85f, true, 16);
  writeWav(out, "sounds/play.wav", playMusic(), kLo, 0.85f, true, 17);
}

}  // namespace ag
