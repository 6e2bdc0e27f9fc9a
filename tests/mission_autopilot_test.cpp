// The autopilot plays whole missions through the player's own inputs, from a new pilot's
// profile (which opens with the flight school, skipped) to the end of the level; and it presses
// only the HUD buttons a player could press.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/bot/Autopilot.h"
#include "game/mission/GameManager.h"
#include "tests/process_state.h"
#include "tests/sim_run.h"

namespace {

TEST(Autopilot, FinishesTheFirstLevelsFromANewProfile) {
  struct Case {
    int level, seed;
  };
  // Level 5, seed 1 overflies a truck and finds it dead astern, where the turn's sign flips.
  for (const Case c : {Case{1, 1}, Case{2, 3}, Case{4, 5}, Case{5, 1}}) {
    const rwtest::SimResult r =
        rwtest::runSimulator("--level " + std::to_string(c.level) + " --heli 0 --seed " +
                             std::to_string(c.seed) + " --bot --until end --seconds 600 --json");
    ASSERT_EQ(r.status, 0) << "level " << c.level;
    ASSERT_FALSE(r.lines.empty());
    const nlohmann::json& summary = r.summary;
    ASSERT_TRUE(summary.is_object()) << r.lines.back();
    EXPECT_EQ(summary.value("result", ""), "complete")
        << "level " << c.level << ": " << r.lines.back();
    EXPECT_EQ(summary.value("level", 0), c.level);
    EXPECT_LT(summary.value("game_seconds", 1e9), 600);
  }
}

// A new pilot goes through the flight school and the menu, whose level card resets the
// difficulty: the run's own difficulty is the one its mission is flown at, by the card's buttons
// where it has them (the reward follows) and as handed over otherwise.
TEST(Autopilot, FliesTheMissionAtTheDifficultyItWasHanded) {
  struct Case {
    double difficulty;
    int reward;  // level 2's easy, normal and hard rewards; 2.5 has no button and pays easy's
  };
  for (const Case c : {Case{1.0, 300}, Case{1.5, 450}, Case{2.0, 600}, Case{2.5, 300}}) {
    const double d = c.difficulty;
    SCOPED_TRACE(d);
    const rwtest::SimResult r = rwtest::runSimulator(
        "--level 2 --heli 0 --bot --seconds 8 --difficulty " + std::to_string(d) +
        " --dump state --dump handoff:LevelDifficulty --dump handoff:LevelReward");
    ASSERT_EQ(r.status, 0);
    EXPECT_FALSE(r.at(8, "state").is_null());  // in the mission
    EXPECT_DOUBLE_EQ(r.at(8, "handoff:LevelDifficulty").get<double>(), d);
    EXPECT_EQ(r.at(8, "handoff:LevelReward"), c.reward);
  }
}

// The briefing's start button and the pause panel's resume button, each a HUD button whose click
// sends its number to the controller, shown, hidden, disabled or not interactable.
class AutopilotTaps : public rwtest::WorldTest {};

TEST_F(AutopilotTaps, PressesOnlyButtonsAPlayerCouldPress) {
  enum class Block { None, Hidden, NotInteractable, Disabled };
  struct Case {
    MissionButton button;
    Block block;
    GameState expected;
  };
  const Case cases[] = {
      {MissionButton::Start, Block::None, GameState::GamePlay},
      {MissionButton::Start, Block::Hidden, GameState::GameStarting},
      {MissionButton::Start, Block::NotInteractable, GameState::GameStarting},
      {MissionButton::Start, Block::Disabled, GameState::GameStarting},
      {MissionButton::Resume, Block::None, GameState::GamePlay},
      {MissionButton::Resume, Block::Hidden, GameState::GamePause},
      {MissionButton::Resume, Block::NotInteractable, GameState::GamePause},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "button " << static_cast<int>(c.button) << ", block "
                                    << static_cast<int>(c.block));
    rwtest::resetProcessState();
    rw::prefs().setInt("IsTutorial", 1);
    rw::World w;
    w.beginBuild();
    rw::Object* manager = w.createObject("GameManager");
    auto* gm = manager->addComponent<GameManager>();
    rw::Object* hud = w.createObject("HUD");
    rw::Object* panel = w.createObject("Panel", hud);
    (c.button == MissionButton::Start ? gm->MessagePanel : gm->GamePausePanel) = panel->weak();
    rw::Object* btn = w.createObject("Btn", panel);
    auto* b = btn->addComponent<rw::Button>();
    rw::UiCall call;
    call.target = manager->weak();
    call.component = "GameManager";
    call.method = "OnBtnClick";
    call.intArg = static_cast<int>(c.button);
    b->onClick.calls.push_back(call);
    btn->setActive(c.block != Block::Hidden);
    b->interactable = c.block != Block::NotInteractable;
    b->setEnabled(c.block != Block::Disabled);
    w.endBuild();

    w.frame(1.0 / 60);
    if (c.button == MissionButton::Resume) {
      gm->CurrentGameState = GameState::GamePlay;
      gm->IsGamePause = true;
      w.frame(1.0 / 60);
      ASSERT_EQ(gm->CurrentGameState, GameState::GamePause);
    }
    Autopilot::enabled = true;
    w.system<Autopilot>();
    for (int i = 0; i < 90; ++i) w.frame(1.0 / 60);
    Autopilot::enabled = false;
    EXPECT_EQ(gm->CurrentGameState, c.expected);
  }
}

}  // namespace
