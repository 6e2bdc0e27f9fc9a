// Height fields: sampling, the content format and its errors, generation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/physics/TerrainRay.h"
#include "engine/scene/HeightField.h"

namespace {

using namespace rw;
namespace fs = std::filesystem;

TEST(PhysicsHeightField, HeightAtIsBilinearAndClampsAtTheEdges) {
  // 3 x 2 samples, 10 m apart: row z=0 is 0 1 2, row z=10 is 3 4 5.
  HeightField f(3, 2, 10, {0, 1, 2, 3, 4, 5});
  EXPECT_FLOAT_EQ(f.minHeight(), 0);
  EXPECT_FLOAT_EQ(f.maxHeight(), 5);
  EXPECT_FLOAT_EQ(f.sizeX(), 20);
  EXPECT_FLOAT_EQ(f.sizeZ(), 10);
  struct {
    float x, z, h;
  } cases[] = {{0, 0, 0},         {20, 10, 5}, {10, 0, 1},    {5, 0, 0.5f}, {5, 5, 2},
               {15, 7.5f, 3.75f}, {-30, 0, 0}, {100, 100, 5}, {20, -1, 2}};
  for (auto& c : cases) EXPECT_NEAR(f.heightAt(c.x, c.z), c.h, 1e-5f) << c.x << ", " << c.z;
  const Vec3 n = f.normalAt(5, 5);
  EXPECT_NEAR(n.x, -0.1f / std::sqrt(1 + 0.01f + 0.09f), 1e-4f);
  EXPECT_GT(n.y, 0.9f);
  EXPECT_THROW(HeightField(3, 2, 10, {0, 1, 2}), std::invalid_argument);
  EXPECT_THROW(HeightField(1, 2, 10, {0, 1}), std::invalid_argument);
  EXPECT_THROW(HeightField(2, 2, 0, {0, 1, 2, 3}), std::invalid_argument);
}

// A body thrown to infinity or a NaN position asks for the ground too: a sample or NaN, never
// an undefined cell index.
TEST(PhysicsHeightField, HeightAtAnyCoordinateIsDefined) {
  HeightField f(3, 2, 10, {0, 1, 2, 3, 4, 5});
  const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
  for (float x : {nan, inf, -inf, 1e30f, -1e30f, 5.f})
    for (float z : {nan, inf, -inf, 1e30f, 5.f}) {
      const float h = f.heightAt(x, z);
      EXPECT_TRUE(std::isnan(h) || (h >= 0 && h <= 5)) << x << ", " << z << ": " << h;
      if (!std::isnan(x) && !std::isnan(z)) {
        EXPECT_FALSE(std::isnan(h)) << x << ", " << z;
      }
    }
}

TEST(PhysicsHeightField, GeneratedTerrainIsRepeatableBoundedAndFlattened) {
  HeightField::Generator g;
  g.seed = 42;
  g.base = 10;
  g.amplitude = 25;
  g.flats.push_back({64, 64, 12, 20, 3});
  const HeightField a = HeightField::generate(65, 65, 2, g);
  const HeightField b = HeightField::generate(65, 65, 2, g);
  EXPECT_EQ(a.heights(), b.heights());
  EXPECT_GE(a.minHeight(), -15.f);
  EXPECT_LE(a.maxHeight(), 35.f);
  EXPECT_GT(a.maxHeight() - a.minHeight(), 5.f);  // not flat
  EXPECT_FLOAT_EQ(a.heightAt(64, 64), 3);
  EXPECT_FLOAT_EQ(a.heightAt(70, 60), 3);
  g.seed = 43;
  EXPECT_NE(HeightField::generate(65, 65, 2, g).heights(), a.heights());
}

// The engine's height-field ray skips cells the ray clears and stops past the first hit; it
// must still answer exactly as Bullet's own walk does: same hit, same bits.
TEST(PhysicsHeightField, OwnRayWalkAnswersAsBulletDoes) {
  HeightField::Generator g;
  g.seed = 9;
  g.amplitude = 30;
  g.wavelength = 60;
  const HeightField f = HeightField::generate(65, 49, 4, g);
  const Vec3 scale(4, 1, 4);
  struct Place {
    Vec3 position;
    Quat rotation;
  } places[] = {{Vec3(0), Quat(1, 0, 0, 0)},
                {Vec3(128.3f, -5, 96.7f), Quat(1, 0, 0, 0)},
                {Vec3(10, 2, -3), glm::angleAxis(0.7f, Vec3(0, 1, 0))}};
  // Long and short, rising and falling, along the grid, vertical, starting on grid lines,
  // from outside the field, from below the ground.
  std::vector<std::pair<Vec3, Vec3>> rays = {
      {{-200, 40, -150}, {200, -40, 150}}, {{-130, 60, 0}, {130, 60.f, 0}},
      {{0, 80, 0}, {0, -80, 0}},           {{8, 50, -8}, {8, -50, 60}},
      {{-140, 10, -100}, {140, 10, 100}},  {{30, -60, 20}, {31, 60, 21}},
      {{-300, 5, 20}, {300, -5, 20}},      {{0, 35, -200}, {0, 35, 200}}};
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2.f - 1.f;
  };
  for (int i = 0; i < 400; ++i) {
    const Vec3 a(next() * 150, next() * 60, next() * 110);
    const Vec3 d(next(), next() * 0.4f, next());
    rays.push_back({a, a + d * (i % 4 == 0 ? 8.f : 400.f)});
  }
  int hits = 0;
  for (const Place& p : places)
    for (const auto& [from, to] : rays) {
      TerrainRayAnswer own, bullet;
      terrainRayBothWays(f, scale, p.position, p.rotation, from, to, own, bullet);
      ASSERT_EQ(own.hit, bullet.hit) << from.x << " " << from.y << " " << from.z;
      if (!own.hit) continue;
      ++hits;
      EXPECT_EQ(own.fraction, bullet.fraction);
      EXPECT_EQ(own.normal, bullet.normal);
      EXPECT_EQ(own.cellX, bullet.cellX);
      EXPECT_EQ(own.cellZ, bullet.cellZ);
    }
  EXPECT_GT(hits, 100);  // many of the rays meet the ground
}

class PhysicsHeightFieldFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("rw_terrain_" + std::to_string(getpid()));
    fs::create_directories(root / "terrain");
    HeightField::clearCache();
  }
  void TearDown() override {
    fs::remove_all(root);
    HeightField::clearCache();
  }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(root / "terrain" / (name + ".json")) << text;
  }
  fs::path root;
};

TEST_F(PhysicsHeightFieldFiles, LoadsListedAndGeneratedFieldsOnce) {
  write("listed", R"({ "samplesX": 2, "samplesZ": 2, "cellSize": 4,
                      // comments are allowed
                      "heights": [1, 2, 3, 4] })");
  write("made", R"({ "samplesX": 17, "samplesZ": 9, "cellSize": 8,
                    "generate": { "seed": 5, "amplitude": 10, "octaves": 3,
                                  "flats": [ { "x": 0, "z": 0, "radius": 9, "height": -2 } ] } })");
  auto listed = HeightField::load("terrain/listed", root);
  EXPECT_FLOAT_EQ(listed->heightAt(2, 2), 2.5f);
  EXPECT_EQ(HeightField::load("terrain/listed", root), listed);  // cached
  auto made = HeightField::load("terrain/made", root);
  EXPECT_EQ(made->samplesX(), 17);
  EXPECT_FLOAT_EQ(made->heightAt(0, 0), -2);
}

// A band is a flat along a segment: a valley floor cut through hills, level end to end and
// blending back beside it; a disc flat in the same list still works as before.
TEST_F(PhysicsHeightFieldFiles, BandFlatsPressAStripAlongTheirSegment) {
  write("valley", R"({ "samplesX": 65, "samplesZ": 65, "cellSize": 4,
                      "generate": { "seed": 3, "base": 30, "amplitude": 10,
                                    "flats": [ { "x": 20, "z": 20, "x2": 220, "z2": 220,
                                                 "radius": 10, "falloff": 20, "height": -2 },
                                               { "x": 40, "z": 220, "radius": 8, "height": 5 } ] } })");
  auto f = HeightField::load("terrain/valley", root);
  for (float t : {0.f, 0.3f, 0.5f, 1.f})
    EXPECT_FLOAT_EQ(f->heightAt(20 + 200 * t, 20 + 200 * t), -2) << t;
  EXPECT_FLOAT_EQ(f->heightAt(124, 116), -2);  // 5.7 m off the line, inside the radius
  EXPECT_GT(f->heightAt(200, 40), 19.f);       // far from it, the hills are untouched
  EXPECT_FLOAT_EQ(f->heightAt(40, 220), 5);
  // Past the segment's ends the band is round, not continued along the line.
  EXPECT_GT(f->heightAt(250, 250), 19.f);
}

TEST_F(PhysicsHeightFieldFiles, BadFilesNameTheFileAndLine) {
  struct {
    const char* text;
    const char* line;  // "file:line"
    const char* says;
  } cases[] = {
      {"{ \"samplesX\": 2, \"samplesZ\": 2, \"cellSize\": 1,\n  \"heights\": [1, 2, 3] }",
       "bad.json:2", "expected 4 numbers"},
      {"{ \"samplesX\": 2, \"samplesZ\": 2, \"cellSize\": 1,\n  \"heights\": [1, 2, \"x\", 4] }",
       "bad.json:2", "expected a number"},
      {"{ \"samplesX\": 2, \"samplesZ\": 2, \"cellSize\": 1 }", "bad.json:1", "exactly one of"},
      {"{ \"samplesX\": 2, \"samplesZ\": 2, \"cellSize\": 1, \"heights\": [1,2,3,4],\n  "
       "\"generate\": {} }",
       "bad.json:1", "exactly one of"},
      {"{ \"samplesX\": 1, \"samplesZ\": 2, \"cellSize\": 1, \"heights\": [1, 2] }", "bad.json:1",
       "samples per side"},
      {"{ \"samplesX\": 2, \"samplesZ\": 2, \"cellSize\": 1,\n  \"generate\": { \"sead\": 1 } }",
       "bad.json:2", "unknown key \"sead\""},
      {"{ \"samplesX\": 2, \"samplesZ\": 2, \"cellSize\": 1,\n  \"hieghts\": [] }", "bad.json:2",
       "unknown key"},
  };
  for (auto& c : cases) {
    write("bad", c.text);
    HeightField::clearCache();
    try {
      HeightField::load("terrain/bad", root);
      ADD_FAILURE() << "loaded: " << c.text;
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.line), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(HeightField::load("terrain/missing", root), ContentError);
}

}  // namespace
