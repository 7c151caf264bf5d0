// SPDX-License-Identifier: Zlib
// Emitters built from a definition file: the layout, equivalence with the setters, and files
// that are damaged in every way we could think of.
#include "common/fixture.h"
#include "common/matchers.h"
#include "particles/test_files.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads the emitter's spawn parameters back.
struct Peek : FXEmitter {
  using FXEmitter::FXEmitter;
  int prob() const { return pr; }
  std::vector<float> params() const {
    return {scale1, scale2, vel1, vel2, startangle1, startangle2, turnsp1, turnsp2, p1, p2, y1,
            y2, r1, r2, decay1, decay2, d_alph, d_size, grav1, grav2};
  }
};

struct Record {
  float sc1 = 1, sc2 = 1, v1 = 1, v2 = 1, psr1 = 0, psr2 = 0, pturn1 = 0, pturn2 = 0;
  float p1 = 0, p2 = 0, y1 = 0, y2 = 0, r1 = 0, r2 = 0, decay1 = 0.1f, decay2 = 0.1f;
  float alph_r = 1, size_r = 1, g1 = 0, g2 = 0;
  std::int32_t pr = 100;
  std::vector<float> floats() const {
    return {sc1, sc2, v1, v2, psr1, psr2, pturn1, pturn2, p1, p2, y1, y2, r1, r2, decay1, decay2, alph_r, size_r, g1, g2};
  }
};

void putFloat(std::vector<std::uint8_t>& v, float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  testfiles::put32(v, bits);
}

std::vector<std::uint8_t> definition(std::int32_t slots, std::int32_t n, const std::vector<std::string>& names,
                                     const Record& rec) {
  std::vector<std::uint8_t> v;
  testfiles::put32(v, static_cast<std::uint32_t>(slots));
  testfiles::put32(v, static_cast<std::uint32_t>(n));
  for (const std::string& s : names) {
    v.insert(v.end(), s.begin(), s.end());
    v.push_back(0);
  }
  for (float f : rec.floats()) putFloat(v, f);
  testfiles::put32(v, static_cast<std::uint32_t>(rec.pr));
  return v;
}

class EmitterFileTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(dir.ok());
    // Short names keep the file small; both are real images so that spawns succeed.
    img1 = dir.file("a.bmp");
    img2 = dir.file("b.bmp");
    ASSERT_TRUE(testfiles::writeBmp(img1, 2, 2, 255, 0, 0));
    ASSERT_TRUE(testfiles::writeBmp(img2, 2, 2, 0, 0, 255));
    path = dir.file("emitter.fx");
  }
  Peek* load(const std::vector<std::uint8_t>& bytes) {
    EXPECT_TRUE(testfiles::writeBytes(path, bytes));
    return new Peek(master, path.c_str(), nullptr);
  }
  testfiles::TempDir dir;
  std::string img1, img2, path;
};

TEST_F(EmitterFileTest, FieldsLandWherePackedNamesAndTheRecordSay) {
  Record rec;
  float x = 0.5f;
  for (float* f : {&rec.sc1, &rec.sc2, &rec.v1, &rec.v2, &rec.psr1, &rec.psr2, &rec.pturn1, &rec.pturn2, &rec.p1,
                   &rec.p2, &rec.y1, &rec.y2, &rec.r1, &rec.r2, &rec.decay1, &rec.decay2, &rec.alph_r, &rec.size_r,
                   &rec.g1, &rec.g2})
    *f = (x += 1.25f);  // every field distinct
  rec.pr = 7;
  const auto bytes = definition(40, 2, {img1, img2}, rec);
  ASSERT_EQ(bytes.size(), 8 + img1.size() + 1 + img2.size() + 1 + 84);
  Peek* e = load(bytes);
  EXPECT_EQ(e->slots(), 40);
  ASSERT_EQ(e->images(), 2);
  EXPECT_STREQ(e->image(0), img1.c_str());
  EXPECT_STREQ(e->image(1), img2.c_str());
  EXPECT_EQ(e->prob(), 7);
  EXPECT_EQ(e->params(), rec.floats());
  EXPECT_EQ(e->liveParticles(), 0);
  // The names belong to the emitter: the file can go away and the emitter still spawns.
  std::remove(path.c_str());
  for (int i = 0; i < 5; ++i) e->update();
  EXPECT_GT(e->liveParticles(), 0);
  delete e;
}

TEST_F(EmitterFileTest, BehavesExactlyLikeTheSameEmitterBuiltWithSetters) {
  Record rec;
  rec.sc1 = 0.5f, rec.sc2 = 2.0f, rec.v1 = 0.2f, rec.v2 = 1.5f, rec.psr1 = 0, rec.psr2 = 360;
  rec.pturn1 = -10, rec.pturn2 = 10, rec.p1 = -30, rec.p2 = 30, rec.y1 = 0, rec.y2 = 360, rec.r1 = -5, rec.r2 = 5;
  rec.decay1 = 0.05f, rec.decay2 = 0.2f, rec.size_r = 0.5f, rec.pr = 3;
  std::unique_ptr<Peek> fromFile(load(definition(30, 2, {img1, img2}, rec)));

  FXEmitter bySetters(master, 30, nullptr);
  bySetters.addParticle(img1.c_str());
  bySetters.addParticle(img2.c_str());
  bySetters.scale(rec.sc1, rec.sc2);
  bySetters.velocity(rec.v1, rec.v2);
  bySetters.particleRotation(rec.psr1, rec.psr2, rec.pturn1, rec.pturn2);
  bySetters.startRotation(rec.p1, rec.p2, rec.y1, rec.y2, rec.r1, rec.r2);
  bySetters.decay(rec.decay1, rec.decay2);
  bySetters.setSizeToDecayRatio(rec.size_r);
  bySetters.setProbability(rec.pr);

  auto trace = [](FXEmitter& e) {
    std::vector<float> out;
    setRandSeed(606u);
    for (int step = 0; step < 25; ++step) {
      e.update();
      for (int i = 0; i < e.slots(); ++i) {
        const FX* p = e.particle(i);
        if (!p) {
          out.push_back(-1e9f);
          continue;
        }
        out.push_back(engEntityX(p->en(), 1));
        out.push_back(engEntityY(p->en(), 1));
        out.push_back(engEntityZ(p->en(), 1));
        out.push_back(p->life);
        out.push_back(p->a);
      }
    }
    return out;
  };
  const auto a = trace(*fromFile);
  const auto b = trace(bySetters);
  EXPECT_EQ(a, b);
  EXPECT_GT(fromFile->liveParticles(), 0);
}

TEST_F(EmitterFileTest, GravityAndStillParticlesOnlyTheFileCanSet) {
  Record rec;
  rec.v1 = rec.v2 = 0;
  rec.g1 = rec.g2 = 0;
  rec.pr = 1;
  std::unique_ptr<Peek> still(load(definition(6, 1, {img1}, rec)));
  still->position(3, 4, 5, 1);
  still->update();
  EXPECT_EQ(still->liveParticles(), 6);  // pr 1: every empty slot fills
  for (int k = 0; k < 5; ++k) still->update();
  for (int i = 0; i < 6; ++i) {
    ASSERT_NE(still->particle(i), nullptr);
    EXPECT_NEAR(engEntityX(still->particle(i)->en(), 1), 3, 1e-5);
    EXPECT_NEAR(engEntityY(still->particle(i)->en(), 1), 4, 1e-5);
  }
  rec.g1 = rec.g2 = 0.25f;
  rec.alph_r = 0.5f;
  std::unique_ptr<Peek> falling(load(definition(1, 1, {img1}, rec)));
  falling->update();
  ASSERT_NE(falling->particle(0), nullptr);
  EXPECT_FLOAT_EQ(falling->particle(0)->grav_accel, 0.25f);
  EXPECT_FLOAT_EQ(falling->particle(0)->alpha_ratio, 0.5f);
}

TEST_F(EmitterFileTest, NameLengthLimitAndNoNames) {
  Record rec;
  rec.pr = 1;
  const std::string ok59(59, 'n');
  const std::string bad60(60, 'm');
  // 59 characters and the zero: kept. 60 without a zero in the first 60 bytes: dropped, and the
  // reader goes on from the next byte (here the dropped name's own zero, read as an empty name).
  std::unique_ptr<Peek> e(load(definition(1, 4, {ok59, bad60, img1}, rec)));
  ASSERT_EQ(e->images(), 3);
  EXPECT_EQ(std::string(e->image(0)), ok59);
  EXPECT_EQ(std::string(e->image(1)), "");
  EXPECT_EQ(std::string(e->image(2)), img1);
  EXPECT_EQ(e->prob(), 1);  // and the record after them is in place

  std::unique_ptr<Peek> none(load(definition(5, 0, {}, rec)));
  EXPECT_EQ(none->images(), 0);
  EXPECT_FALSE(none->update());
  EXPECT_EQ(none->liveParticles(), 0);
  none->addParticle(img2.c_str());
  EXPECT_TRUE(none->update());
  EXPECT_EQ(none->liveParticles(), 5);
}

TEST_F(EmitterFileTest, OutOfRangeValuesAreBroughtIntoRange) {
  Record rec;
  std::vector<std::string> twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back(i < 10 ? img1 : img2);
  rec.pr = -7;
  std::unique_ptr<Peek> many(load(definition(5, 12, twelve, rec)));
  EXPECT_EQ(many->images(), 10);  // names past ten are read and skipped
  for (int i = 0; i < 10; ++i) EXPECT_EQ(std::string(many->image(i)), img1);
  EXPECT_EQ(many->prob(), 1);  // pr below 1 reads as 1
  EXPECT_EQ(many->params(), rec.floats());

  rec.pr = 0;
  std::unique_ptr<Peek> neg(load(definition(-5, -3, {}, rec)));
  EXPECT_EQ(neg->slots(), 0);
  EXPECT_EQ(neg->images(), 0);
  EXPECT_EQ(neg->prob(), 1);
  EXPECT_FALSE(neg->update());

  std::unique_ptr<Peek> huge(load(definition(INT_MAX, 1, {img1}, rec)));
  EXPECT_EQ(huge->slots(), 100000);
}

TEST_F(EmitterFileTest, MissingFileIsFatalWithItsNameAndLeaksNothing) {
  const std::size_t before = engine3d::testing::entities().size();
  const std::string missing = dir.file("nothing-here.fx");
  try {
    Peek e(master, missing.c_str(), nullptr);
    FAIL() << "no error";
  } catch (const RuntimeErrorThrown& err) {
    EXPECT_EQ(std::string(err.what()), missing);
  }
  EXPECT_THROW(new Peek(master, missing.c_str(), nullptr), RuntimeErrorThrown);
  EXPECT_EQ(engine3d::testing::entities().size(), before);
  // A folder opens but every read fails: nothing to read, so an empty emitter.
  Peek folder(master, dir.file(".").c_str(), nullptr);
  EXPECT_EQ(folder.slots(), 0);
  EXPECT_EQ(folder.images(), 0);
  EXPECT_FALSE(folder.update());
}

TEST_F(EmitterFileTest, DamagedFilesLoadSafely) {
  Record rec;
  rec.pr = 1;
  const auto good = definition(8, 2, {img1, img2}, rec);
  std::vector<std::vector<std::uint8_t>> files;
  for (std::size_t cut = 0; cut < good.size(); ++cut) files.emplace_back(good.begin(), good.begin() + cut);
  files.push_back(definition(INT_MAX, INT_MAX, {img1}, rec));
  files.push_back(definition(INT_MIN, INT_MIN, {img1}, rec));
  files.push_back(definition(3, INT_MAX, {}, rec));
  files.push_back(definition(3, 1, {std::string(200, 'z')}, rec));  // no zero for 200 bytes
  {
    std::vector<std::uint8_t> v;
    testfiles::put32(v, 4);
    testfiles::put32(v, 2);
    v.insert(v.end(), 300, 'q');  // names without any zero byte up to the end of the file
    files.push_back(v);
  }
  {
    Record odd;
    odd.pr = INT_MIN;
    odd.decay1 = -1;
    odd.v1 = 1e38f;
    odd.sc2 = -3;
    files.push_back(definition(4, 1, {img1}, odd));
  }
  for (std::size_t k = 0; k < files.size(); ++k) {
    SCOPED_TRACE("file " + std::to_string(k) + " of " + std::to_string(files.size()));
    std::unique_ptr<Peek> e(load(files[k]));
    EXPECT_THAT(e->slots(), InRange(0, 100000));
    EXPECT_LE(e->images(), 10);
    EXPECT_GE(e->prob(), 1);
    for (int i = 0; i < e->images(); ++i) {
      // Every kept name is a proper string shorter than 60 bytes.
      ASSERT_NE(e->image(i), nullptr);
      EXPECT_LT(std::strlen(e->image(i)), 60u);
    }
    // Spawning from it must be safe too, unless a kept name is not a file (then it is fatal).
    try {
      for (int step = 0; step < 3; ++step) e->update();
    } catch (const RuntimeErrorThrown& err) {
      bool named = false;
      for (int i = 0; i < e->images(); ++i) {
        const std::string name = e->image(i);
        // An empty name is told by the definition file and the name's place in it.
        named |= name.empty() ? std::string(err.what()).rfind("emitter file ", 0) == 0 : name == err.what();
      }
      EXPECT_TRUE(named) << err.what();
    }
  }
}

}  // namespace
