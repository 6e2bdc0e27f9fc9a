// Mission objectives in small hand-built scenes: the target lines and their refresh, the
// completion test and the end-of-mission message, checkpoint zones, enemy waves, the warship
// zone and the checkpoint chain with its arrow; the message cycle also through the simulator.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/frontend/Handoff.h"
#include "game/mission/Checkpoint.h"
#include "game/mission/CheckpointController.h"
#include "game/mission/EnemyTargetGameOver.h"
#include "game/mission/GameManager.h"
#include "game/mission/LookAtTargetController.h"
#include "game/mission/NextWaveForLevel.h"
#include "game/mission/TargetCountScript.h"
#include "game/mission/ValuesSettingScript.h"
#include "tests/paths.h"
#include "tests/process_state.h"
#include "tests/sim_run.h"

namespace {

using State = GameManager::GameState;

// A mission controller with the HUD pieces the objectives touch: ten target lines (each a line
// object with its text as child 0), the end-message panel and the checkpoint timer bar.
class Objectives : public rwtest::WorldTest {
 protected:
  void SetUp() override { rw::prefs().setInt("IsTutorial", 1); }

  // `scene` adds objects before the creation steps run (zones are counted at creation).
  void build(int level, const std::function<void(rw::World&)>& scene = {}) {
    w.reset();
    Handoff::SelectedLevel = level;
    Handoff::LegacySelectedLevel = 0;
    w = std::make_unique<rw::World>();
    w->beginBuild();
    rw::Object* o = w->createObject("GameManager");
    gm = o->addComponent<GameManager>();
    v = o->addComponent<ValuesSettingScript>();
    rw::Object* lines = w->createObject("TargetTexts");
    for (int i = 0; i < 10; ++i) {
      rw::Object* line = w->createObject("Line" + std::to_string(i), lines);
      w->createObject("Text", line)->addComponent<rw::Text>();
    }
    gm->TargetTextsActObj = lines->weak();
    rw::Object* msg = w->createObject("GameoverMsgPanel");
    msg->setActive(false);
    gm->GameoverMsgPanel = msg->weak();
    gm->GameOverMsgTxt = w->createObject("Msg", msg)->addComponent<rw::Text>();
    gm->GameOverMsg = {"m0", "m1", "m2", "m3"};
    rw::Object* bar = w->createObject("TargetTimer");
    timer = w->createObject("Timer", bar)->addComponent<rw::Slider>();
    gm->targetWaitTimerbar = bar->weak();
    gm->WaveTextObj = w->createObject("WaveTextObj")->weak();
    gm->WaveTextObj->addComponent<rw::Text>();
    if (scene) scene(*w);
    w->endBuild();
  }
  // The first-enabled steps, then the start button.
  void play() {
    frames(1);
    gm->OnBtnClick(11);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) w->frame(1.0 / 60);
  }
  std::string line(int slot) {
    return gm->TargetTextsActObj->child(slot)->child(0)->getComponent<rw::Text>()->text;
  }
  bool lineShown(int slot) { return gm->TargetTextsActObj->child(slot)->activeSelf(); }

  std::unique_ptr<rw::World> w;
  GameManager* gm = nullptr;
  ValuesSettingScript* v = nullptr;
  rw::Slider* timer = nullptr;
};

// Level 4 asks for six enemy helicopters and nothing else: one line; the sixth kill shows the
// end message, and the mission completes 2 s of game time later.
TEST_F(Objectives, HelicoptersOnlyLevelShowsOneLineAndCompletesTwoSecondsAfterTheLastKill) {
  build(4);
  play();
  frames(1);
  EXPECT_EQ(gm->IndexToActivateTxt, 1);
  EXPECT_EQ(line(0), "Enemies: 0/6");
  EXPECT_TRUE(lineShown(0));
  for (int i = 1; i < 10; ++i) EXPECT_FALSE(lineShown(i)) << i;

  v->enemyHeli = 5;
  frames(1);
  EXPECT_EQ(line(0), "Enemies: 5/6");
  EXPECT_FALSE(gm->GameoverMsgPanel->activeSelf());

  v->enemyHeli = 6;
  frames(1);
  EXPECT_TRUE(gm->GameoverMsgPanel->activeSelf());
  EXPECT_EQ(gm->GameOverMsgTxt->text, "m0");
  int n = 1;
  while (gm->CurrentGameState == State::GamePlay && n < 300) {
    frames(1);
    ++n;
  }
  EXPECT_EQ(gm->CurrentGameState, State::GameComplete);
  EXPECT_NEAR(n / 60.0, 2.0, 2.5 / 60) << "frames from the message to the completion";
  EXPECT_EQ(rw::prefs().getInt("GameOverMsg"), 1);
  frames(150);  // the message sequences started meanwhile all end
  EXPECT_FALSE(gm->GameoverMsgPanel->activeSelf());
}

// Three protected allies take slot 0 (green, with the fixed "Enemies: " prefix); the helicopters
// move to slot 1 under their own label, and crates to collect add the plan line.
TEST_F(Objectives, AlliesTakeSlotZeroAndTheOtherLinesFollowInOrder) {
  build(1);
  v->TotalAllies = 3;
  gm->RequiredSupples = 2;  // two supply carriers registered at their creation
  play();
  frames(2);  // the plan line shows the crate count from the second frame of play
  EXPECT_EQ(gm->IndexToActivateTxt, 3);
  EXPECT_EQ(line(0), "Enemies: 3/3");
  const rw::Color green =
      gm->TargetTextsActObj->child(0)->child(0)->getComponent<rw::Text>()->color;
  EXPECT_EQ(green, (rw::Color{0, 1, 0, 1}));
  EXPECT_EQ(line(1), "Chopers: 0/4");
  EXPECT_EQ(line(2), "Mission Plan: 2");
  EXPECT_TRUE(lineShown(2));
  EXPECT_FALSE(lineShown(3));
  EXPECT_EQ(line(9), "2") << "the last line is overwritten with the crates still to collect";

  gm->TotalAllies = 2;  // a protected ally is lost
  gm->RequiredSupples = 1;
  frames(1);
  EXPECT_EQ(line(0), "Enemies: 2/3");
  EXPECT_EQ(line(9), "1");
  EXPECT_EQ(line(2), "Mission Plan: 2") << "the lines are refreshed before the crate text";
  frames(1);
  EXPECT_EQ(line(2), "Mission Plan: 1");
}

// Only the defence level has the line that says no enemy may get through; it follows the
// helicopters, counts the units still coming and gates nothing (the rule fails the mission).
TEST_F(Objectives, TheDefenceLevelAloneSaysLetNoneThrough) {
  for (const int level : {15, 16, 17}) {
    SCOPED_TRACE("level " + std::to_string(level));
    build(level);
    play();
    frames(1);
    const bool defence = level == 16;
    EXPECT_EQ(gm->IndexToActivateTxt, defence ? 2 : 1);
    EXPECT_EQ(lineShown(1), defence);
    if (!defence) continue;
    EXPECT_EQ(line(1), "Let none through: 0 coming");
    gm->EnemyOnTheWay(true);
    gm->EnemyOnTheWay(true);
    frames(1);
    EXPECT_EQ(line(1), "Let none through: 2 coming");
    v->enemyHeli = 10;
    frames(1);
    EXPECT_TRUE(gm->GameoverMsgPanel->activeSelf()) << "tanks still coming do not hold it up";
  }
}

// Every objective gates completion: with one of them unmet no message appears.
TEST_F(Objectives, CompletionNeedsEveryObjective) {
  struct Case {
    const char* what;
    std::function<void(GameManager&, ValuesSettingScript&)> unmet;
  };
  const std::vector<Case> cases = {
      {"all met", [](GameManager&, ValuesSettingScript&) {}},
      {"a helicopter left", [](GameManager&, ValuesSettingScript& v) { v.enemyHeli = 3; }},
      {"a zone to hold", [](GameManager& g, ValuesSettingScript&) { g.TargetsCounter = 1; }},
      {"a crate to collect", [](GameManager& g, ValuesSettingScript&) { g.RequiredSupples = 1; }},
      {"an ally to bring home",
       [](GameManager& g, ValuesSettingScript&) { g.MinimumAlliesReachTarget = 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build(1);
    play();
    v->enemyHeli = 4;
    c.unmet(*gm, *v);
    frames(1);
    EXPECT_EQ(gm->GameoverMsgPanel->activeSelf(), std::string(c.what) == "all met");
  }
}

// The message index persists and cycles 0..3; a stored 4 (after the last message) or a damaged
// value starts over at 0.
TEST_F(Objectives, EndMessageIndexCyclesAcrossMissions) {
  struct Case {
    int stored;
    const char* shown;
    int storedAfter;
  };
  const std::vector<Case> cases = {{0, "m0", 1}, {3, "m3", 4}, {4, "m0", 1}, {-2, "m0", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    rw::prefs().setInt("GameOverMsg", c.stored);
    build(1);
    play();
    v->enemyHeli = 4;
    frames(1);
    EXPECT_EQ(gm->GameOverMsgTxt->text, c.shown);
    frames(125);
    EXPECT_EQ(gm->CurrentGameState, State::GameComplete);
    EXPECT_EQ(rw::prefs().getInt("GameOverMsg"), c.storedAfter);
  }
}

// A checkpoint zone: leaving it after 4.9 s resets the time held; the full 5 s are needed again.
TEST_F(Objectives, CheckpointZoneNeedsFiveSecondsInOneGo) {
  TargetCountScript* zone = nullptr;
  rw::Collider* player = nullptr;
  rw::Collider* other = nullptr;
  build(1, [&](rw::World& world) {
    rw::Object* z = world.createObject("Zone");
    z->tag = "target";
    zone = z->addComponent<TargetCountScript>();
    rw::Object* p = world.createObject("Player");
    p->tag = "Player";
    player = p->addComponent<rw::BoxCollider>();
    other = world.createObject("Truck")->addComponent<rw::BoxCollider>();
  });
  EXPECT_EQ(gm->TargetsCounter, 1);
  play();
  rw::Object* bar = gm->targetWaitTimerbar->child(0);
  EXPECT_FALSE(bar->activeSelf());

  zone->onTriggerEnter(*other);
  EXPECT_FALSE(zone->IsTimeStart) << "only the player holds a zone";
  zone->onTriggerEnter(*player);
  EXPECT_TRUE(bar->activeSelf());
  frames(294);  // 4.9 s
  EXPECT_NEAR(timer->value, 0.98, 0.005);
  zone->onTriggerExit(*player);
  EXPECT_FLOAT_EQ(zone->daltaTime, 0);
  EXPECT_FLOAT_EQ(timer->value, 0);
  EXPECT_FALSE(bar->activeSelf());
  EXPECT_EQ(gm->TargetsCounter, 1);

  zone->onTriggerEnter(*player);
  frames(294);
  EXPECT_EQ(gm->TargetsCounter, 1) << "the earlier 4.9 s do not count";
  gm->OnBtnClick(1);  // paused: the time held stands still
  frames(30);
  EXPECT_EQ(gm->TargetsCounter, 1);
  gm->OnBtnClick(5);
  rw::Weak<rw::Object> z = zone->object().weak();
  frames(7);
  EXPECT_EQ(gm->TargetsCounter, 0);
  EXPECT_FALSE(z) << "a held zone removes itself";
  EXPECT_FALSE(bar->activeSelf());
  EXPECT_FLOAT_EQ(timer->value, 0);
}

// The wave rules by level: the quota after each release and when nothing is released.
TEST_F(Objectives, WavesFollowEachLevelsQuota) {
  struct Step {
    int k, w;    // enemy helicopters and warships down
    int wave;    // waves released so far
    int target;  // targetEnemies after the frame
  };
  struct Case {
    int level;
    std::vector<int> units;  // units per wave
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      // The first wave at once (target 2), the second at 2 kills (6), the third at 6 (10).
      {8, {2, 4, 4}, {{0, 0, 1, 2}, {1, 0, 1, 2}, {2, 0, 2, 6}, {5, 0, 2, 6}, {6, 0, 3, 10}}},
      // Warship gates: the first wave at once; each later one at the kill quota and at least
      // one (level 9) or two (level 10) warships down. None down holds the wave; more down
      // than needed releases it.
      {9, {2, 4, 4}, {{0, 0, 1, 2}, {2, 0, 1, 2}, {2, 1, 2, 6}, {5, 1, 2, 6}, {6, 3, 3, 10}}},
      {9, {2, 4}, {{0, 0, 1, 2}, {3, 2, 2, 6}}},
      {10, {2, 6, 6}, {{0, 0, 1, 2}, {2, 0, 1, 2}, {2, 1, 1, 2}, {2, 3, 2, 8}, {8, 2, 3, 14}}},
      {11, {3, 3, 3}, {{0, 0, 1, 3}, {3, 0, 2, 6}}},
      // 3, 7, 11, 16 by wave: a double kill past a quota (4 kills at quota 3) releases one
      // wave, and the next waits for its own quota instead of following frame by frame.
      {12,
       {3, 4, 4, 5},
       {{0, 0, 1, 3}, {4, 0, 2, 7}, {4, 0, 2, 7}, {6, 0, 2, 7}, {8, 0, 3, 11}, {12, 0, 4, 16}}},
      // Other levels: as many kills as the released wave has units.
      {5, {3, 2, 4}, {{0, 0, 1, 3}, {2, 0, 1, 3}, {3, 0, 2, 5}, {5, 0, 3, 9}}},
      {21, {3, 2}, {{0, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    NextWaveForLevel* waves = nullptr;
    std::vector<rw::Object*> wave;
    build(c.level, [&](rw::World& world) {
      rw::Object* lvl = world.createObject("Level");
      waves = lvl->addComponent<NextWaveForLevel>();
      for (size_t i = 0; i < c.units.size(); ++i) {
        rw::Object* o = world.createObject("Wave" + std::to_string(i), lvl);
        for (int u = 0; u < c.units[i]; ++u) world.createObject("Heli", o);
        waves->AllWaves.push_back(o->weak());
        wave.push_back(o);
      }
    });
    frames(1);
    for (rw::Object* o : wave) EXPECT_FALSE(o->activeSelf()) << "waves wait for play";
    gm->OnBtnClick(11);
    for (const Step& s : c.steps) {
      SCOPED_TRACE("k " + std::to_string(s.k) + " w " + std::to_string(s.w));
      v->enemyHeli = s.k;
      v->warships = s.w;
      frames(1);
      EXPECT_EQ(waves->WaveIndex, s.wave);
      EXPECT_EQ(waves->targetEnemies, s.target);
      for (size_t i = 0; i < wave.size(); ++i)
        EXPECT_EQ(wave[i]->activeSelf(), static_cast<int>(i) < s.wave) << "wave " << i;
    }
    if (c.level == 8) {
      EXPECT_FALSE(waves->enabled()) << "done after the last wave";
      EXPECT_EQ(gm->WaveTextObj->getComponent<rw::Text>()->text, "Wave 3");
      EXPECT_TRUE(gm->WaveTextObj->activeSelf());
      frames(125);
      EXPECT_FALSE(gm->WaveTextObj->activeSelf()) << "the banner goes after 2 s";
    }
  }
}

// A level object with the wave component but no waves set stays quiet.
TEST_F(Objectives, WavesWithNothingToReleaseDisableThemselves) {
  NextWaveForLevel* waves = nullptr;
  build(8, [&](rw::World& world) {
    waves = world.createObject("Level")->addComponent<NextWaveForLevel>();
  });
  play();
  frames(2);
  EXPECT_FALSE(waves->enabled());
  EXPECT_FALSE(gm->WaveTextObj->activeSelf());
}

// A warship reaching the zone fails the mission; other units do not.
TEST_F(Objectives, WarshipInTheZoneFailsTheMission) {
  EnemyTargetGameOver* zone = nullptr;
  rw::Collider *boat = nullptr, *tank = nullptr;
  build(1, [&](rw::World& world) {
    zone = world.createObject("Harbour")->addComponent<EnemyTargetGameOver>();
    rw::Object* t = world.createObject("Tank");
    t->tag = "tank";
    tank = t->addComponent<rw::BoxCollider>();
    rw::Object* b = world.createObject("Warship");
    b->tag = "warship";
    boat = b->addComponent<rw::BoxCollider>();
  });
  play();
  zone->onTriggerEnter(*tank);
  frames(1);
  EXPECT_EQ(gm->CurrentGameState, State::GamePlay);
  zone->onTriggerEnter(*boat);
  frames(1);
  EXPECT_EQ(gm->CurrentGameState, State::GameFail);
}

// The chain shows one checkpoint at a time with the arrow on it; after the last one the arrow
// goes. A checkpoint touched out of turn does nothing.
TEST_F(Objectives, CheckpointChainAdvancesAndTheArrowFollows) {
  CheckpointController* chain = nullptr;
  LookAtTargetController* arrow = nullptr;
  std::vector<Checkpoint*> cps;
  rw::Collider* flyer = nullptr;
  build(1, [&](rw::World& world) {
    chain = world.createObject("Chain")->addComponent<CheckpointController>();
    arrow = world.createObject("Arrow")->addComponent<LookAtTargetController>();
    chain->Arrow = arrow;
    for (int i = 0; i < 3; ++i) {
      rw::Object* o = world.createObject("Checkpoint" + std::to_string(i));
      o->transform().setPosition(rw::Vec3(0, 0, 50.f * (i + 1)));
      cps.push_back(o->addComponent<Checkpoint>());
      chain->CheckpointsList.push_back(cps.back());
    }
    flyer = world.createObject("Anything")->addComponent<rw::BoxCollider>();
  });
  frames(1);
  auto shown = [&] {
    std::vector<bool> s;
    for (Checkpoint* c : cps) s.push_back(c->object().activeSelf());
    return s;
  };
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(arrow->Target.get(), &cps[0]->object());

  cps[2]->onTriggerEnter(*flyer);  // not the current one: nobody listens
  EXPECT_EQ(chain->CheckpointId, 0);
  cps[0]->onTriggerEnter(*flyer);
  EXPECT_EQ(chain->CheckpointId, 1);
  EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(arrow->Target.get(), &cps[1]->object());
  EXPECT_FALSE(cps[0]->hasListeners());

  cps[1]->onTriggerEnter(*flyer);
  cps[2]->onTriggerEnter(*flyer);
  EXPECT_EQ(chain->CheckpointId, 3);
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
  EXPECT_FALSE(arrow->object().activeSelf());
  EXPECT_FALSE(cps[2]->hasListeners());
}

// The arrow turns towards its target at a rate of damping x frame time, or at once.
TEST_F(Objectives, ArrowTurnsSmoothlyOrAtOnce) {
  build(0);
  rw::Object* target = w->createObject("Target");
  target->transform().setPosition(rw::Vec3(100, 0, 0));  // 90 degrees to the right
  auto* arrow = w->createObject("Arrow")->addComponent<LookAtTargetController>();
  arrow->Target = target->weak();
  frames(1);  // factor 6 / 60: a tenth of the turn
  const rw::Vec3 right(1, 0, 0);
  EXPECT_NEAR(rw::math::angle(arrow->transform().forward(), right), 81, 0.5);
  frames(120);
  EXPECT_NEAR(rw::math::angle(arrow->transform().forward(), right), 0, 0.5);

  target->transform().setPosition(rw::Vec3(0, 0, -100));
  arrow->smooth = false;
  frames(1);
  EXPECT_NEAR(rw::math::angle(arrow->transform().forward(), rw::Vec3(0, 0, -1)), 0, 0.01);
}

// The message cycle on the real mission scene, across a restart.
TEST(ObjectivesSim, EndMessageCyclesAcrossARestart) {
  const rwtest::SimResult r =
      rwtest::runSimulator("--pref IsTutorial=1 --pref GameOverMsg=3 --level 9 --script " +
                           rwtest::fixturePath("objectives_message.script"));
  ASSERT_EQ(r.status, 0);
  const std::vector<std::string> expected = {
      R"({"t": 1.6, "expr": "GameManager.GameoverMsgPanel.active", "value": true})",
      R"({"t": 1.6, "expr": "GameManager.GameOverMsgTxt.text", "value": "Clean work out there. Refuel and stand by."})",
      R"({"t": 3.45, "expr": "state", "value": 3})",
      R"({"t": 3.6, "expr": "state", "value": 2})",
      R"({"t": 3.6, "expr": "pref:GameOverMsg", "value": 4})",
      R"({"t": 3.6, "expr": "GameManager.GameoverMsgPanel.active", "value": false})",
      R"({"t": 5.6, "expr": "GameManager.GameOverMsgTxt.text", "value": "Outstanding flying, pilot! The sector is ours."})",
      R"({"t": 7.6, "expr": "state", "value": 2})",
      R"({"t": 7.6, "expr": "pref:GameOverMsg", "value": 1})",
  };
  EXPECT_EQ(r.lines, expected);
}

}  // namespace
