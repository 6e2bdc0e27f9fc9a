// The end of a mission: the cash settlement, level unlock, result panels and their texts, the
// advert and analytics calls, and the level-3 rate dialog, through the simulator on the real
// mission scene; the settlement arithmetic, the tutorial scene and the frame-order corners in
// small hand-built scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/frontend/Handoff.h"
#include "game/mission/GameManager.h"
#include "game/mission/ValuesSettingScript.h"
#include "tests/paths.h"
#include "tests/process_state.h"
#include "tests/sim_run.h"

namespace {

using State = GameManager::GameState;

// [SECTION] Through the simulator

class MissionEndSim : public ::testing::Test {
 protected:
  // Dump lines and the end-of-mission service calls (adverts shown, analytics, store page,
  // toasts), in order, on a fresh profile.
  static std::vector<std::string> run(const std::string& args, const char* script) {
    const rwtest::SimResult r = rwtest::runSimulator("--watch services " + args + " --script " +
                                                     rwtest::fixturePath(script));
    EXPECT_EQ(r.status, 0) << args;
    return r.linesWhere([](const std::string& l) {
      const bool service = l.find("\"service\"") != std::string::npos;
      const bool startUp = l.find("Initialize") != std::string::npos ||
                           l.find("VersionEvent") != std::string::npos ||
                           l.find("HideLargeZorpaBanner") != std::string::npos;
      return l.find("\"expr\"") != std::string::npos || (service && !startUp);
    });
  }
};

TEST_F(MissionEndSim, FailSettlesAtOnceAndShowsThePanelTwoSecondsLater) {
  const std::vector<std::string> expected = {
      R"({"t": 2.016667, "service": "analytics", "call": "LevelFailedEvent", "args": [6]})",
      R"({"t": 2.1, "expr": "state", "value": 1})",
      R"({"t": 2.1, "expr": "pref:dollor", "value": 0})",
      R"({"t": 2.1, "expr": "GameManager.GameFailLevelReward", "value": -15.5})",
      R"({"t": 2.1, "expr": "GameManager.GamePlayePanel.active", "value": false})",
      R"({"t": 3.9, "expr": "GameManager.GameFailPanel.active", "value": false})",
      R"({"t": 4.016667, "service": "ads", "call": "ShowNivraVideoAd", "args": []})",
      R"({"t": 4.016667, "service": "ads", "call": "ShowLargeZorpaBanner", "args": []})",
      R"({"t": 4.1, "expr": "GameManager.GameFailPanel.active", "value": true})",
      R"({"t": 4.1, "expr": "GameManager.DestroyRewardGameOverTxt.text", "value": "+40 $"})",
      R"({"t": 4.1, "expr": "GameManager.AmmoCostGameOvrTxt.text", "value": "-55 $"})",
      R"({"t": 4.1, "expr": "GameManager.TotalLevelRewardFailTxt.text", "value": "-15 $"})",
      R"({"t": 4.1, "expr": "GameManager.TotalRewardGameCompleteTxt.text", "value": "-15.5 $"})",
      R"({"t": 4.1, "expr": "GameManager.TotalDollorGameOvrTxt.text", "value": "0"})",
      R"({"t": 4.1, "expr": "GameManager.TotalGoldGameOvrTxt.text", "value": "7"})",
  };
  EXPECT_EQ(run("--level 6 --pref IsTutorial=1 --pref dollor=10 --pref gold=7", "end_fail.script"),
            expected);
}

TEST_F(MissionEndSim, CompletionPaysLevelAndDestroyRewardsLessAmmunition) {
  const std::vector<std::string> expected = {
      R"({"t": 2.016667, "service": "analytics", "call": "LevelCompleteEvent", "args": [1]})",
      R"({"t": 2.05, "expr": "state", "value": 2})",
      R"({"t": 2.05, "expr": "pref:dollor", "value": 716})",
      R"({"t": 2.05, "expr": "pref:unlockLevels", "value": 2})",
      R"({"t": 2.05, "expr": "GameManager.GameCompleteLevelReward", "value": 616})",
      R"({"t": 2.05, "expr": "GameManager.GameCompletePanel.active", "value": false})",
      R"({"t": 2.133333, "service": "ads", "call": "ShowNivraVideoAd", "args": []})",
      R"({"t": 2.133333, "service": "ads", "call": "ShowLargeZorpaBanner", "args": []})",
      R"({"t": 2.2, "expr": "GameManager.GameCompletePanel.active", "value": true})",
      R"({"t": 2.2, "expr": "GameManager.RewardGoldTxt.text", "value": "+600 $"})",
      R"({"t": 2.2, "expr": "GameManager.DestroyRewardTxtLevComp.text", "value": "+36 $"})",
      R"({"t": 2.2, "expr": "GameManager.AmmoCostTxt.text", "value": "-20 $"})",
      R"({"t": 2.2, "expr": "GameManager.TotalLevelRewardCompleteTxt.text", "value": "616 $"})",
  };
  EXPECT_EQ(run("--level 1 --pref IsTutorial=1 --pref dollor=100 --pref unlockLevels=1 "
                "--handoff LevelReward=600",
                "end_complete.script"),
            expected);
}

// Completing the highest unlocked level opens the next one; an older level, or a profile that
// has not done the tutorial, leaves the number alone.
TEST_F(MissionEndSim, CompletionUnlocksOnlyFromTheHighestLevel) {
  struct Case {
    int level, unlocked, tutorialDone, after;
  };
  for (const Case c : {Case{5, 5, 1, 6}, Case{2, 6, 1, 6}, Case{5, 5, 0, 5}}) {
    const std::string args = "--level " + std::to_string(c.level) +
                             " --pref unlockLevels=" + std::to_string(c.unlocked) +
                             " --pref IsTutorial=" + std::to_string(c.tutorialDone);
    const std::vector<std::string> lines = run(args, "end_complete.script");
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        R"({"t": 2.05, "expr": "pref:unlockLevels", "value": )" +
                            std::to_string(c.after) + "}"),
              lines.end())
        << args;
  }
}

// The first completion of level 3: the rate dialog comes first and play stands still under it
// (the flare gauge holds 0.147494 from 2.1 s to 3 s); the answer lets the completion run, whose
// panel follows 0.1 s later. Five stars open the store page, two thank the player, "later"
// writes no rating.
TEST_F(MissionEndSim, LevelThreeRateDialogHoldsPlayUntilAnswered) {
  const std::vector<std::string> before = {
      R"({"t": 2.1, "expr": "state", "value": 3})",
      R"({"t": 2.1, "expr": "GameManager.RateUsPanel.active", "value": true})",
      R"({"t": 2.1, "expr": "GameManager.GamePlayePanel.active", "value": false})",
      R"({"t": 2.1, "expr": "GameManager.FlareLoadingValue", "value": 0.147494})",
      R"({"t": 3, "expr": "GameManager.FlareLoadingValue", "value": 0.147494})",
  };
  auto after = [](const std::string& rate, bool dialogUp) {
    return std::vector<std::string>{
        R"({"t": 3.016667, "service": "analytics", "call": "LevelCompleteEvent", "args": [3]})",
        R"({"t": 3.05, "expr": "state", "value": 2})",
        R"({"t": 3.05, "expr": "pref:rate", "value": )" + rate + "}",
        R"({"t": 3.05, "expr": "pref:level3rating", "value": 0})",
        R"({"t": 3.05, "expr": "GameManager.GameCompletePanel.active", "value": false})",
        R"({"t": 3.133333, "service": "ads", "call": "ShowNivraVideoAd", "args": []})",
        R"({"t": 3.133333, "service": "ads", "call": "ShowLargeZorpaBanner", "args": []})",
        R"({"t": 3.3, "expr": "GameManager.GameCompletePanel.active", "value": true})",
        R"({"t": 3.3, "expr": "GameManager.RateUsPanel.active", "value": )" +
            std::string(dialogUp ? "true" : "false") + "}",
        R"({"t": 3.3, "expr": "GameManager.FlareLoadingValue", "value": 0.15200236})",
    };
  };
  struct Case {
    const char* script;
    std::vector<std::string> answer;  // service calls of the answer, at 3 s
    std::string rate;
    bool dialogUp;
  };
  const std::vector<Case> cases = {
      {"end_rating_five.script",
       {R"({"t": 3, "service": "url", "call": "OpenURL", "args": ["https://store.example/apps/rotorwing"]})"},
       "1",
       true},
      {"end_rating_two.script",
       {R"({"t": 3, "service": "analytics", "call": "TwoStarEvent", "args": []})",
        R"({"t": 3, "service": "toast", "call": "MakeAToast", "args": ["Thank you for your feedback"]})"},
       "1",
       true},
      {"end_rating_later.script", {}, "null", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::vector<std::string> expected = before;
    expected.insert(expected.end(), c.answer.begin(), c.answer.end());
    for (const std::string& l : after(c.rate, c.dialogUp)) expected.push_back(l);
    EXPECT_EQ(run("--level 3 --pref IsTutorial=1", c.script), expected);
  }
}

// [SECTION] Settlement arithmetic

// The float rule, as a reference for amounts a float holds exactly.
int floatRule(int cash, int income, float cost) {
  const float s = static_cast<float>(cash + income) - cost;
  return s <= 0 ? 0 : static_cast<int>(s);
}

TEST(MissionSettlement, SmallAmountsMatchTheFloatRuleAndLargeOnesKeepEveryUnit) {
  struct Case {
    int cash, income;
    float cost;
  };
  for (const Case c : {Case{10, 40, 55.5f}, Case{100, 636, 20}, Case{0, 0, 0}, Case{5000, 0, 0.25f},
                       Case{1234567, 600, 0.75f}, Case{0, 12, 12}, Case{3, 0, 2.9f}}) {
    EXPECT_EQ(GameManager::settleCash(c.cash, c.income, c.cost),
              floatRule(c.cash, c.income, c.cost))
        << c.cash << " + " << c.income << " - " << c.cost;
  }
  // Past 2^24 a float drops units: 16,777,601 would become 16,777,600.
  EXPECT_EQ(floatRule(16777000, 601, 0), 16777600);
  EXPECT_EQ(GameManager::settleCash(16777000, 601, 0), 16777601);
  EXPECT_EQ(GameManager::settleCash(2000000000, 999, 0.5), 2000000998);
  // Never negative, never past what the store holds.
  EXPECT_EQ(GameManager::settleCash(10, -100, 0), 0);
  EXPECT_EQ(GameManager::settleCash(std::numeric_limits<int>::max(), 600, 0),
            std::numeric_limits<int>::max());
  EXPECT_EQ(GameManager::settleCash(5, 0, std::nan("")), 0);
}

TEST(MissionSettlement, GeneralNumberFormat) {
  struct Case {
    double v;
    const char* text;
  };
  for (const Case c :
       {Case{-15.5, "-15.5"}, Case{616, "616"}, Case{0, "0"},
        Case{static_cast<double>(0.1f), "0.1"}, Case{1234567.5, "1234568"}, Case{-0.25, "-0.25"},
        Case{16777601, "16777601"}, Case{-12345678.5, "-12345678.5"}})
    EXPECT_EQ(GameManager::generalNumber(c.v), c.text) << c.v;
}

// [SECTION] Hand-built scenes

// Scenes by build index, each the same small mission: lets a test open it as the tutorial scene.
class MissionScenes : public rw::SceneSource {
 public:
  int sceneCount() const override { return 4; }
  std::string sceneName(int index) const override { return "scene" + std::to_string(index); }
  int sceneIndex(std::string_view) const override { return -1; }
  void build(rw::World& w, int) override {
    rw::Object* o = w.createObject("GameManager");
    gm = o->addComponent<GameManager>();
    o->addComponent<ValuesSettingScript>();
    for (auto* panel : {&gm->GamePlayePanel, &gm->GameCompletePanel, &gm->GameFailPanel,
                        &gm->RateUsPanel, &gm->Joystick})
      *panel = w.createObject("Panel")->weak();
  }
  GameManager* gm = nullptr;
};

class MissionEnd : public rwtest::WorldTest {
 protected:
  void SetUp() override {
    rw::prefs().setInt("IsTutorial", 1);
    rw::prefs().setInt("dollor", 100);
    rw::prefs().setInt("unlockLevels", 3);
    w.setSceneSource(&scenes);
  }

  GameManager* open(int level, int buildIndex = 2) {
    Handoff::SelectedLevel = level;
    w.loadSceneNow(buildIndex);
    frames(1);
    scenes.gm->OnBtnClick(11);
    return scenes.gm;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) w.frame(1.0 / 60);
  }

  MissionScenes scenes;
  rw::World w;
};

// Inside the tutorial scene the completion changes the state and nothing else.
TEST_F(MissionEnd, CompletionInTheTutorialSceneOnlyChangesTheState) {
  rw::prefs().setInt("unlockLevels", 2);
  GameManager* gm = open(2, 3);
  gm->valuesSettingScript->DestroyReward = 50;
  gm->OnBtnClick(19);
  frames(1);
  EXPECT_EQ(gm->CurrentGameState, State::GameComplete);
  frames(30);
  EXPECT_EQ(rw::prefs().getInt("dollor"), 100);
  EXPECT_EQ(rw::prefs().getInt("unlockLevels"), 2);
  EXPECT_FALSE(gm->GameCompletePanel->activeSelf());
  EXPECT_TRUE(gm->GamePlayePanel->activeSelf());
}

// Fail and completion in one frame on level 3: the fail wins, the rate dialog still opens and
// holds everything, the fail panel included, until it is closed.
TEST_F(MissionEnd, FailWinsButTheLevelThreeDialogStillHoldsPlay) {
  GameManager* gm = open(3);
  gm->valuesSettingScript->PlayerHealth = 0;
  gm->OnBtnClick(19);
  frames(1);
  EXPECT_EQ(gm->CurrentGameState, State::GameFail);
  EXPECT_TRUE(gm->RateUsPanel->activeSelf());
  EXPECT_FLOAT_EQ(w.time().timeScale(), 0);
  frames(200);
  EXPECT_FALSE(gm->GameFailPanel->activeSelf()) << "the 2 s wait stands still";
  gm->starRating(8);
  EXPECT_FLOAT_EQ(w.time().timeScale(), 1);
  frames(125);
  EXPECT_TRUE(gm->GameFailPanel->activeSelf());
  EXPECT_FALSE(gm->GameCompletePanel->activeSelf()) << "a failed mission stays failed";
  EXPECT_EQ(rw::prefs().getInt("unlockLevels"), 3);
}

// A chosen star count is kept only by submitting it; submitting none asks for stars and keeps
// the dialog due.
TEST_F(MissionEnd, SubmittingWithoutStarsKeepsTheDialogDue) {
  GameManager* gm = open(3);
  gm->OnBtnClick(19);
  frames(1);
  gm->starRating(2);
  frames(2);
  EXPECT_EQ(rw::prefs().getInt("level3rating"), 1);
  EXPECT_EQ(gm->CurrentGameState, State::GamePlay);
  EXPECT_FLOAT_EQ(w.time().timeScale(), 0);
  gm->starRating(5);  // three stars: rated and submitted in one tap
  EXPECT_EQ(gm->RateUsValue, 3);
  EXPECT_EQ(rw::prefs().getInt("rate"), 1);
  frames(1);
  EXPECT_EQ(gm->CurrentGameState, State::GameComplete);
  EXPECT_EQ(rw::prefs().getInt("unlockLevels"), 4);
}

// A finished mission brought back into play (the resume button is still reachable by script)
// and ended again settles nothing more.
TEST_F(MissionEnd, AnEndedMissionIsSettledOnce) {
  for (bool fail : {true, false}) {
    SCOPED_TRACE(fail ? "fail" : "complete");
    rw::prefs().setInt("dollor", 100);
    GameManager* gm = open(1);
    gm->valuesSettingScript->DestroyReward = 40;
    if (fail)
      gm->valuesSettingScript->PlayerHealth = 0;
    else
      gm->OnBtnClick(19);
    frames(1);
    const int settled = rw::prefs().getInt("dollor");
    EXPECT_EQ(settled, fail ? 140 : 740);
    gm->OnBtnClick(5);
    gm->OnBtnClick(19);
    frames(2);
    EXPECT_EQ(gm->CurrentGameState, fail ? State::GameFail : State::GameComplete);
    EXPECT_EQ(rw::prefs().getInt("dollor"), settled);
  }
}

}  // namespace
