// Level values: health, reward, difficulty, the guarded table rows and the table file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/World.h"
#include "engine/scene/Content.h"
#include "engine/store/Prefs.h"
#include "game/frontend/Handoff.h"
#include "game/mission/GameManager.h"
#include "game/mission/ValuesSettingScript.h"
#include "tests/process_state.h"

namespace fs = std::filesystem;

namespace {

// Fixture for the level values. The choice of rows depends on the Handoff statics, so a test sets
// the level, helicopter and difficulty first and calls build() afterwards.
class LevelValues : public rwtest::WorldTest {
 protected:
  // A mission object with the controller first, then the level values with `levels` enemy rows
  // (row i has tank health 1000 + i) and `helis` player rows (row i has health 100 * (i + 1)).
  ValuesSettingScript* build(int levels = 20, int helis = 8) {
    // The tables are filled between beginBuild() and endBuild(), so they are complete when the
    // component starts. Its values can be read as soon as endBuild() returns, without running a
    // frame.
    w.beginBuild();
    rw::Object* o = w.createObject("GameManager");
    gm = o->addComponent<GameManager>();
    auto* v = o->addComponent<ValuesSettingScript>();
    for (int i = 0; i < levels; ++i) {
      EnemiesParameters e;
      e.TotalHealthTank = 1000.f + i;
      v->enemiesParameters.push_back(e);
    }
    for (int i = 0; i < helis; ++i) {
      PlayerParameters p;
      p.PlayerHealth = 100.f * (i + 1);
      v->playerParameters.push_back(p);
    }
    w.endBuild();
    return v;
  }

  rw::World w;
  GameManager* gm = nullptr;
};

TEST_F(LevelValues, DamageStopsAtZeroAndRepairRestoresTheFullHealth) {
  Handoff::SelectedLevel = 2;
  Handoff::currentSelectedheli = 3;
  // Helicopter 3 takes row 3, whose health is 100 * (3 + 1) = 400. Damage of 150 leaves 250, which
  // is 62.5 percent. The next 1000 would go far below zero and must stop at 0.
  ValuesSettingScript* v = build();
  EXPECT_EQ(rw::prefs().getInt("repair"), 15) << "a new profile owns 15 repairs";
  EXPECT_FLOAT_EQ(v->GetPlayerHealth(), 400);
  v->SetPlayerDamage(150);
  EXPECT_FLOAT_EQ(v->GetHealthPercentage(), 62.5f);
  v->SetPlayerDamage(1000);
  EXPECT_FLOAT_EQ(v->GetPlayerHealth(), 0);
  EXPECT_FLOAT_EQ(v->GetHealthPercentage(), 0);
  v->totalHealth = 123;  // a stale base is reset by the repair
  v->PlayerEmergencyHealthRepair();
  EXPECT_FLOAT_EQ(v->PlayerHealth, 400);
  EXPECT_FLOAT_EQ(v->totalHealth, 400);
  EXPECT_FLOAT_EQ(v->GetHealthPercentage(), 100);
  // One repair is used up, taking the stored count from 15 to 14.
  EXPECT_EQ(rw::prefs().getInt("repair"), 14);
}

TEST_F(LevelValues, DestroyRewardIsAFifthOfTheStartingHealthTruncated) {
  ValuesSettingScript* v = build();
  // A fifth of 184 is 36.8, cut to 36. A fifth of 4 is 0.8, cut to 0, and the value read
  // afterwards is still 36.
  v->SetDestroyReward(184);
  EXPECT_EQ(v->getDestroyReward(), 36);
  EXPECT_TRUE(gm->IsDestroyRewardAnim);
  v->SetDestroyReward(4);
  EXPECT_EQ(v->getDestroyReward(), 36);
}

TEST_F(LevelValues, DifficultyScalesEnemyValuesButNotTheDetailDistance) {
  Handoff::SelectedLevel = 1;
  Handoff::LevelDifficulty = 1.5f;
  w.beginBuild();
  rw::Object* o = w.createObject("GameManager");
  o->addComponent<GameManager>();
  auto* v = o->addComponent<ValuesSettingScript>();
  EnemiesParameters e;  // a row left at its defaults
  // The one field set by hand. It must come back as 50 and not as 75, which the factor of 1.5
  // would give. The other expected numbers rest on the defaults in EnemiesParameters, so changing
  // a default there changes this test.
  e.LODForEnemy = 50;
  v->enemiesParameters = {e};
  w.endBuild();
  EXPECT_FLOAT_EQ(v->TotalHealthTank, 270);
  EXPECT_FLOAT_EQ(v->FiringDistanceTank, 270);
  EXPECT_FLOAT_EQ(v->FiringDistanceTurrets, 150);
  EXPECT_FLOAT_EQ(v->TotalHealthTurrets, 150);
  EXPECT_FLOAT_EQ(v->EnemyMissilePower, 150);
  EXPECT_FLOAT_EQ(v->LODForEnemy, 50);
}

// The legacy selected level picks the enemy row; numbers past either end of the table use the
// nearest row instead of reading outside it.
TEST_F(LevelValues, EnemyRowFollowsTheLegacyLevelAndStaysInsideTheTable) {
  // legacy and level are the inputs, row is the enemy row that must be used, and legacyAfter is
  // the legacy level expected afterwards.
  struct Case {
    int legacy, level, row, legacyAfter;
  };
  const Case cases[] = {
      {6, 2, 5, 6},      // home from level 5, then level 2 from the menu: row of level 6
      {0, 4, 3, 4},      // unset: the level being played, and it is remembered
      {21, 20, 19, 21},  // home from level 20: past the last row
      {0, 0, 0, 0},      // a mission entered with level 0: row -1
  };
  for (const Case& c : cases) {
    Handoff::LegacySelectedLevel = c.legacy;
    Handoff::SelectedLevel = c.level;
    ValuesSettingScript* v = build();
    // The tank health gives the row away. Legacy 6 means row 5 and health 1005, while legacy 21
    // would be row 20 and is held at 19, giving 1019.
    EXPECT_FLOAT_EQ(v->TotalHealthTank, 1000.f + c.row) << c.legacy << " " << c.level;
    EXPECT_EQ(Handoff::LegacySelectedLevel, c.legacyAfter);
    // The object is destroyed and a frame run before the next case, so two sets of level values do
    // not stand side by side in the same world.
    w.destroy(&v->object());
    w.frame(1.0 / 60);
  }
}

TEST_F(LevelValues, HelicopterAndHeightRowsUseTheNearestRow) {
  struct Case {
    int heli;
    float health;
  };
  // Eight rows run from 0 to 7. Helicopter 9 falls back to row 7 with health 800, -1 goes to row 0
  // with 100, and 7 is the last row that exists.
  for (Case c : {Case{9, 800}, Case{-1, 100}, Case{7, 800}}) {
    Handoff::SelectedLevel = 1;
    Handoff::currentSelectedheli = c.heli;
    ValuesSettingScript* v = build();
    EXPECT_FLOAT_EQ(v->PlayerHealth, c.health) << c.heli;
    w.destroy(&v->object());
    w.frame(1.0 / 60);
  }
  ValuesSettingScript* v = build(3, 2);
  v->HeliMinMaxHeight = {{4, 40}, {6, 50}};
  // With two height rows, 25 is held at row 1 (6 to 50) and -1 at row 0 (4 to 40).
  EXPECT_EQ(v->heightRow(25).maxHeliHeight, 50);
  EXPECT_EQ(v->heightRow(-1).MinHeliHeight, 4);
  v->HeliMinMaxHeight.clear();
  EXPECT_EQ(v->heightRow(0).maxHeliHeight, PlayerMinMaxHeight{}.maxHeliHeight)
      << "an empty table gives the defaults";
}

// [SECTION] The table file

class LevelTableFile : public rwtest::WorldTest {
 protected:
  // Each test gets a directory named after itself, so tests running at the same time do not share
  // files. It is removed first because an aborted run may have left one behind. The scene list
  // names the single scene "one", which becomes scene 0.
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("rw_tables_" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    fs::create_directories(dir / "tables");
    std::ofstream(dir / "scenes" / "build.json") << R"({"scenes": ["one"]})";
  }
  void TearDown() override { fs::remove_all(dir); }
  void write(const std::string& name, const std::string& text) {
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before anything loads it.
    std::ofstream(dir / "tables" / (name + ".json")) << text;
  }
  fs::path dir;
};

TEST_F(LevelTableFile, ShippedTablesCoverEveryLevelAndHelicopter) {
  rw::World w;
  // This test does not open the fixture's directory, so the path is looked up in the game's own
  // content.
  auto t = LevelTablesRef::load("tables/level_values");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->enemiesParameters.size(), 20u);
  EXPECT_EQ(t->playerParameters.size(), 8u);
  // This count stops the test when it is wrong, so the loop below never passes on a table that is
  // too short.
  ASSERT_EQ(t->HeliMinMaxHeight.size(), 20u);
  for (auto& h : t->HeliMinMaxHeight) {
    EXPECT_GT(h.MinHeliHeight, 2) << "the mission terrain tops out at 2 m";
    EXPECT_LT(h.MinHeliHeight, h.maxHeliHeight);
  }
  // A row that leaves a field out keeps its default.
  EXPECT_FLOAT_EQ(t->enemiesParameters[0].FiringDistanceWarshipMed, 182);
  EXPECT_FLOAT_EQ(t->playerParameters[0].SlowMissilePrice, 30);
}

TEST_F(LevelTableFile, BadFilesNameTheirFileAndLine) {
  // Two valid tables on one line without a break. A case that uses them is wrong only in its enemy
  // table, and the line numbers stay easy to count.
  const std::string rows = R"("playerParameters": [{}], "HeliMinMaxHeight": [{}])";
  struct Case {
    std::string text;
    std::string error;
  };
  // The file names in the expected texts follow from the position in this list, t0 for the first.
  // Inserting a case in the middle means renumbering the ones after it.
  const Case cases[] = {
      {"{\n" + rows + "\n}", "content/tables/t0.json:1: missing table \"enemiesParameters\""},
      {"{\"enemiesParameters\": [\n{\"TotalHealthTank\": \"lots\"}],\n" + rows + "}",
       "content/tables/t1.json:2: "},
      {"{\"enemiesParameters\": [{}],\n\"playerParameters\": [{},\n{\"PlayerHealth\": 0}],\n"
       "\"HeliMinMaxHeight\": [{}]}",
       "content/tables/t2.json:3: \"PlayerHealth\" must be above 0"},
      {"{\"enemiesParameters\": [{}], \"playerParameters\": [{}],\n\"HeliMinMaxHeight\": [\n"
       "{\"MinHeliHeight\": 70, \"maxHeliHeight\": 60}]}",
       "content/tables/t3.json:3: \"MinHeliHeight\" is above \"maxHeliHeight\""},
      {"{\"enemiesParameters\": [{\"Armour\": 3}],\n" + rows + "}",
       "content/tables/t4.json:1: unknown field \"Armour\""},
      {"{\"enemiesParameters\": [],\n" + rows + "}",
       "content/tables/t5.json:1: table \"enemiesParameters\" is empty"},
  };
  rw::World w;
  w.system<rw::Content>().open(dir);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string name = "t" + std::to_string(i);
    write(name, cases[i].text);
    try {
      LevelTablesRef::load("tables/" + name);
      ADD_FAILURE() << name << " loaded";
    } catch (const rw::ContentError& e) {
      // Searching backwards from position 0 can match only at the start, so this asks whether the
      // message begins with the expected text. The second case uses that to fix just the file and
      // line and leave the wording open.
      EXPECT_EQ(std::string(e.what()).rfind(cases[i].error, 0), 0u) << e.what();
    }
  }
}

TEST_F(LevelTableFile, ABadTableStopsTheSceneLoad) {
  write("broken", R"({"enemiesParameters": [{"TotalHealthTank": true}]})");
  std::ofstream(dir / "scenes" / "one.json") << R"({"objects": [
    {"name": "GameManager", "components": [{"type": "GameManager"},
      {"type": "ValuesSettingScript", "TablesFile": "tables/broken"}]}]})";
  rw::World w;
  auto& content = w.system<rw::Content>();
  content.open(dir);
  // The same Content object that opened the directory serves as the scene source, so the scene and
  // its table both come from the test's files.
  w.setSceneSource(&content);
  try {
    w.loadSceneNow(0);
    ADD_FAILURE() << "loaded";
  } catch (const rw::ContentError& e) {
    const std::string m = e.what();
    // The error has to name both places, the scene line that asked for the table and the line in
    // the table file.
    EXPECT_NE(m.find("one.json:3"), std::string::npos) << m;
    EXPECT_NE(m.find("content/tables/broken.json:1"), std::string::npos) << m;
  }
}

}  // namespace
