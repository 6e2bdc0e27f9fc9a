// The main menu through the simulator on the real loader and menu scenes: the new pilot's round
// trip, locks, the dispatcher's ranges, difficulty during a load, back rules, rating, erase and
// the developer reset; the small widgets and the level system in hand-built scenes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/services/ServicesLog.h"
#include "engine/store/Prefs.h"
#include "game/frontend/CashFormat.h"
#include "game/frontend/ColorChanger.h"
#include "game/frontend/Handoff.h"
#include "game/frontend/LevelSystem.h"
#include "game/frontend/MainMenuManagerNew.h"
#include "game/frontend/TutorialManager.h"
#include "game/services/ShowToast.h"
#include "tests/paths.h"
#include "tests/sim_run.h"

namespace {

using nlohmann::json;

// [SECTION] Through the simulator

// Dump lines and service calls of the menu (start-up services left out), in order.
std::vector<std::string> runMenu(const std::string& tag, const std::string& args,
                                 const char* script) {
  // Watching services puts the service calls into the same output as the dumps, so one list can
  // check the order between them.
  const rwtest::SimResult r = rwtest::runSimulator("--watch services " + args + " --script " +
                                                   rwtest::fixturePath(script) + " --json");
  EXPECT_EQ(r.status, 0) << tag << ": " << args;
  std::vector<std::string> kept;
  for (const json& j : r.json) {
    if (!j.is_object()) continue;
    // Output objects are told apart by their key: a dump has "expr", a service call "service", and
    // the run's closing record "result". Anything else is dropped.
    if (j.contains("expr")) {
      kept.push_back(j["expr"].get<std::string>() + "=" + j["value"].dump());
    } else if (j.contains("service")) {
      const std::string call = j["call"];
      // Calls outside this list are ignored, so new ones elsewhere do not break the expected
      // lists. The search for "Star" matches ThreeStarEvent and also LevelStartEvent, because
      // "Start" contains it; the exclusive mission test relies on that.
      if (call == "PlayGameEvent" || call == "ShowInterstitial" || call == "MakeAToast" ||
          call == "OpenURL" || call.find("Star") != std::string::npos)
        kept.push_back(call + j["args"].dump());
    } else if (j.contains("result")) {
      // The closing record adds the scene the run ended in, so the last entry tells whether a load
      // happened.
      kept.push_back("scene=" + j["scene"].dump());
    }
  }
  return kept;
}

TEST(MenuSim, NewPilotPlaysLevelOneAndComesBackToLevelTwo) {
  const std::string page = "ui:Canvas/EpisodesPanel/LevelList/Pages/Page1";
  // The opening lines are the first-run profile: tutorial not done, 5,000 cash and only level 1
  // open. The reward is 250 x 10 = 2,500.
  const std::vector<std::string> expected = {
      "pref:IsTutorial=0",
      "pref:Controller=1",
      "pref:dollor=5000",
      "pref:unlockLevels=1",
      page + "/Level1.interactable=true",
      page + "/Level2.interactable=false",
      "PlayGameEvent[]",
      "ShowInterstitial[]",
      "handoff:SelectedLevel=1",
      "handoff:LevelReward=2500",  // ten times the easy reward of the newest level
      "ui:Canvas/EpisodesPanel/MissionDetailPnl.active=true",
      "state=4",
  };
  // The two halves of the journey are compared separately: a prefix of fixed length here, and
  // further down everything from the first "state=2" on.
  std::vector<std::string> got =
      runMenu("journey", "--scene 0 --seed 1 --seconds 210", "menu_journey.script");
  // The flight school's skip and the mission's own adverts sit between; compare the ends.
  ASSERT_GE(got.size(), expected.size());
  // The size check above must stay fatal, since this copy would read past the end of a shorter
  // list.
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + expected.size()), expected);
  // After the first mission the unlocked level has moved from 1 to 2: level 2 can be pressed and
  // carries the newest mark, while level 3 stays locked.
  const std::vector<std::string> tail = {
      "state=2",
      "pref:unlockLevels=2",
      "ui:Canvas/EpisodesPanel.active=true",
      page + ".active=true",
      page + "/Level2.interactable=true",
      page + "/Level2/Newest.active=true",
      page + "/Level3.interactable=false",
      "PlayGameEvent[]",
      "ShowInterstitial[]",
      "handoff:SelectedLevel=2",
      "state=4",
      "scene=2",
  };
  std::vector<std::string> end;
  // rfind with position 0 tests for a prefix. Once the first "state=2" is found the list is no
  // longer empty, so all later lines are kept, and any extra line after it fails the test.
  for (const std::string& l : got)
    if (l.rfind("state=2", 0) == 0 || !end.empty()) end.push_back(l);
  EXPECT_EQ(end, tail);
}

TEST(MenuSim, ExclusiveMissionThreeLoadsLevelThreeAtDifficultyFive) {
  // The run is told to end once scene 2 is reached, with 5 s as the upper limit. The unlock of 10
  // is set directly so that no earlier levels need playing.
  const std::vector<std::string> got = runMenu(
      "excl", "--scene 1 --pref IsTutorial=1 --pref unlockLevels=10 --until scene:2 --seconds 5",
      "menu_exclusive.script");
  const std::vector<std::string> expected = {"PlayGameEvent[]",
                                             "ShowInterstitial[]",
                                             "LevelStartEvent[3]",
                                             "handoff:SelectedLevel=3",
                                             "handoff:LevelDifficulty=5",
                                             "handoff:LevelReward=350",
                                             "scene=2"};
  EXPECT_EQ(got, expected);
}

// Home from level 5 leaves the older menu's level at 6; the level picked next in this menu is the
// one whose enemy values the mission reads.
TEST(MenuSim, PickedLevelIsTheOneTheMissionReadsItsEnemiesFor) {
  // The older menu's level is seeded with 6. Number 602 picks level 2 (600 + 2), and that pick
  // must overwrite the stale 6 as well.
  const rwtest::SimResult r = rwtest::runSimulator(
      "--scene 1 --seconds 0.5 --pref unlockLevels=5 --handoff MainMenuManager.SelectedLevel=6",
      rwtest::withScript(
          "0.2 menu 9\n0.3 menu 602\n0.4 dump handoff:MainMenuManager.SelectedLevel\n"));
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.at(0.4, "handoff:MainMenuManager.SelectedLevel"), 2);
}

TEST(MenuSim, LocksFollowTheUnlockedLevel) {
  struct Case {
    int unlock;
    bool level7, level8, chapter2, chapter1Mark, excl0, excl1, excl2;
  };
  const std::string excl = "ui:Canvas/SpecialMissionsPanel/Missions/Mission";
  const std::string ch = "ui:Canvas/EpisodesActPanel/Pages/Page1/Chapter";
  const std::string lv = "ui:Canvas/EpisodesPanel/LevelList/Pages/Page2/Level";
  // With unlock 7, level 7 opens and level 8 does not, chapter 2 opens, chapter 1 gets its mark,
  // and the first two special missions open. With unlock 1 all of these are still locked.
  for (const Case c : {Case{1, false, false, false, false, false, false, false},
                       Case{7, true, false, true, true, true, true, false}}) {
    // The dump order must match the order of the expected list below, because values are compared
    // by position and carry no names.
    std::string args = "--scene 1 --seconds 0.5 --pref unlockLevels=" + std::to_string(c.unlock);
    for (const std::string& e :
         {lv + "7.interactable", lv + "8.interactable", ch + "2.interactable", ch + "1/Mark.active",
          excl + "1.interactable", excl + "2.interactable", excl + "3.interactable",
          excl + "4.interactable"})
      args += " --dump " + e;
    // The chapter screen is opened so its marks are on screen.
    const rwtest::SimResult r = rwtest::runSimulator(
        args, rwtest::withScript("0.2 call MainMenuManagerNew.ShowChapters\n"));
    std::vector<bool> v;
    // Converting a value that is not a boolean throws, so a mistyped or missing widget path fails
    // the test instead of counting as false.
    for (const json& j : r.json)
      if (j.is_object() && j.contains("expr")) v.push_back(j["value"]);
    // The fixed false at the end is the fourth special mission, which is locked in both cases.
    const std::vector<bool> expected = {c.level7, c.level8, c.chapter2, c.chapter1Mark,
                                        c.excl0,  c.excl1,  c.excl2,    false};
    EXPECT_EQ(v, expected) << "unlockLevels " << c.unlock;
  }
}

TEST(MenuSim, OutOfRangeNumbersDoNothing) {
  // Each line is the untouched value: level 1, no load running, first page, detail panel closed,
  // first helicopter. Ending in scene 1 confirms that no load began later either.
  const std::vector<std::string> expected = {
      "handoff:SelectedLevel=1",
      "MainMenuManagerNew.IsLoading=false",
      "MainMenuManagerNew.EpisodesPageIndex=0",
      "ui:Canvas/EpisodesPanel/MissionDetailPnl.active=false",
      "MainMenuManagerNew.SelectedHeli=0",
      "scene=1"};
  EXPECT_EQ(runMenu("ranges", "--scene 1 --seconds 1.5", "menu_ranges.script"), expected);
}

TEST(MenuSim, DifficultyDuringTheLoadStartsNoSecondLoad) {
  // Starting a mission makes one PlayGameEvent and one ShowInterstitial call. A second load would
  // repeat the pair and break the exact match, while the new difficulty and reward must still get
  // through.
  const std::vector<std::string> expected = {
      "PlayGameEvent[]",
      "ShowInterstitial[]",
      "handoff:LevelDifficulty=2",
      "handoff:LevelReward=5000",  // hard reward (250 x 2) of the newest level, ten times
      "ui:Canvas/EpisodesPanel/MissionDetailPnl/Card/missionRewardsTxt.text=\"5,000\"",
      "scene=2"};
  EXPECT_EQ(
      runMenu("diff", "--scene 1 --pref IsTutorial=1 --seconds 1.6", "menu_difficulty.script"),
      expected);
}

TEST(MenuSim, BackRules) {
  // Closing a panel is checked together with what should show again behind it, so a panel that
  // closes onto an empty screen fails too.
  const std::vector<std::string> expected = {
      "ui:Canvas/QuitPanel.active=true",
      "ui:Canvas/MainMenuPanel.active=false",
      "ui:Canvas/QuitPanel.active=false",
      "ui:Canvas/MainMenuPanel/Main_Bottom_Bar.active=true",
      "ui:Canvas/SpecialMissionsPanel.active=false",
      "ui:Canvas/MainMenuPanel.active=true",
      "ui:Canvas/SettingPanel.active=false",  // Escape is the back button
      "ui:Canvas/MainMenuPanel.active=true",
      "scene=1"};
  EXPECT_EQ(runMenu("back", "--scene 1 --seconds 1.5", "menu_back.script"), expected);
}

TEST(MenuSim, RatingPaths) {
  // One script walks three paths. With no stars there is a toast and the panel stays open; three
  // stars bring thanks and close it; the last path opens the store page and also closes it.
  const std::vector<std::string> expected = {"MakeAToast[\"Please select the stars for rating\"]",
                                             "ui:Canvas/RateUsPanel.active=true",
                                             "ThreeStarEvent[]",
                                             "MakeAToast[\"Thank you for your feedback\"]",
                                             "ui:Canvas/RateUsPanel.active=false",
                                             "pref:rate=1",
                                             "OpenURL[\"https://store.example/apps/rotorwing\"]",
                                             "ui:Canvas/RateUsPanel.active=false",
                                             "scene=1"};
  EXPECT_EQ(runMenu("rate", "--scene 1 --seconds 1.5", "menu_rating.script"), expected);
}

TEST(MenuSim, DeveloperResetNeedsTheDeveloperOptionAndEraseStartsOver) {
  // Without the option "26" leaves the profile alone; "55" erases it to a first run.
  EXPECT_EQ(
      runMenu("reset", "--scene 1 --seconds 1.5 --pref dollor=123 --pref unlockLevels=4",
              "menu_reset.script"),
      (std::vector<std::string>{
          "pref:dollor=123", "pref:dollor=5000", "pref:unlockLevels=1",
          "ui:Canvas/MainMenuPanel/Main_UPer_Bar/Currency/TotalDollorsMainMenuTxt.text=\"5,000\"",
          "scene=1"}));
  // The same number 26, now with the developer option set, fills the profile: 500 gold, 9,900,000
  // cash and level 20 open.
  const rwtest::SimResult r = rwtest::runSimulator(
      "--scene 1 --pref dev=1 --seconds 1 --dump pref:gold "
      "--dump ui:Canvas/MainMenuPanel/Main_UPer_Bar/Currency/TotalDollorsMainMenuTxt.text "
      "--dump ui:Canvas/congratsPanel.active --dump ui:Canvas/EpisodesPanel/LevelList/Pages/"
      "Page4/Level20.interactable",
      rwtest::withScript("0.5 menu 26\n"));
  std::vector<json> v;
  for (const json& j : r.json)
    if (j.is_object() && j.contains("expr")) v.push_back(j["value"]);
  // The values follow the order of the --dump options: gold, cash text, congratulations panel,
  // level 20 button.
  EXPECT_EQ(v, (std::vector<json>{500, "9,900,000", true, true}));
}

TEST(MenuSim, StartUpPanelsByProgress) {
  struct Case {
    std::string prefs;
    bool congrats, rating;
  };
  // The congratulations appear at 21, one past level 20. The rating panel appears at 20, unless a
  // rating is already stored, and a new profile sees neither.
  for (const Case& c : {Case{"", false, false}, Case{"--pref unlockLevels=21", true, false},
                        Case{"--pref unlockLevels=20", false, true},
                        Case{"--pref unlockLevels=20 --pref rate=1", false, false}}) {
    const rwtest::SimResult r = rwtest::runSimulator(
        "--scene 1 --seconds 0.7 " + c.prefs +
        " --dump ui:Canvas/congratsPanel.active --dump ui:Canvas/RateUsPanel.active"
        " --dump ui:Canvas/MainMenuPanel.active --dump ui:Canvas/EpisodesPanel.active");
    std::vector<json> v;
    for (const json& j : r.json)
      if (j.is_object() && j.contains("expr")) v.push_back(j["value"]);
    // The last two values are the same in every case: the main menu stays active and the level
    // list stays closed.
    EXPECT_EQ(v, (std::vector<json>{c.congrats, c.rating, true, false})) << c.prefs;
  }
}

// [SECTION] Hand-built scenes

class MenuWorld : public ::testing::Test {
 protected:
  // Preferences and the service log are shared by the whole process, so they are emptied here;
  // otherwise a test could read what an earlier one stored.
  void SetUp() override {
    rw::prefs().deleteAll();
    rw::ServicesLog::clear();
  }
  void TearDown() override { rw::prefs().deleteAll(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) w.frame(1.0 / 60);
  }
  // The test framework builds a new fixture for each test, so no objects carry over from one test
  // to the next.
  rw::World w;
};

TEST_F(MenuWorld, LevelTwentyOneAnnouncesMoreLevelsAndLoadsNothing) {
  rw::Object* o = w.createObject("Menu");
  o->addComponent<ShowToast>();
  MainMenuManagerNew* m = o->addComponent<MainMenuManagerNew>();
  // Level 21 gets a details entry of its own, so the refusal cannot come from a list that is too
  // short.
  m->missionDetails.resize(21);
  frames(1);
  // A value other than 1 or 21 shows a change in either direction.
  Handoff::SelectedLevel = 4;
  m->OnBtnClick("621");
  // A full second of frames gives a delayed load time to show itself before the checks.
  frames(60);
  EXPECT_EQ(Handoff::SelectedLevel, 4);
  EXPECT_FALSE(m->IsLoading);
  // This must be fatal, because back() on an empty log is undefined.
  ASSERT_FALSE(rw::ServicesLog::entries().empty());
  EXPECT_EQ(rw::ServicesLog::entries().back().args, json::array({"More Levels are COMING SOON"}));
}

TEST_F(MenuWorld, ATutorialManagerOfAnEarlierMenuCountsAsNone) {
  rw::Object* first = w.createObject("Guide");
  first->addComponent<TutorialManager>();
  frames(1);
  w.destroy(first);
  frames(1);
  // The static instance outlives the menu that set it. After the first manager is destroyed the
  // second must take its place and not see the slot as occupied.
  TutorialManager* second = w.createObject("Guide")->addComponent<TutorialManager>();
  frames(1);
  EXPECT_EQ(TutorialManager::instance.get(), second);
}

TEST_F(MenuWorld, FirstHighlightPaintsButtonZeroNormalAndTheNewOneHighlighted) {
  ColorChanger* c = w.createObject("Strip")->addComponent<ColorChanger>();
  // There are four buttons but five colours in each list, all the same, so comparing with index 0
  // is enough for any button.
  c->originalColor = std::vector<rw::Color>(5, rw::Color{0.1f, 0.1f, 0.1f, 1});
  c->highlightedColor = std::vector<rw::Color>(5, rw::Color{1, 0.8f, 0, 1});
  std::vector<rw::Image*> faces;
  for (int i = 0; i < 4; ++i) {
    faces.push_back(w.createObject("Btn")->addComponent<rw::Image>());
    btnAttributes b;
    b.heliBtn = faces.back();
    c->btnChanges.push_back(b);
  }
  // Both are static and keep their values between tests, so the highlight must be put back to
  // button 0 before the first change.
  ColorChanger::pre = ColorChanger::current = 0;
  c->changeBtnNumber(3);
  EXPECT_EQ(faces[0]->color, c->originalColor[0]);
  EXPECT_EQ(faces[3]->color, c->highlightedColor[0]);
  // Here the old and the new button are the same, so painting the old one normal must not undo the
  // highlight.
  c->changeBtnNumber(3);  // the same button again stays highlighted
  EXPECT_EQ(faces[3]->color, c->highlightedColor[0]);
  c->changeBtnNumber(99);  // no such button: the old one goes back to normal, nothing else
  EXPECT_EQ(faces[3]->color, c->originalColor[0]);
}

TEST_F(MenuWorld, LevelSystemAdvancesOnlyTheLevelItStandsAt) {
  rw::Object* o = w.createObject("Levels");
  LevelSystem* ls = o->addComponent<LevelSystem>();
  rw::Text* done = w.createObject("Done")->addComponent<rw::Text>();
  ls->CompleteMessage = done;
  for (int i = 0; i < 3; ++i) {
    rw::Object* l = w.createObject("L" + std::to_string(i + 1));
    l->setActive(false);
    // The list holds weak references; the world keeps the level objects alive.
    ls->Levels.push_back(l->weak());
  }
  ls->ActivateLevel();  // no "Level" yet: the first
  EXPECT_TRUE(ls->Levels[0]->activeSelf());
  rw::prefs().setInt("Level", 9);
  ls->ActivateLevel();  // past the objects: nothing, no crash
  rw::prefs().setInt("Level", 3);
  // The stored level is 3, so completing 3 matches: the message is set, "Level3" is marked
  // unlocked and the level moves to 4.
  ls->GameCompletDialog(3);
  EXPECT_EQ(done->text, "Level 3 Complete");
  EXPECT_EQ(rw::prefs().getString("Level3"), "unlocked");
  EXPECT_EQ(rw::prefs().getInt("Level"), 4);
  // The stored level is now 4, so 2 does not match: the level stays put and no "Level2" key is
  // written.
  ls->GameCompletDialog(2);  // a replay moves nothing
  EXPECT_EQ(rw::prefs().getInt("Level"), 4);
  EXPECT_FALSE(rw::prefs().hasKey("Level2"));
}

// The cases sit at the edges of grouping: 999 needs no comma, 9,900,000 needs two, and a minus
// sign does not count as a digit.
TEST(CashFormat, GroupsThousands) {
  EXPECT_EQ(formatCash(0), "0");
  EXPECT_EQ(formatCash(999), "999");
  EXPECT_EQ(formatCash(5000), "5,000");
  EXPECT_EQ(formatCash(9900000), "9,900,000");
  EXPECT_EQ(formatCash(-1234), "-1,234");
}

}  // namespace
