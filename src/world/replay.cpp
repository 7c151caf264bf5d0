// SPDX-License-Identifier: Zlib
// Replays: the file's encoding, the recorder and the playback source.
#include "world/replay.h"

#include "facade/keyboard.h"
#include "facade/keys.h"
#include "facade/random.h"
#include "world/player.h"
#include "world/world.h"

#include <cstring>
#include <string>

#ifndef SC_VERSION
#define SC_VERSION "0"
#endif

namespace {

constexpr char kMagic[8] = {'S', 'C', 'R', 'E', 'P', 'L', 'A', 'Y'};
constexpr std::uint8_t kFormat = 1;

// The cast to unsigned char matters: where char is signed, a byte of 0x80 or more would be
// sign-extended and change the upper bits of the sum. The multiplication wraps modulo 2^32, as the
// hash needs.
std::uint32_t fnv1a(const char* p, std::size_t n) {
  std::uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 16777619u;
  return h;
}

void put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFFu));
}

// Seven bits a byte, lowest first, with 0x80 set while more follow: 300 becomes 0xAC 0x02. The
// loop tests at its end, so even 0 would give one byte.
void putCount(std::string& out, std::size_t n) {
  do {
    const auto low = static_cast<std::uint8_t>(n & 0x7Fu);
    n >>= 7;
    out.push_back(static_cast<char>(n ? low | 0x80u : low));
  } while (n);
}

// Reads the bytes of a replay front to back; the first thing that does not fit stops it, with
// where it was.
class Bytes {
 public:
  explicit Bytes(const std::string& b) : p_(reinterpret_cast<const unsigned char*>(b.data())), n_(b.size()) {}
  bool u8(std::uint8_t& v) {
    // Compares with what is left rather than adding to `at_`; since `at_` never passes `n_`, the
    // subtraction cannot wrap. The other readers rely on the same.
    if (n_ - at_ < 1) return fail("it ends early");
    v = p_[at_++];
    return true;
  }
  bool u32(std::uint32_t& v) {
    if (n_ - at_ < 4) return fail("it ends early");
    v = static_cast<std::uint32_t>(p_[at_]) | (static_cast<std::uint32_t>(p_[at_ + 1]) << 8) |
        (static_cast<std::uint32_t>(p_[at_ + 2]) << 16) | (static_cast<std::uint32_t>(p_[at_ + 3]) << 24);
    at_ += 4;
    return true;
  }
  // A run's count: at most four bytes of seven bits, which is past any game's length.
  bool count(std::size_t& v) {
    v = 0;
    for (int i = 0; i < 4; ++i) {
      std::uint8_t b = 0;
      if (!u8(b)) return false;
      v |= static_cast<std::size_t>(b & 0x7Fu) << (7 * i);
      if (!(b & 0x80u)) return true;
    }
    // Reached when the fourth byte still has its 0x80 bit set, so the largest count is 2^28 - 1.
    return fail("a run's length is too long");
  }
  bool text(std::string& s, std::size_t len) {
    if (n_ - at_ < len) return fail("it ends early");
    s.assign(reinterpret_cast<const char*>(p_ + at_), len);
    at_ += len;
    return true;
  }
  bool fail(const std::string& what) {
    // Keeps the first reason only, and returns false so that a check can end in `|| fail(...)` and
    // stop the whole chain.
    if (why_.empty()) why_ = "damaged at byte " + std::to_string(at_) + ": " + what;
    return false;
  }
  std::size_t at() const { return at_; }
  std::size_t size() const { return n_; }
  const std::string& why() const { return why_; }

 private:
  const unsigned char* p_;
  std::size_t n_, at_ = 0;
  std::string why_;
};

// The bit a key's answer is kept under; 0 for a key the step's record does not hold.
std::uint8_t heldBit(int code) {
  switch (code) {
    case kKeyLeft: return kReplayLeft;
    case kKeyRight: return kReplayRight;
    case kKeyDown: return kReplayDown;
    case kKeyUp: return kReplayUp;
    case kKeySpace: return kReplayFire;
    default: return 0;
  }
}

std::uint8_t hitBit(int code) {
  switch (code) {
    case kKeyV: return kReplayView;
    case kKeyP: return kReplayPause;
    default: return 0;
  }
}

}  // namespace

std::string encodeReplay(const Replay& r) {
  std::string out(kMagic, sizeof kMagic);
  out.push_back(static_cast<char>(kFormat));
  put32(out, r.rules);
  // Cut so that the length fits its single byte and decodeReplay, which refuses a longer one,
  // accepts the file.
  const std::string build = r.build.substr(0, kReplayMaxBuild);
  out.push_back(static_cast<char>(build.size()));
  out += build;
  put32(out, r.randStart);
  out.push_back(static_cast<char>(r.view ? 1 : 0));
  out.push_back(static_cast<char>(r.end));
  put32(out, static_cast<std::uint32_t>(r.steps.size()));
  put32(out, r.endScore);
  put32(out, r.endRand);
  // The runs are built apart because their number, known only at the end, is written ahead of
  // them.
  std::string runs;
  std::uint32_t nruns = 0;
  for (std::size_t i = 0; i < r.steps.size();) {
    std::size_t j = i;
    while (j < r.steps.size() && r.steps[j] == r.steps[i]) ++j;
    // Masked because decodeReplay refuses a step with any bit outside kReplayKeysAll.
    runs.push_back(static_cast<char>(r.steps[i] & kReplayKeysAll));
    putCount(runs, j - i);
    ++nruns;
    i = j;
  }
  put32(out, nruns);
  out += runs;
  // The sum is taken before put32 appends to `out`, so it covers everything but itself.
  put32(out, fnv1a(out.data(), out.size()));
  return out;
}

bool decodeReplay(const std::string& bytes, Replay& out, std::string& why) {
  out = Replay{};
  if (bytes.size() > kReplayMaxFile) {
    why = "it is " + std::to_string(bytes.size()) + " bytes, more than any replay";
    return false;
  }
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    why = "it is not a replay";
    return false;
  }
  Bytes in(bytes);
  std::string magic;
  std::uint8_t format = 0, buildLen = 0, view = 0, end = 0;
  std::uint32_t steps = 0, runs = 0, sum = 0;
  bool ok = in.text(magic, sizeof kMagic) && in.u8(format);
  // Judged before anything else is read, as the fields that follow are laid out for kFormat only.
  if (ok && format != kFormat) {
    why = "it is a replay of another format (" + std::to_string(format) + ")";
    return false;
  }
  // Each value is checked right after it is read, and the first failure skips all the rest.
  // `rules` is only stored here; comparing it is left to the caller.
  ok = ok && in.u32(out.rules) && in.u8(buildLen) && (buildLen <= kReplayMaxBuild || in.fail("the version is too long")) &&
       in.text(out.build, buildLen) && in.u32(out.randStart) && in.u8(view) && (view <= 1 || in.fail("no such view")) &&
       in.u8(end) && (end <= 2 || in.fail("no such end of a game")) && in.u32(steps) &&
       (steps <= kReplayMaxSteps || in.fail("more steps than any game has")) && in.u32(out.endScore) &&
       in.u32(out.endRand) && in.u32(runs) && (runs <= steps || in.fail("more runs than steps"));
  // Every run takes two bytes at least: a count of runs that the file cannot hold is damage, found
  // before anything is sized by it.
  ok = ok && (runs <= (in.size() - in.at()) / 2 || in.fail("more runs than the file holds"));
  // `steps` has passed the kReplayMaxSteps check by now, so a damaged count cannot ask for a huge
  // block.
  if (ok) out.steps.reserve(steps);
  for (std::uint32_t i = 0; ok && i < runs; ++i) {
    std::uint8_t keys = 0;
    std::size_t n = 0;
    // The steps held so far never exceed `steps`, so the subtraction cannot wrap. With 10 steps
    // declared and 7 held, a run of 3 is taken and one of 4 refused; a run of 0 is refused too.
    ok = in.u8(keys) && ((keys & ~kReplayKeysAll) == 0 || in.fail("keys the game does not read")) && in.count(n) &&
         ((n >= 1 && n <= steps - out.steps.size()) || in.fail("a run's length does not fit the steps"));
    if (ok) out.steps.insert(out.steps.end(), n, keys);
  }
  ok = ok && (out.steps.size() == steps || in.fail("the runs cover fewer steps than it says"));
  // Noted before the sum is read, since reading it moves the position on and the sum does not
  // cover itself.
  const std::size_t body = in.at();
  ok = ok && in.u32(sum) && (sum == fnv1a(bytes.data(), body) || in.fail("its check sum does not match")) &&
       (in.at() == in.size() || in.fail("more bytes follow its end"));
  if (!ok) {
    why = in.why();
    // Drops the fields and steps already filled in, so a failed call leaves a default Replay.
    out = Replay{};
    return false;
  }
  out.view = view;
  out.end = static_cast<Replay::End>(end);
  return true;
}

bool replayCheck(const Replay& r, std::uint32_t score, std::uint32_t randState, std::string& why) {
  if (score == r.endScore && randState == r.endRand) return true;
  why = score != r.endScore ? "its steps do not play out: they score " + std::to_string(score) + ", the file says " +
                                  std::to_string(r.endScore)
                            : "its steps do not play out: the game's random source ends elsewhere than the file says";
  return false;
}

// ---- recording ------------------------------------------------------------------------------------

void ReplayRecorder::start(std::uint32_t randState, int view) {
  replay_ = Replay{};
  replay_.build = SC_VERSION;
  replay_.randStart = randState;
  replay_.view = view == 1 ? 1 : 0;
  // With no steps played, the end is the start: a game closed at once still passes replayCheck
  // with score 0.
  replay_.endRand = randState;
  now_ = 0;
  full_ = false;
}

int ReplayRecorder::down(int code) {
  // Asks the engine directly: stepKeyDown would come straight back here while the recorder is the
  // source in use.
  const int d = keydown(code);
  if (d) now_ |= heldBit(code);
  return d;
}

int ReplayRecorder::hit(int code) {
  const int h = keyhit(code);
  // Esc has no bit, so it passes through unrecorded; the file knows it only through the end given
  // to finish.
  if (h) now_ |= hitBit(code);
  return h;
}

void ReplayRecorder::stepDone(std::uint32_t score, std::uint32_t randState) {
  // Once full, the score and random state stay those of the last step kept, so the check still
  // matches the steps in the file.
  if (replay_.steps.size() < kReplayMaxSteps) {
    replay_.steps.push_back(now_);
    replay_.endScore = score;
    replay_.endRand = randState;
  } else {
    full_ = true;
  }
  now_ = 0;
}

void ReplayRecorder::finish(Replay::End end) { replay_.end = full_ ? Replay::End::Cut : end; }

// ---- playing back ---------------------------------------------------------------------------------

int ReplayKeys::down(int code) { return (now() & heldBit(code)) != 0; }

int ReplayKeys::hit(int code) {
  // Not marked as taken, so Esc answers 1 on every query once the steps are over.
  if (code == kKeyEsc) return over() && replay_.end == Replay::End::Esc;
  const std::uint8_t bit = hitBit(code);
  // A hit is taken by the first query, as the engine's are.
  if (!bit || !(now() & bit) || (taken_ & bit)) return 0;
  taken_ |= bit;
  return 1;
}

void ReplayKeys::stepDone() {
  // Stops at the end, where now() gives 0 and every recorded key reads as released.
  if (!over()) ++at_;
  taken_ = 0;
}

void startReplay(const Replay& r, Space* world) {
  // Must come before the first step, whose random draws would otherwise differ from the recorded
  // game's.
  setRandSeed(r.randStart);
  world->player->setview(r.view);
}
