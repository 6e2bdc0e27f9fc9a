// The mission controller in a small hand-built scene: start-up without the menu, the tutorial
// start, flares against incoming rockets, and the automation read-outs.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Globals.h"
#include "engine/core/World.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/audio/SoundManager.h"
#include "game/frontend/Handoff.h"
#include "game/mission/GameManager.h"
#include "game/mission/ValuesSettingScript.h"
#include "game/player/HeliWeapons.h"
#include "tests/process_state.h"

namespace {

// Builds a small mission scene by hand, steps it at a fixed 60 frames a second and checks the
// controller after start-up, button clicks and timed waits. Each test sets preferences or Handoff
// values before build(), because start-up depends on them. Some results can be read as soon as
// build() returns; others, such as the destroyed helicopters and the fire buttons, are checked
// only after a frame.
class MissionController : public rwtest::WorldTest {
 protected:
  rw::Object* panel(const char* name, rw::Object* parent = nullptr) {
    return w.createObject(name, parent);
  }

  // Three level objects (inactive, as the scene keeps them), two helicopters with gun, bomb and
  // missile points, and the panels and fire buttons the start-up touches.
  void build(int currentHeli = 1) {
    // The controller's fields are filled between beginBuild and endBuild, so that start-up finds
    // them set: the first test reads currentHeli back from Handoff before any frame has run.
    w.beginBuild();
    rw::Object* o = w.createObject("GameManager");
    gm = o->addComponent<GameManager>();
    o->addComponent<ValuesSettingScript>();
    gm->CurrentHeli = currentHeli;
    for (int i = 0; i < 3; ++i) {
      // Names count from 1 but the list counts from 0, so a SelectedLevel of 3 means levels[2].
      rw::Object* l = w.createObject("Level" + std::to_string(i + 1));
      l->setActive(false);
      gm->levels.push_back(l->weak());
    }
    rw::Object* player = w.createObject("Player");
    for (int i = 0; i < 2; ++i) {
      rw::Object* h = w.createObject("Heli" + std::to_string(i), player);
      auto* hw = h->addComponent<HeliWeapons>();
      hw->FireBulletsPivot = {w.createObject("Gun", h)->weak()};
      hw->FireBombPivot = {w.createObject("Bomb", h)->weak()};
      hw->FireStingMissilePivot = {w.createObject("L", h)->weak(), w.createObject("R", h)->weak()};
      // Helis and heliweapon are parallel lists: index i must mean the same helicopter in both.
      gm->Helis.push_back(h->weak());
      gm->heliweapon.push_back(hw);
    }
    gm->MyPlayer = player->weak();
    gm->TutorialObject = panel("Tutorial")->weak();
    gm->TutorialObject->setActive(false);
    gm->MessagePanel = panel("MessagePanel")->weak();
    gm->GamePlayePanel = panel("GamePlayePanel")->weak();
    gm->MissileAlertImg = panel("MissileAlertImg")->weak();
    gm->BulletFireBtnObject = panel("Gun")->weak();
    gm->FastMissileBtn = panel("Fast")->weak();
    rw::Object* gauge = panel("FlareGauge");
    gm->FlareLoadingImg = gauge->addComponent<rw::Image>();
    gm->DirArrowTemplate = w.createTemplate("Arrow")->weak();
    w.endBuild();
  }

  // Simulated time, not wall time: 45 frames are 0.75 s, just past the 0.7 s level switch.
  void frames(int n) {
    for (int i = 0; i < n; ++i) w.frame(1.0 / 60);
  }

  rw::World w;
  // Null until build() runs; the component belongs to an object in w, so it must not be used
  // beyond the world's life.
  GameManager* gm = nullptr;
};

TEST_F(MissionController, SceneOpenedWithoutTheMenu) {
  rw::prefs().setInt("IsTutorial", 1);
  build(1);
  EXPECT_EQ(gm->CurrentLvl, 0);
  EXPECT_EQ(Handoff::currentSelectedheli, 1) << "the scene's own helicopter";
  for (auto& l : gm->levels) EXPECT_FALSE(l->activeSelf());
  frames(1);
  EXPECT_FALSE(gm->Helis[0]) << "the other helicopters are destroyed";
  ASSERT_TRUE(gm->Helis[1]);
  EXPECT_EQ(gm->heliWeapons.get(), gm->heliweapon[1].get());
  EXPECT_EQ(rw::Automation::read("state"), 4);
  EXPECT_EQ(rw::Automation::read("result"), "none");
  // Shown by hand after start-up, so that the check below proves the delayed pass hides levels,
  // not just that they began inactive.
  gm->levels[2]->setActive(true);
  frames(45);  // past 0.7 s: every level is hidden, none was chosen
  for (auto& l : gm->levels) EXPECT_FALSE(l->activeSelf());
}

TEST_F(MissionController, TutorialNotDoneShowsTheCourseAndNoFireButtons) {
  // IsTutorial is left unset here, which is what makes the tutorial count as not done even though
  // a level is chosen.
  Handoff::SelectedLevel = 2;
  build();
  EXPECT_TRUE(gm->TutorialObject->activeSelf());
  EXPECT_FALSE(gm->DirArrowTemplate) << "no off-screen arrows during the tutorial";
  frames(1);
  EXPECT_FALSE(gm->BulletFireBtnObject->activeSelf());
  EXPECT_FALSE(gm->FastMissileBtn->activeSelf());
  EXPECT_EQ(gm->heliWeapons->RocketsFast, 30) << "counts stay as they are";
  frames(45);
  EXPECT_FALSE(gm->levels[1]->activeSelf()) << "the chosen level is neither shown nor hidden";
  // Counting objects around the call shows that no arrow is created once the template reference is
  // empty.
  size_t before = 0;
  w.forEachObject([&](rw::Object&) { ++before; });
  gm->AddObjectToList(gm->GamePlayePanel.get());
  size_t after = 0;
  w.forEachObject([&](rw::Object&) { ++after; });
  EXPECT_EQ(after, before);
}

TEST_F(MissionController, ChosenLevelIsKeptAndTheOthersHidden) {
  rw::prefs().setInt("IsTutorial", 1);
  Handoff::SelectedLevel = 3;
  Handoff::currentSelectedheli = 0;
  build();
  EXPECT_TRUE(gm->levels[2]->activeSelf());
  EXPECT_FALSE(gm->TutorialObject->activeSelf());
  frames(1);
  EXPECT_TRUE(gm->BulletFireBtnObject->activeSelf());
  EXPECT_TRUE(gm->FastMissileBtn->activeSelf());
  EXPECT_EQ(gm->TempFastMissile, 30);
}

// Flares destroy every incoming rocket, then need about 5.5 s of play to recharge; a flare
// while recharging does nothing.
TEST_F(MissionController, FlaresClearRocketsAndRecharge) {
  rw::prefs().setInt("IsTutorial", 1);
  Handoff::SelectedLevel = 1;
  build();
  frames(1);
  // Button 11 starts play, which the flare gauge needs in order to recharge; 12 fires the flares.
  gm->OnBtnClick(11);
  for (int i = 0; i < 3; ++i) w.createObject("Rocket")->tag = "enemymissile";
  gm->MissileAlertImg->setActive(true);
  gm->OnBtnClick(12);
  // The gauge and the alert change within the click itself, while the rockets are looked for only
  // after the next frame.
  EXPECT_TRUE(gm->IsFlareLoading);
  EXPECT_FLOAT_EQ(gm->FlareLoadingImg->fillAmount, 0);
  EXPECT_FALSE(gm->MissileAlertImg->activeSelf());
  frames(1);
  EXPECT_TRUE(w.findAllWithTag("enemymissile").empty());

  w.createObject("Late")->tag = "enemymissile";
  gm->OnBtnClick(12);
  frames(1);
  EXPECT_EQ(w.findAllWithTag("enemymissile").size(), 1u) << "ignored while recharging";

  // Starts at 2 because two frames have already run since the flare. The 0.1 s tolerance allows
  // about 324 to 336 frames, and the cap of 600 ends the loop if the gauge never fills.
  int frame = 2;
  while (gm->IsFlareLoading && frame < 600) {
    frames(1);
    ++frame;
  }
  EXPECT_NEAR(frame / 60.0, 5.5, 0.1);
  EXPECT_GE(gm->FlareLoadingValue, 1);
  // The "Late" rocket is still there, so its removal proves that the recharged flare works again.
  gm->OnBtnClick(12);
  frames(1);
  EXPECT_TRUE(w.findAllWithTag("enemymissile").empty());
}

// Resume at exactly 20 % health sounds the alarm; the repair hint follows the 50 % line.
TEST_F(MissionController, ResumeAtOneFifthHealthStartsTheAlarm) {
  rw::prefs().setInt("IsTutorial", 1);
  Handoff::SelectedLevel = 1;
  // The sound manager gets a build phase of its own, closed before build() opens the next one.
  w.beginBuild();
  rw::Object* s = w.createObject("SoundManager");
  auto* alarm = w.createObject("HeliAlarm", s)->addComponent<rw::AudioSource>();
  alarm->clip = rw::ClipRef("Alerts/HeliAlarm");
  alarm->loop = true;
  s->addComponent<SoundManager>()->HeliAlarmSound = alarm;
  w.endBuild();
  build();
  // build() leaves these two panels out, so they are attached here, before the first frame.
  gm->RepairArrow = panel("RepairArrow")->weak();
  gm->GamePausePanel = panel("GamePausePanel")->weak();
  frames(1);
  gm->OnBtnClick(11);
  ValuesSettingScript* v = gm->valuesSettingScript.get();
  ASSERT_TRUE(v);
  v->PlayerHealth = v->totalHealth * 0.5f;
  frames(1);
  EXPECT_FALSE(gm->RepairArrow->activeSelf()) << "exactly half: no hint";
  v->PlayerHealth = v->totalHealth * 0.2f;
  frames(1);
  EXPECT_TRUE(gm->RepairArrow->activeSelf());
  gm->OnBtnClick(1);
  frames(1);
  // Silence while paused shows that the sound checked next comes from the resume click, with no
  // frame in between.
  EXPECT_FALSE(alarm->isPlaying());
  gm->OnBtnClick(5);
  EXPECT_TRUE(alarm->isPlaying());
}

}  // namespace
