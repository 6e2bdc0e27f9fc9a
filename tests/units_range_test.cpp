// The enemy units in the simulator, on the firing range scene (units_range) with the mission's
// own controller, level values, helicopter and HUD, driven by the committed fixtures
// tests/fixtures/units_*.script; and the unit templates themselves.
//
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Content.h"
#include "game/units/EnemyTankAI.h"
#include "tests/paths.h"
#include "tests/sim_run.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The content folder to run from: the game's own when its build order lists units_range, else
// a folder made of links to the game's own entries with a build order that lists it at the end.
const fs::path& rangeContent() {
  // Built once per process, on the first call; later calls return the same path. An empty path
  // means the game's own folder already serves, so callers test empty() before using or deleting
  // it.
  static const fs::path dir = []() -> fs::path {
    const fs::path src = rwtest::contentPath();
    std::ifstream in(src / "scenes" / "build.json");
    std::string build((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The quotes are part of the search, so a longer scene name that merely starts with
    // units_range does not count as a match.
    if (build.find("\"units_range\"") != std::string::npos) return {};
    // The process id keeps test processes running side by side out of each other's folders.
    const fs::path d =
        fs::temp_directory_path() / ("rw_units_content_" + std::to_string(::getpid()));
    // A folder left behind under the same process id would make the link creation below fail on
    // names that already exist.
    fs::remove_all(d);
    fs::create_directories(d / "scenes");
    // "scenes" must be a real directory here: through a link to it, the new build.json would land
    // in the game's own content.
    for (const auto& e : fs::directory_iterator(src))
      if (e.path().filename() != "scenes")
        fs::create_directory_symlink(e.path(), d / e.path().filename());
    for (const auto& e : fs::directory_iterator(src / "scenes"))
      if (e.path().filename() != "build.json")
        fs::create_symlink(e.path(), d / "scenes" / e.path().filename());
    // Finds the first ']' after the "scenes" key, which closes that array, so ["a"] becomes ["a",
    // "units_range"]. The leading comma relies on the array having at least one entry, and no
    // scene name may contain ']'.
    const size_t end = build.find(']', build.find("\"scenes\""));
    build.insert(end, ", \"units_range\"");
    // The unnamed stream closes at the end of this statement, so the file is complete on disk
    // before a simulator can be pointed at it.
    std::ofstream(d / "scenes" / "build.json") << build;
    return d;
  }();
  return dir;
}

// One record of simulator output: the time, the expression asked for and its value. The value
// stays json because the expressions yield numbers, booleans, strings, arrays, objects or null.
struct Line {
  double t;
  std::string expr;
  json value;
};

// Each test calls run() once per setting, then reads single moments with at() and histories with
// watched(). Both hand out references or pointers into the vector from run(), so that vector must
// be kept in a variable for as long as they are used.
class UnitsRange : public ::testing::Test {
 protected:
  // Runs once, after the suite's last test, since all its tests share the folder. remove_all
  // deletes the links themselves and does not follow them, so the game's content stays.
  static void TearDownTestSuite() {
    if (!rangeContent().empty()) fs::remove_all(rangeContent());
  }

  // Runs a fixture on units_range; every dump and watch line, in order.
  std::vector<Line> run(const char* fixture, const std::string& args) {
    rwtest::SimOptions o;
    if (!rangeContent().empty()) o.env = "RW_CONTENT_DIR=" + rangeContent().string();
    const rwtest::SimResult r =
        rwtest::runSimulator("--pref IsTutorial=1 --level 1 --scene units_range --script " +
                                 rwtest::fixturePath(fixture) + " " + args,
                             o);
    // A non-fatal check, as ASSERT cannot be used in a function that returns a value; the lines
    // collected so far still go back to the test.
    EXPECT_EQ(r.status, 0) << fixture << " " << args;
    std::vector<Line> out;
    for (const json& j : r.json) {
      // Output without an "expr" key is not a dump or watch record and is skipped.
      if (!j.is_object() || !j.contains("expr")) continue;
      out.push_back({j["t"].get<double>(), j["expr"].get<std::string>(), j["value"]});
    }
    return out;
  }
  static const json& at(const std::vector<Line>& lines, double t, const std::string& expr) {
    // A null value that outlives the call, so the reference returned after a failed lookup stays
    // valid.
    static const json none;
    for (const Line& l : lines)
      if (l.expr == expr && std::abs(l.t - t) < 1e-3) return l.value;
    // Reached only when no record matches. A record whose value is null is returned normally,
    // which lets tests check is_null() for things that are gone.
    ADD_FAILURE() << expr << " at " << t;
    return none;
  }
  // The changes of `expr` from `after` on (a dump of an unchanged value is not one).
  static std::vector<const Line*> watched(const std::vector<Line>& lines, const std::string& expr,
                                          double after = -1) {
    // The first record at or after `after` is kept as the starting value, then each one that
    // differs from the last kept: false, false, true, true, false gives three entries.
    std::vector<const Line*> v;
    for (const Line& l : lines)
      if (l.expr == expr && l.t >= after && (v.empty() || v.back()->value != l.value))
        v.push_back(&l);
    return v;
  }
};

TEST_F(UnitsRange, EachKindTakesItsLevelValuesTimesTheDifficulty) {
  // Unit, the level values of its health and range ("" for a range the scene keeps), the
  // scene's range.
  struct Kind {
    const char* unit;
    const char* health;
    const char* range;
    float sceneRange;
  };
  const Kind kinds[] = {
      {"Enemy Heli", "TotalHealthHeli", "FiringDistanceHeli", 0},
      {"Enemy Aircraft", "TotalHealthHeli", "FiringDistanceHeli", 0},
      {"Soldier", "TotalHealthSoldier", "FiringDistanceSoldier", 0},
      {"Turret", "TotalHealthTurrets", "FiringDistanceTurrets", 0},
      {"Heavy Tank", "TotalHealthTank", "FiringDistanceTank", 0},
      {"Boss Tank", "TotalHealthBossTank", "FiringDistanceBossTank", 0},
      {"WatchTower", "TotalHealthTower", "FiringDistanceTower", 0},
      {"Boats Bullet", "TotalHealthBoats", "FiringDistanceBoats", 0},
      {"Warship HighPower", "TotalHealthWarshipHigh", "FiringDistanceWarshipHigh", 0},
      {"Warship Aircraft", "TotalHealthWarshipHigh", "FiringDistanceWarshipHigh", 0},
      {"Warship Mediam", "TotalHealthWarshipMed", "FiringDistanceWarshipMed", 0},
      {"Truck", "TotalHealthTruck", "", 0},
      {"Tank", "TotalHealthTower", "", 150},
      {"Bunker", "TotalHealthTower", "", 120},
      {"Antenna", "TotalHealthTower", "", 0},
  };
  const auto base = run("units_kinds.script", "--seconds 0.6");
  const auto hard = run("units_kinds.script", "--seconds 0.6 --difficulty 1.5");
  // A value that is not a number becomes NAN, which equals nothing, so a pair of missing values
  // fails the comparison instead of passing as equal.
  auto num = [&](const std::vector<Line>& r, const std::string& e) {
    const json& v = at(r, 0.5, e);
    return v.is_number() ? v.get<float>() : NAN;
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.unit);
    const std::string u = std::string("Levels/Level1/") + k.unit + ":EnemyTankAI.";
    const std::string v = "ValuesSettingScript.";
    // Each run is compared with its own level values, so these must already carry the difficulty;
    // the check across the two runs then proves the factor of 1.5.
    for (const auto* r : {&base, &hard}) {
      EXPECT_EQ(num(*r, u + "TotalHealth"), num(*r, v + k.health));
      EXPECT_EQ(num(*r, u + "FiringDistanceFromPlayer"),
                *k.range ? num(*r, v + k.range) : k.sceneRange);
    }
    EXPECT_FLOAT_EQ(num(hard, u + "TotalHealth"), 1.5f * num(base, u + "TotalHealth"));
    // Ranges the scene keeps do not scale: the Tank must read 150 in both runs.
    if (*k.range) {
      EXPECT_FLOAT_EQ(num(hard, u + "FiringDistanceFromPlayer"),
                      1.5f * num(base, u + "FiringDistanceFromPlayer"));
    }
  }
  EXPECT_EQ(at(base, 0.5, "Levels/Level1/Heavy Tank:EnemyTankAI.currentWeapon"), 0)
      << "heavy tanks fire rockets";
  EXPECT_EQ(at(base, 0.5, "Levels/Level1/Warship HighPower:EnemyTankAI.fireDelayTime"), 0);
}

TEST_F(UnitsRange, BulletsLowerThePlayersHealthByTheBulletPowerEach) {
  // NAN marks the first pass, so difficulty 1 has to come first in the list to set the base for
  // 1.5.
  float basePower = NAN;
  for (const char* difficulty : {"1", "1.5"}) {
    SCOPED_TRACE(difficulty);
    const auto r = run("units_fire.script", std::string("--seconds 9 --difficulty ") + difficulty +
                                                " --watch ValuesSettingScript.PlayerHealth");
    const float power = at(r, 0.5, "ValuesSettingScript.EnemyBulletPower").get<float>();
    if (std::isnan(basePower))
      basePower = power;
    else
      EXPECT_FLOAT_EQ(power, 1.5f * basePower) << "the level's bullet power times the difficulty";
    float last = NAN;
    int hits = 0, single = 0;
    double first = 0;
    for (const Line* l : watched(r, "ValuesSettingScript.PlayerHealth")) {
      const float h = l->value.get<float>();
      // Changes up to 1.02 s only move the starting health along and are not counted as hits.
      if (l->t > 1.02 && !std::isnan(last)) {
        const float drop = last - h;
        // Several bullets can land between two records, so a drop is measured in bullets: with a
        // power of 2, a drop of 6 counts as three. A fraction means something other than bullets
        // changed the health.
        const float bullets = drop / power;
        EXPECT_NEAR(bullets, std::round(bullets), 1e-3) << "at " << l->t << ": " << drop;
        // Also catches a rise in health, which would give a negative count.
        EXPECT_GE(std::round(bullets), 1);
        hits += static_cast<int>(std::round(bullets));
        single += std::round(bullets) == 1;
        if (first == 0) first = l->t;
      }
      last = h;
    }
    // `first` stays 0 when nothing hits, and this check catches that; the upper limit alone would
    // pass.
    EXPECT_GT(first, 1);
    EXPECT_LT(first, 3) << "units in range open fire as soon as the mission starts";
    EXPECT_GE(hits, 50);
    // At least half the bullets must arrive alone in a record, so that the power of one bullet is
    // really seen and not only multiples of it.
    EXPECT_GE(single, hits / 2);
  }
}

TEST_F(UnitsRange, AGuidedRocketRaisesTheAlertAndAFlareTakesItDown) {
  const auto r =
      run("units_alert.script", "--seconds 8.2 --watch GameManager.MissileAlertImg.active");
  const auto alert = watched(r, "GameManager.MissileAlertImg.active");
  // Fatal, because entries 0 to 2 are read below: down at the start, up with the rocket, down with
  // the flare.
  ASSERT_GE(alert.size(), 3u);
  EXPECT_EQ(alert[0]->value, false);
  EXPECT_EQ(alert[1]->value, true);
  EXPECT_GT(alert[1]->t, 5) << "the heavy tank's first volley comes 4 to 6 s into the mission";
  EXPECT_LT(alert[1]->t, 7.5);
  // Still up 0.1 s before the flare, so the alert did not end by itself earlier.
  EXPECT_EQ(at(r, 7.9, "GameManager.MissileAlertImg.active"), true);
  EXPECT_EQ(alert[2]->value, false);
  EXPECT_NEAR(alert[2]->t, 8, 0.02) << "down in the frame of the flare";
  EXPECT_EQ(at(r, 8.05, "GameManager.IsFlareLoading"), true);
}

TEST_F(UnitsRange, DestroyedUnitsPayCountDropTheirCrateAndLeaveWrecks) {
  const auto r = run("units_destroy.script", "--seconds 3.6");
  // Truck 300 / 5 + turret 100 / 5, each once though the turret took three hits in a frame.
  EXPECT_EQ(at(r, 2.5, "ValuesSettingScript.DestroyReward"), 80);
  EXPECT_EQ(at(r, 2.5, "ValuesSettingScript.Trucks"), 1);
  EXPECT_EQ(at(r, 2.5, "ValuesSettingScript.Turrets"), 1);
  EXPECT_EQ(at(r, 2.5, "pref:countTarget"), 2);
  // The truck stood at (-14, 1.5, 26), below level 1's lowest flying height 8: crate at 8 + 4.
  EXPECT_EQ(at(r, 2.5, "tag:supplies.position"), json({-14, 12, 26}));
  EXPECT_EQ(at(r, 2.5, "Levels/Level1/Turret:EnemyTankAI.isDestroyed"), true) << "a wreck stays";
  // The record exists but its value is null, as no object carries the tag any more, while the line
  // above still finds the unit by its path.
  EXPECT_TRUE(at(r, 2.5, "tag:turret.position").is_null()) << "untagged";
  EXPECT_EQ(at(r, 2.5, "Levels/Level1/Turret:ModelRenderer.material"), "BlackMaterial");
  EXPECT_EQ(at(r, 2.5, "Levels/Level1/Turret/Mount:ModelRenderer.material"), "BlackMaterial");
  EXPECT_EQ(at(r, 2.5, "Levels/Level1/Turret:BoxCollider.enabled"), false);
  EXPECT_EQ(at(r, 2.5, "Levels/Level1/Turret:EnemyTankAI.health"), 0);
  // Tower 180 / 5 and tank 180 / 5 more.
  EXPECT_EQ(at(r, 3.5, "ValuesSettingScript.DestroyReward"), 152);
  // Counts and reward run on from the first two units: 80 + 36 + 36 = 152.
  EXPECT_EQ(at(r, 3.5, "ValuesSettingScript.checkposts"), 1);
  EXPECT_EQ(at(r, 3.5, "ValuesSettingScript.tanks"), 1);
  EXPECT_EQ(at(r, 3.5, "Levels/Level1/WatchTower:ModelRenderer.material"), "BlackMaterial");
  EXPECT_EQ(at(r, 3.5, "Levels/Level1/WatchTower:EnemyTankAI.isDestroyed"), true);
  // Unlike the turret and the tower, the tank leaves no object, so its path gives null instead of
  // true.
  EXPECT_TRUE(at(r, 3.5, "Levels/Level1/Tank:EnemyTankAI.isDestroyed").is_null()) << "removed";
}

TEST_F(UnitsRange, TheEnemyHelicopterAttacksWandersAndBreaksAwayWhenHit) {
  const auto r = run("units_heli.script",
                     "--seconds 14.1 --watch EnemyAircraftMovement.DistanceFromPlayer "
                     "--watch EnemyAircraftMovement.WPIndex");
  // 95 m out: an attack run straight at the player.
  EXPECT_EQ(at(r, 1.5, "EnemyAircraftMovement.target.position"), at(r, 1.5, "tag:Player.position"));
  const auto d = watched(r, "EnemyAircraftMovement.DistanceFromPlayer", 1.05);
  ASSERT_FALSE(d.empty());
  EXPECT_GT(d.front()->value.get<float>(), 90);
  // The strict comparison below keeps the earliest time at which the smallest distance was
  // reached.
  double closest = 1e9, closestAt = 0;
  for (const Line* l : d)
    if (l->value.get<float>() < closest) closest = l->value.get<float>(), closestAt = l->t;
  EXPECT_LT(closest, 12) << "it closes right in";
  EXPECT_LT(closestAt, 9);
  // Then it wanders round the player on fresh target points, neither leaving nor ramming it.
  const auto wp = watched(r, "EnemyAircraftMovement.WPIndex");
  int pointsAfterRun = 0;
  for (const Line* l : wp) pointsAfterRun += l->t > closestAt;
  EXPECT_GE(pointsAfterRun, 1);
  // Leaves 2 s after the closest point for it to draw away, and stops before the bullet at 14 s
  // changes its target.
  for (const Line* l : d)
    if (l->t > closestAt + 2 && l->t < 14) {
      EXPECT_LT(l->value.get<float>(), 80) << l->t;
      EXPECT_GT(l->value.get<float>(), 10) << l->t;
    }
  // A bullet: 5 health and the target point 30 m along world +Z, 5 m up, from where it is.
  EXPECT_EQ(at(r, 14, "EnemyTankAI.health").get<float>(),
            at(r, 14, "EnemyTankAI.TotalHealth").get<float>() - 5);
  const json& ray = at(r, 14, "EnemyAircraftMovement.ray");
  const json& target = at(r, 14, "EnemyAircraftMovement.target.position");
  // Fatal, as the loop below reads the ray's origin, the place the offset is measured from: origin
  // (10, 20, 30) would need target (10, 25, 60).
  ASSERT_TRUE(ray.is_object());
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(target[i].get<float>(),
                ray["origin"][i].get<float>() + (i == 1   ? 5.f
                                                 : i == 2 ? 30.f
                                                          : 0.f),
                1e-3)
        << "axis " << i;
}

// [SECTION] Templates

TEST(UnitTemplates, EveryKindLoadsArmedAndClearOfItsOwnCollider) {
  struct Template {
    const char* path;
    const char* nameContains;
    const char* tag;
  };
  const Template templates[] = {
      {"Units/WatchTower", "WatchTower", "watchtower"},
      {"Units/EnemyHeli", "Enemy Heli", "enemyheli"},
      {"Units/EnemyAircraft", "Enemy Aircraft", "enemyheli"},
      {"Units/BossTank", "Boss Tank", "tank"},
      {"Units/HeavyTank", "Heavy Tank", "tank"},
      {"Units/Tank", "Tank", "tank"},
      {"Units/BoatsBullet", "Boats Bullet", "warship"},
      {"Units/WarshipHighPower", "Warship HighPower", "warship"},
      {"Units/WarshipAircraft", "Warship Aircraft", "warship"},
      {"Units/WarshipMediam", "Warship Mediam", "warship"},
      {"Units/Soldier", "Soldier", "enemy"},
      {"Units/Turret", "Turret", "turret"},
      {"Units/Truck", "Truck", "truck"},
      {"Units/Antenna", "Antenna", "antenna"},
      {"Units/Bunker", "Bunker", "enemy"},
  };
  rw::World w;
  auto& content = w.system<rw::Content>();
  content.open(rwtest::contentPath());
  for (const Template& t : templates) {
    SCOPED_TRACE(t.path);
    rw::Object& o = content.loadTemplate(t.path);
    EXPECT_NE(o.name.find(t.nameContains), std::string::npos);
    EXPECT_EQ(o.tag, t.tag);
    EXPECT_EQ(o.layer, rw::Layers::index("enemy"));
    const auto* ai = o.getComponent<EnemyTankAI>();
    // Fatal, like the other ASSERTs in this loop, since the pointer is used next; a failure here
    // leaves the remaining templates unchecked.
    ASSERT_TRUE(ai);
    ASSERT_TRUE(ai->Explosion);
    EXPECT_FALSE(ai->Explosion->activeSelf()) << "the effect is a hidden template";
    const auto* box = o.getComponent<rw::BoxCollider>();
    ASSERT_TRUE(box);
    EXPECT_EQ(ai->IsFire, !ai->Firepoints.empty()) << "armed units fire, unarmed ones do not";
    // Rockets and bullets start outside the unit's own collider, or they would stop there.
    for (const auto& fp : ai->Firepoints) {
      ASSERT_TRUE(fp);
      // The fire point is taken into the unit's local space and measured from the box centre, so
      // comparing with half the size works however the unit is turned.
      const rw::Vec3 p =
          o.transform().inverseTransformPoint(fp->transform().position()) - box->center;
      const rw::Vec3 half = box->size * 0.5f;
      // Being clear on one axis is enough. For a box of 3 x 2 x 6, a point 3.4 ahead of the centre
      // passes (over 3 + 0.3) and one 3.2 ahead, centred on the other axes, fails.
      EXPECT_TRUE(std::abs(p.x) > half.x + 0.3f || std::abs(p.y) > half.y + 0.3f ||
                  std::abs(p.z) > half.z + 0.3f)
          << fp->name;
    }
  }
  for (const char* p : {"Bullets/BulletForEnemy", "Bullets/EnemyRocket", "Supplies"})
    EXPECT_NO_THROW(content.loadTemplate(p)) << p;
  EXPECT_EQ(content.loadTemplate("Bullets/EnemyRocket").tag, "enemymissile");
  EXPECT_EQ(content.loadTemplate("Supplies").tag, "supplies");
  EXPECT_TRUE(content.loadTemplate("Supplies").getComponent<rw::BoxCollider>()->isTrigger);
}

}  // namespace
