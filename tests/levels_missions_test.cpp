// Levels 5 to 10 as shipped: what each one holds must let the mission be won. Flying them to
// the end is the autopilot's job outside the suite (the sanitized run flies every level once);
// here the content rules are checked on one frame of each level, which is cheap.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/frontend/Handoff.h"
#include "game/mission/GameManager.h"
#include "game/mission/NextWaveForLevel.h"
#include "game/mission/ValuesSettingScript.h"
#include "game/units/EnemyTankAI.h"
#include "tests/paths.h"
#include "tests/process_state.h"

namespace {

class Levels : public rwtest::WorldTest {};

void eachDescendant(rw::Object& o, const std::function<void(rw::Object&)>& fn) {
  for (rw::Object* c : o.children()) {
    fn(*c);
    eachDescendant(*c, fn);
  }
}

// Waves hold only enemy helicopters (a wave released by kills stalls on anything else) and at
// least the quota; levels 9 and 10 have the warships their wave gates wait for, level 10 a boss
// tank; every level stands on a terrain of its own.
TEST_F(Levels, FiveToTenHoldWhatTheirObjectivesNeed) {
  struct Case {
    int level, quota, warshipsAtLeast;
    bool bossTank;
  };
  std::set<std::string> terrains;
  for (const Case c : {Case{5, 4, 0, false}, Case{6, 14, 0, false}, Case{7, 7, 0, false},
                       Case{8, 6, 0, false}, Case{9, 6, 1, false}, Case{10, 5, 2, true}}) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    Handoff::SelectedLevel = c.level;
    rw::World w;
    rwtest::loadShippedScene(w, "03Mission");
    w.frame(1.0 / 60);
    const GameManager* gm = w.findObjectOfType<GameManager>();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->TotalEnemiesHeli, c.quota);
    rw::Object* level = gm->levels.at(static_cast<size_t>(c.level - 1)).get();
    ASSERT_NE(level, nullptr);

    const NextWaveForLevel* waves = level->getComponent<NextWaveForLevel>();
    ASSERT_NE(waves, nullptr);
    int helis = 0;
    for (const auto& wave : waves->AllWaves) {
      ASSERT_TRUE(wave) << "a wave the level names is missing";
      for (rw::Object* unit : wave->children()) {
        EXPECT_EQ(unit->tag, "enemyheli") << unit->path();
        ++helis;
      }
    }
    EXPECT_GE(helis, c.quota);

    int warships = 0, bossTanks = 0, terrainsHere = 0;
    eachDescendant(*level, [&](rw::Object& o) {
      if (o.tag == "warship") ++warships;
      if (o.name.rfind("Boss Tank", 0) == 0 && o.getComponent<EnemyTankAI>()) ++bossTanks;
      if (const rw::TerrainCollider* t = o.getComponent<rw::TerrainCollider>()) {
        ++terrainsHere;
        EXPECT_NE(t->data(), nullptr) << t->heightField;
        terrains.insert(t->heightField);
      }
    });
    EXPECT_GE(warships, c.warshipsAtLeast);
    EXPECT_EQ(bossTanks > 0, c.bossTank);
    EXPECT_EQ(terrainsHere, 1);
  }
  EXPECT_EQ(terrains.size(), 6u);
}

}  // namespace
