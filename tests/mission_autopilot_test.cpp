// The autopilot plays whole missions through the player's own inputs, from a new pilot's
// profile (which opens with the flight school, skipped) to the end of the level; and it presses
// only the HUD buttons a player could press.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/bot/Autopilot.h"
#include "game/frontend/Handoff.h"
#include "game/mission/GameManager.h"
#include "tests/sim_process.h"

namespace fs = std::filesystem;

namespace {

TEST(Autopilot, FinishesTheFirstLevelsFromANewProfile) {
  struct Case {
    int level, seed;
  };
  for (const Case c : {Case{1, 1}, Case{2, 3}, Case{4, 5}}) {
    const fs::path profile = fs::temp_directory_path() / ("rw_bot_" + std::to_string(::getpid()) +
                                                          "_" + std::to_string(c.level));
    fs::remove_all(profile);
    const rwtest::ProcessRun r = rwtest::runSim(
        "--profile " + profile.string() + " --level " + std::to_string(c.level) +
        " --heli 0 --seed " + std::to_string(c.seed) + " --bot --until end --seconds 600 --json");
    fs::remove_all(profile);
    ASSERT_EQ(r.status, 0) << "level " << c.level;
    const auto lines = rwtest::splitLines(r.out);
    ASSERT_FALSE(lines.empty());
    const nlohmann::json summary = nlohmann::json::parse(lines.back(), nullptr, false);
    EXPECT_EQ(summary.value("result", ""), "complete")
        << "level " << c.level << ": " << lines.back();
    EXPECT_EQ(summary.value("level", 0), c.level);
    EXPECT_LT(summary.value("game_seconds", 1e9), 600);
  }
}

// The briefing's start button and the pause panel's resume button, each a HUD button whose click
// sends its number to the controller, shown, hidden, disabled or not interactable.
TEST(Autopilot, PressesOnlyButtonsAPlayerCouldPress) {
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
    rw::prefs().deleteAll();
    rw::prefs().setInt("IsTutorial", 1);
    Handoff::SelectedLevel = 0;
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
  rw::prefs().deleteAll();
}

}  // namespace
