// The flight-school course in small hand-built scenes: the start line and the four gates in their
// order, the panels and buttons of the course, and the instruction cards that hold the mission
// until a tap. The whole course in the mission scene is flown through the simulator at the end.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Globals.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/mission/GameManager.h"
#include "game/mission/InstructionsScript.h"
#include "game/mission/tutorial/CheckPointController.h"
#include "game/mission/tutorial/GamePlayTutorial.h"
#include "game/player/HelicopterController.h"
#include "tests/paths.h"
#include "tests/process_state.h"
#include "tests/sim_run.h"

#include <nlohmann/json.hpp>

using GameState = GameManager::GameState;
using nlohmann::json;

namespace {

// Fixture for the course scenes. build() lays out a player, the course object and the start line
// with four gates. The tests then hand a gate's collider straight to the checker's onTriggerEnter,
// so no physics step has to move the player through it.
class TutorialCourse : public rwtest::WorldTest {
 protected:
  // Objects made here start switched off, so a later check that one is active proves the course
  // switched it on.
  rw::Object* hidden(const char* name) {
    rw::Object* o = w.createObject(name);
    o->setActive(false);
    return o;
  }
  // A gate object with a trigger box and the course's tag.
  rw::BoxCollider* gate(const char* name, const char* tag, bool active) {
    // The tag, not the name, differs in kind between the start line ("Barrier") and the gates
    // ("CheckF", "CheckD", "CheckL", "CheckR"). Give a new gate its own tag.
    rw::Object* o = w.createObject(name);
    o->tag = tag;
    auto* c = o->addComponent<rw::BoxCollider>();
    c->isTrigger = true;
    o->setActive(active);
    return c;
  }

  // With withHeli or withTutorial false, heli or tut stays null and the matching part of the scene
  // is left out. Preferences a test depends on must be written before this call, because the first
  // frame already runs inside it.
  void build(bool withHeli = true, bool withTutorial = true) {
    w.beginBuild();
    rw::Object* player = w.createObject("Player");
    player->tag = "Player";
    if (withHeli) {
      heli = player->addComponent<HelicopterController>();
      heli->setEnabled(false);  // as in the mission scene: another controller flies
    }
    if (withTutorial) {
      rw::Object* course = w.createObject("Course");
      tut = course->addComponent<GamePlayTutorial>();
      rw::Object* panel = hidden("TutorialPanel");
      // The backdrop is an Image on the panel object itself, so a test can tell "image disabled"
      // from "panel object inactive".
      backdrop = panel->addComponent<rw::Image>();
      tut->tutorialPanel = panel->weak();
      tut->gameplayPanel = w.createObject("GamePlayePanel")->weak();
      tut->startbtn = w.createObject("StartBtn")->weak();
      tut->startbtnArrow = w.createObject("StartArrow")->weak();
      tut->forwardbtn = hidden("ForwardBtn")->weak();
      tut->congratsPanel = hidden("Congrats")->weak();
      tut->groundTarget1 = hidden("Target")->weak();
      tut->guidedMissileBtn = hidden("MissileBtn")->weak();
    }
    barrier = gate("StartLine", "Barrier", true);
    front = gate("GateF", "CheckF", false);
    down = gate("GateD", "CheckD", false);
    left = gate("GateL", "CheckL", false);
    right = gate("GateR", "CheckR", false);
    // The gates are made after the course component, so its references to them are filled in here,
    // still ahead of endBuild() and the first frame.
    if (tut) {
      tut->checkpointfront = front->object().weak();
      tut->checkpointdown = down->object().weak();
      tut->checkpointleft = left->object().weak();
      tut->checkpointright = right->object().weak();
    }
    w.endBuild();
    // The checker is not part of the hand-built scene: the course adds it to the player. That is
    // why it is looked up only after this frame, and why it stays null when the scene has no
    // course.
    w.frame(1.0 / 60);
    checker = player->getComponent<CheckPointController>();
  }

  bool on(rw::BoxCollider* c) const { return c->object().activeSelf(); }
  // An empty or expired reference also counts as off. A check that something is off therefore
  // passes for an unassigned field too, while a check that it is on needs a live object.
  bool on(const rw::Weak<rw::Object>& o) const { return o && o->activeSelf(); }

  // The pointers below refer to objects and components created in this world. They are null until
  // build() fills them.
  rw::World w;
  HelicopterController* heli = nullptr;
  GamePlayTutorial* tut = nullptr;
  CheckPointController* checker = nullptr;
  rw::Image* backdrop = nullptr;
  rw::BoxCollider *barrier = nullptr, *front = nullptr, *down = nullptr, *left = nullptr,
                  *right = nullptr;
};

TEST_F(TutorialCourse, GatesOpenOneAfterAnotherAndEndInTheCongratulation) {
  build();
  ASSERT_TRUE(checker) << "the course puts the gate checker on the player";
  EXPECT_EQ(GamePlayTutorial::instance.get(), tut);
  // Forward flight is switched on by hand so that its being off after the last gate is a visible
  // change and not just the starting value.
  heli->forward = true;

  tut->startPanelActivation();
  EXPECT_FALSE(on(tut->gameplayPanel));
  EXPECT_TRUE(on(tut->tutorialPanel));
  tut->hideStartbtn();
  EXPECT_TRUE(on(tut->tutorialPanel)) << "the panel stays, only its backdrop goes";
  EXPECT_FALSE(backdrop->enabled());
  EXPECT_FALSE(on(tut->startbtn));
  EXPECT_FALSE(on(tut->startbtnArrow));

  // The start line opens only the first gate. The second must still be closed here, or the player
  // could take the gates out of order.
  checker->onTriggerEnter(*barrier);
  EXPECT_TRUE(heli->startPosition);
  EXPECT_TRUE(on(tut->forwardbtn));
  EXPECT_TRUE(on(front));
  EXPECT_FALSE(on(down));

  // One touch in the course: the gate that is entered and the gate that must open because of it.
  struct Step {
    rw::BoxCollider* touched;
    rw::BoxCollider* next;  // null: the last gate
  };
  // Each row's next gate is the following row's touched gate. Touching front hides front and opens
  // down, and so on until right, which opens nothing and brings up the congratulation instead.
  const std::vector<Step> steps = {{front, down}, {down, left}, {left, right}, {right, nullptr}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.touched->object().name);
    checker->onTriggerEnter(*s.touched);
    EXPECT_FALSE(on(s.touched)) << "a touched gate hides itself";
    if (s.next) {
      EXPECT_TRUE(on(s.next));
    }
    // Checked on every step, so the panel has to stay hidden through the first three gates and
    // appear exactly at the fourth.
    EXPECT_EQ(on(tut->congratsPanel), s.next == nullptr);
  }
  EXPECT_FALSE(heli->forward) << "forward flight stops at the last gate";
  EXPECT_TRUE(heli->startPosition);

  // The step after the congratulation swaps that panel for the missile button and the ground
  // target, both of which build() created hidden.
  tut->startFightingTutorial();
  EXPECT_FALSE(on(tut->congratsPanel));
  EXPECT_TRUE(on(tut->guidedMissileBtn));
  EXPECT_TRUE(on(tut->groundTarget1));
}

// "IsTutorial" 0: the start line opens the course; 1: it only sets the start flag.
class StartLine : public TutorialCourse, public ::testing::WithParamInterface<int> {};

TEST_P(StartLine, ShowsTheCourseOnlyWhileTheTutorialRuns) {
  const bool running = GetParam() == 0;
  // Written before build() so that the course finds the value from its first frame.
  rw::prefs().setInt("IsTutorial", GetParam());
  build();
  checker->onTriggerEnter(*barrier);
  EXPECT_TRUE(heli->startPosition) << "the start flag is set either way";
  EXPECT_EQ(on(front), running);
  EXPECT_EQ(on(tut->forwardbtn), running);
  // The take-off button only acts while the tutorial runs.
  tut->hideStartbtn();
  // With 0 the button and the backdrop go away; with 1 the same call leaves both as build() made
  // them. The panel object was never shown in this test, so the backdrop is judged by its own
  // enabled flag.
  EXPECT_EQ(on(tut->startbtn), !running);
  EXPECT_EQ(backdrop->enabled(), !running);
}

INSTANTIATE_TEST_SUITE_P(IsTutorial, StartLine, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           // Gives the two runs readable names, Running for 0 and Done for 1, in
                           // place of an index.
                           return std::string(info.param == 0 ? "Running" : "Done");
                         });

TEST_F(TutorialCourse, GatesWorkWithoutTheCourseOrTheFlightModel) {
  // A gate in a scene with no course controller and no primary flight controller: the gate still
  // hides, nothing else is reached.
  build(/*withHeli=*/false, /*withTutorial=*/false);
  rw::Object* player = w.findWithTag("Player");
  // No course exists to add the checker, so the test adds it to the player itself.
  checker = player->addComponent<CheckPointController>();
  // With no course nothing opens the first gate either. It is switched on by hand so that finding
  // it off afterwards shows that the touch hid it.
  front->object().setActive(true);
  checker->onTriggerEnter(*barrier);
  checker->onTriggerEnter(*front);
  EXPECT_FALSE(on(front));
  EXPECT_FALSE(on(down));
}

TEST_F(TutorialCourse, FirstEnabledCourseStaysTheInstance) {
  build();
  rw::Object* other = w.createObject("Second");
  auto* second = other->addComponent<GamePlayTutorial>();
  // The frame gives the second course its chance to start up. Without it the check would pass
  // simply because that component had not run yet.
  w.frame(1.0 / 60);
  EXPECT_EQ(GamePlayTutorial::instance.get(), tut);
  EXPECT_NE(GamePlayTutorial::instance.get(), second);
}

TEST_F(TutorialCourse, SkipMarksTheTutorialDone) {
  build();
  tut->skipTutorial();
  // The fallback is 0, so a key that was never written fails the test instead of passing as done.
  EXPECT_EQ(rw::prefs().getInt("IsTutorial", 0), 1);
}

TEST(TutorialCounter, EnemyDamageReachesItByName) {
  // Enemy damage raises the counter through the process-wide value, not through this class.
  const int before = GamePlayTutorial::enemyCount;
  ASSERT_TRUE(rw::ProcessValues::has("GamePlayTutorial.enemyCount"));
  // Process values travel as text. The new number is written as a string and must come back
  // through the class's own integer.
  rw::ProcessValues::set("GamePlayTutorial.enemyCount", std::to_string(before + 1));
  EXPECT_EQ(GamePlayTutorial::enemyCount, before + 1);
  GamePlayTutorial::enemyCount = before;
}

// [SECTION] Instruction cards

class InstructionCards : public rwtest::WorldTest {
 protected:
  // The profile value goes in before the world is built because the script's start-up decides from
  // it whether to show cards: 1 gives cards, 4 gives none. The cards are created active, so
  // finding them hidden after build() is the script's doing, whereas the alert starts hidden.
  void build(int cards, int lastLevel = 1) {
    rw::prefs().setInt("lastlevelplayed", lastLevel);
    w.beginBuild();
    gm = w.createObject("GameManager")->addComponent<GameManager>();
    rw::Object* holder = w.createObject("Cards");
    ins = holder->addComponent<InstructionsScript>();
    ins->InstructionsPanel = w.createObject("Panel")->weak();
    for (int i = 0; i < cards; ++i)
      ins->Instructions.push_back(w.createObject("Card" + std::to_string(i))->weak());
    alert = w.createObject("Alert");
    alert->setActive(false);
    ins->MissileAlert = alert->weak();
    w.endBuild();
    w.frame(1.0 / 60);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) w.frame(1.0 / 60);
  }
  // Press and release are both fed before a single frame, so the script sees a complete tap within
  // one frame. That frame also advances the clock by 1/60 s.
  void tap() {
    auto& in = w.system<rw::Input>();
    in.feedMouseButton(0, true);
    in.feedMouseButton(0, false);
    frames(1);
  }
  bool card(int i) const { return ins->Instructions[i]->activeSelf(); }

  rw::World w;
  GameManager* gm = nullptr;
  InstructionsScript* ins = nullptr;
  rw::Object* alert = nullptr;
};

// Walks each card through the whole cycle: play runs for a short delay, the card appears and puts
// the state back to GameStarting, and a tap returns it to GamePlay.
TEST_F(InstructionCards, EachCardHoldsTheMissionUntilATap) {
  build(3);
  EXPECT_TRUE(ins->IsShowInstructions);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(card(i)) << "every card hidden at start";
  ASSERT_EQ(gm->CurrentGameState, GameState::GameStarting);
  tap();
  EXPECT_EQ(gm->CurrentGameState, GameState::GameStarting) << "a tap on the briefing is not a card";

  // The test starts play itself. Cards are timed only from here, which is why the earlier tap
  // changed nothing.
  gm->CurrentGameState = GameState::GamePlay;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    frames(3);  // 0.05 s of play: not yet
    EXPECT_EQ(gm->CurrentGameState, GameState::GamePlay);
    EXPECT_FALSE(card(i));
    // Three frames are 0.05 s and seven are about 0.117 s, so the delay before a card must end
    // between those two times. Changing the script's delay beyond that window breaks these counts.
    frames(4);
    EXPECT_EQ(gm->CurrentGameState, GameState::GameStarting);
    EXPECT_TRUE(card(i));
    frames(30);
    EXPECT_TRUE(card(i)) << "the card waits for the tap";
    tap();
    EXPECT_EQ(gm->CurrentGameState, GameState::GamePlay);
    EXPECT_FALSE(card(i));
    EXPECT_EQ(ins->CurrentInstruction, i + 1);
    // The wait starts again from zero after each tap, so every card needs its full delay. Time
    // left over would make the next card come early and fail the three-frame check.
    EXPECT_FLOAT_EQ(ins->daltaTime, 0);
  }
  EXPECT_FALSE(ins->object().activeSelf()) << "the last dismissal hides the cards' object";
  frames(30);
  EXPECT_EQ(gm->CurrentGameState, GameState::GamePlay) << "the mission runs on";
}

TEST_F(InstructionCards, MissileAlertComesWithTheFifthCard) {
  // Six cards put one more after the alert's card, so the test also shows that the alert does not
  // return with the sixth.
  build(6);
  gm->CurrentGameState = GameState::GamePlay;
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    frames(7);
    ASSERT_TRUE(card(i));
    // The index counts from 0, so the fifth card is i = 4. On the other five passes the alert has
    // to stay hidden.
    EXPECT_EQ(alert->activeSelf(), i == InstructionsScript::kMissileAlertCard);
    tap();
    EXPECT_FALSE(alert->activeSelf());
  }
}

TEST_F(InstructionCards, OtherProfilesSeeNoCards) {
  build(3, /*lastLevel=*/4);
  EXPECT_FALSE(ins->IsShowInstructions);
  EXPECT_FALSE(ins->InstructionsPanel->activeSelf());
  gm->CurrentGameState = GameState::GamePlay;
  // Thirty frames are 0.5 s, several times the delay that brings up a card in the tests above.
  frames(30);
  EXPECT_EQ(gm->CurrentGameState, GameState::GamePlay);
}

TEST_F(InstructionCards, NoCardsNeverHoldTheMission) {
  // The profile value is the one that normally shows cards, so the empty list alone must turn them
  // off. Otherwise play would be held with no card to dismiss.
  build(0);
  gm->CurrentGameState = GameState::GamePlay;
  frames(30);
  EXPECT_EQ(gm->CurrentGameState, GameState::GamePlay);
  EXPECT_FALSE(ins->IsShowInstructions);
}

TEST_F(InstructionCards, PausedPlayDoesNotCountTowardTheNextCard) {
  build(2);
  gm->CurrentGameState = GameState::GamePlay;
  // At time scale 0 the frames still run but game time stands still. Thirty of them must add
  // nothing, after which the usual seven frames are enough for the first card.
  w.time().setTimeScale(0);
  frames(30);
  EXPECT_FLOAT_EQ(ins->daltaTime, 0);
  EXPECT_FALSE(card(0));
  w.time().setTimeScale(1);
  frames(7);
  EXPECT_TRUE(card(0));
}

// [SECTION] The course in the game's own scenes

using rwtest::Dumps;

// One simulator run on a fresh profile.
Dumps simulate(const std::string& args, const char* script) {
  rwtest::SimResult r = rwtest::runSimulator(args + " --script " + rwtest::fixturePath(script));
  // A failed run is reported but does not stop here. The caller still gets whatever was dumped,
  // and its own lookups then show which samples are absent.
  EXPECT_EQ(r.status, 0) << args;
  // The move is needed because r.dumps is a member, which a plain return would copy.
  return std::move(r.dumps);
}

// One expected sample: the time in seconds, the dumped expression and its value. A value of
// nullptr stands for JSON null, meaning the expression had nothing to read.
struct Expect {
  double t;
  const char* expr;
  json value;
};

void check(const Dumps& d, const std::vector<Expect>& table) {
  for (const Expect& e : table) {
    auto it = d.find({rwtest::centis(e.t), e.expr});
    // An absent sample ends the table at once, since the iterator cannot be read. A wrong value is
    // only recorded and the remaining rows are still checked. The assertion returns from this
    // helper only, not from the test that called it.
    ASSERT_NE(it, d.end()) << e.expr << " at " << e.t;
    EXPECT_EQ(it->second, e.value) << e.expr << " at " << e.t;
  }
}

TEST(TutorialInTheGame, FreshProfileFliesTheCourseInTheMissionScene) {
  // No "IsTutorial" written: a fresh profile counts as not done.
  const Dumps d = simulate("--level 1", "tutorial_course.script");
  // Direct lookups use hundredths of a second, so 50 is 0.5 s, while the table rows give seconds
  // and are converted by check(). Index 2 of the position is z.
  const json start = d.at({50, "tag:Player.position"});
  EXPECT_NEAR(start[2].get<double>(), -900, 1) << "the helicopter starts on the course's pad";
  check(d,
        {
            {1.1, "ui:HUD/TutorialPanel.active", true},
            {1.1, "ui:HUD/GamePlayePanel.active", false},
            {1.6, "ui:HUD/TutorialPanel/TakeOffBtn.active", false},
            {1.6, "ui:HUD/TutorialPanel/TakeOffArrow.active", false},
            {1.6, "ui:HUD/TutorialPanel.active", true},
            {1.6, "ui:Tutorial/GateFront.active", false},
            {4, "ui:Tutorial/GateFront.active", true},
            {4, "ui:HUD/TutorialPanel/ForwardBtn.active", true},
            {4, "HelicopterController.startPosition", true},
            {4, "ui:Tutorial/GateDown.active", false},
            {9, "ui:Tutorial/GateFront.active", false},
            {9, "ui:Tutorial/GateDown.active", true},
            // The line of instructions follows the course.
            {4, "ui:HUD/TutorialPanel/Hint.text", "Fly forward through the gates: 4 gates to go"},
            {9, "ui:HUD/TutorialPanel/Hint.text", "Fly through the next gate: 3 gates to go"},
            {40, "ui:HUD/TutorialPanel/Hint.text", "Destroy the tank ahead with a guided missile"},
            {40, "ui:Tutorial/GateDown.active", false},
            {40, "ui:Tutorial/GateLeft.active", false},
            {40, "ui:Tutorial/GateRight.active", false},
            {40, "ui:HUD/TutorialCongratsPanel.active", true},
            {40, "ui:HUD/TutorialMissileBtn.active", false},
            {41.1, "ui:HUD/TutorialCongratsPanel.active", false},
            {41.1, "ui:HUD/TutorialMissileBtn.active", true},
            {41.1, "ui:Tutorial/GroundTarget1.active", true},
            {45, "state", 3},
            {46.1, "pref:IsTutorial", 1},
            {47, "state", nullptr},  // the menu scene has no mission
        });
  // The count at 44 s must be below the count at 41.1 s, when the missile button had just
  // appeared.
  EXPECT_LT(d.at({4400, "HeliWeapons.RocketsFast"}).get<int>(),
            d.at({4110, "HeliWeapons.RocketsFast"}).get<int>())
      << "the exercise's missile button fires";
}

// State 0 is the pause and 3 is play. Resuming must bring back the panel that was up before, the
// tutorial's, and not the ordinary gameplay panel.
TEST(TutorialInTheGame, EscapePausesTheCourseAndResumingBringsItsPanelBack) {
  const Dumps d = simulate("--level 1", "tutorial_course_pause.script");
  check(d, {
               {3.1, "state", 0},
               {3.1, "ui:HUD/TutorialPanel.active", false},
               {3.1, "ui:HUD/GamePausePanel.active", true},
               {4.1, "state", 3},
               {4.1, "ui:HUD/TutorialPanel.active", true},
               {4.1, "ui:HUD/GamePlayePanel.active", false},
           });
}

TEST(TutorialInTheGame, TutorialSceneCardsStepAndSkipToTheMenu) {
  // The profile value is given because cards are shown only for some profiles, as in the tests
  // above. In the rows, state 4 is a card or the briefing holding the mission and 3 is play.
  const Dumps d = simulate("--scene 3 --pref lastlevelplayed=1", "tutorial_course_cards.script");
  check(d, {
               {0.5, "state", 4},
               {0.5, "ui:HUD/InstructionsPanel/Card0.active", false},
               {1.05, "state", 3},
               {1.3, "state", 4},
               {1.3, "ui:HUD/InstructionsPanel/Card0.active", true},
               {2, "ui:HUD/InstructionsPanel/Card0.active", true},
               {2.1, "ui:HUD/InstructionsPanel/Card0.active", false},
               {2.1, "InstructionsScript.CurrentInstruction", 1},
               {2.3, "ui:HUD/InstructionsPanel/Card1.active", true},
               {2.3, "state", 4},
               {5.3, "ui:HUD/InstructionsPanel/Card4.active", true},
               {5.3, "ui:HUD/InstructionsPanel/MissileAlert.active", true},
               {6.1, "ui:HUD/InstructionsPanel/MissileAlert.active", false},
               {6.3, "ui:HUD/InstructionsPanel/Card5.active", true},
               {7.1, "ui:Instructions.active", false},
               {8, "state", 3},
               {9.1, "pref:IsTutorial", 1},
               {10, "state", nullptr},
           });
}

}  // namespace
