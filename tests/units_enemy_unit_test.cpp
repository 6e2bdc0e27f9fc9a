// Enemy units in a small hand-built mission: the kind chosen by name, what the start sets up,
// the ally scans, and the markers drawn over each unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/ext/RadarMarker.h"
#include "engine/ext/SplineFollower.h"
#include "engine/ui/Overlay.h"
#include "game/units/EnemyAircraftMovement.h"
#include "tests/units_fixture.h"

namespace {

using unitstest::UnitsWorld;
using Weapon = EnemyTankAI::Weapon;

class EnemyUnit : public UnitsWorld {
 protected:
  // Distinct level values, so that a kind reading the wrong field shows.
  void distinctValues() {
    // Ranges are 101 to 109 and healths 201 to 210, with the same last digits for the same kind. A
    // truck has a health but no range of its own.
    auto& v = *values;
    v.FiringDistanceTower = 101, v.FiringDistanceHeli = 102, v.FiringDistanceBossTank = 103;
    v.FiringDistanceTank = 104, v.FiringDistanceBoats = 105, v.FiringDistanceWarshipHigh = 106;
    v.FiringDistanceWarshipMed = 107, v.FiringDistanceSoldier = 108, v.FiringDistanceTurrets = 109;
    v.TotalHealthTower = 201, v.TotalHealthHeli = 202, v.TotalHealthBossTank = 203;
    v.TotalHealthTank = 204, v.TotalHealthBoats = 205, v.TotalHealthWarshipHigh = 206;
    v.TotalHealthWarshipMed = 207, v.TotalHealthSoldier = 208, v.TotalHealthTurrets = 209;
    v.TotalHealthTruck = 210;
  }
};

TEST_F(EnemyUnit, KindComesFromTheFirstMatchingNameRow) {
  // One row gives the name and weapon a unit has in the scene, then what its start must make of
  // them. Equal delay bounds mean a fixed delay, different ones an interval in which the value may
  // fall.
  struct Case {
    const char* name;
    Weapon sceneWeapon;
    float range, health;
    Weapon weapon;
    float delayMin, delayMax;
  };
  // Scene values: range 77, health 999, the weapon given, fire delay 0.2 (set at start).
  const Case cases[] = {
      {"WatchTower 2", Weapon::bullets, 101, 201, Weapon::bullets, 0.2f, 0.2f},
      {"Enemy Heli", Weapon::bullets, 102, 202, Weapon::bullets, 0.05f, 0.05f},
      {"EnemyAircraft", Weapon::Rocket, 102, 202, Weapon::Rocket, 10, 15},
      {"Enemy Aircraft 3", Weapon::bullets, 102, 202, Weapon::bullets, 0.05f, 0.05f},
      {"Boss Tank", Weapon::bullets, 103, 203, Weapon::Rocket, 4, 7},
      {"Heavy Tank", Weapon::bullets, 104, 204, Weapon::Rocket, 4, 6},
      {"Boats Bullet", Weapon::Rocket, 105, 205, Weapon::Rocket, 0.2f, 0.2f},
      {"Warship HighPower", Weapon::Rocket, 106, 206, Weapon::bullets, 0, 0},
      {"Warship Aircraft", Weapon::Rocket, 106, 206, Weapon::bullets, 0, 0},
      {"Warship Mediam", Weapon::bullets, 107, 207, Weapon::Rocket, 5, 10},
      {"Soldier 7", Weapon::Rocket, 108, 208, Weapon::bullets, 0.6f, 2},
      {"Turret", Weapon::Rocket, 109, 209, Weapon::bullets, 0.8f, 2},
      {"Truck", Weapon::Rocket, 77, 210, Weapon::Rocket, 0.2f, 0.2f},
      {"Antenna", Weapon::Rocket, 77, 201, Weapon::Rocket, 0.2f, 0.2f},
      // The first row that matches wins; names are matched case by case.
      {"Heavy Tank WatchTower", Weapon::bullets, 101, 201, Weapon::bullets, 0.2f, 0.2f},
      {"enemy heli", Weapon::bullets, 77, 201, Weapon::bullets, 0.2f, 0.2f},
  };
  std::vector<EnemyTankAI*> units;
  build([&] {
    float x = 0;
    for (const Case& c : cases) {
      EnemyTankAI* u = unit(c.name, "enemy", rw::Vec3(x += 10, 0, 300));
      u->currentWeapon = c.sceneWeapon;
      u->FiringDistanceFromPlayer = 77;
      u->TotalHealth = 999;
      // Like the health of 999, a delay of 33 lies outside every expected result, so a unit whose
      // start left either value alone would fail. The range of 77 is different: rows without a
      // level range are expected to keep it.
      u->fireDelayTime = 33;
      units.push_back(u);
    }
  });
  // The values object exists only after build(), and the units read it in the first frame, so the
  // call has to stand between the two.
  distinctValues();
  frames(1);
  for (size_t i = 0; i < units.size(); ++i) {
    const Case& c = cases[i];
    const EnemyTankAI& u = *units[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(u.FiringDistanceFromPlayer, c.range);
    EXPECT_EQ(u.TotalHealth, c.health);
    EXPECT_EQ(u.health, c.health) << "a unit starts at full health";
    EXPECT_EQ(u.currentWeapon, c.weapon);
    // Two bounds serve both sorts of row: for a fixed delay such as 0.2 they meet and demand
    // equality, for the others they accept whatever was drawn between them.
    EXPECT_GE(u.fireDelayTime, c.delayMin);
    EXPECT_LE(u.fireDelayTime, c.delayMax);
  }
}

TEST_F(EnemyUnit, StartPreparesTheUnitForTheMission) {
  EnemyTankAI *tank, *heli, *ship, *rocketUnit, *carrier;
  rw::Object* arrowTemplate = nullptr;
  build([&] {
    tank = unit("Heavy Tank", "tank", rw::Vec3(0, 0, 50));
    tank->object().addComponent<rw::Rigidbody>();
    // A size that is neither 15 nor 10, the two sizes expected below, so a marker the start did
    // not touch would show.
    tank->object().addComponent<rw::RadarMarker>()->markerSize = 3;
    heli = unit("Enemy Heli", "enemyheli", rw::Vec3(20, 30, 50));
    heli->object().addComponent<rw::SplineFollower>();
    heli->object().addComponent<EnemyAircraftMovement>();
    ship = unit("Warship HighPower", "warship", rw::Vec3(-20, 0, 80));
    rocketUnit = unit("Warship Mediam", "warship", rw::Vec3(-40, 0, 80));
    carrier = unit("Supply Truck", "truck", rw::Vec3(5, 0, 20));
    // Setting the flag after unit() returns is still in time, because the creation step that reads
    // it waits until build() closes. Set after build(), it would miss the count.
    carrier->isHaveSupplies = true;
    arrowTemplate = w.createTemplate("Arrow");
  });
  EXPECT_EQ(gm->RequiredSupples, 1) << "a supply carrier is counted when it is created";
  // The arrow template and the player's parameters must be in place before the first frame, in
  // which the units' start reads them.
  gm->DirArrowTemplate = arrowTemplate->weak();
  values->playerParameters = {PlayerParameters{}};
  values->playerParameters[0].Bulletpower = 7;
  values->playerParameters[0].BombPower = 40;
  frames(1);

  EXPECT_TRUE(tank->object().getComponent<rw::Rigidbody>()->isKinematic);
  EXPECT_EQ(tank->object().getComponent<rw::RadarMarker>()->markerSize, 15);
  EXPECT_EQ(ship->object().getComponent<rw::RadarMarker>()->markerSize, 10)
      << "a unit without a marker gets one of the marker's own size";
  // The fixture gives units a tag but no layer, so this layer comes from the start, and it is the
  // enemy layer although the tag is "tank".
  EXPECT_EQ(tank->object().layer, rw::Layers::index("enemy"));
  EXPECT_EQ(tank->bulletHitDamage, 7);
  EXPECT_EQ(tank->bombDamage, 40);
  // None of the fields checked from here to the camera was set when the unit was made; the start
  // fills them in.
  EXPECT_EQ(tank->healthBar, "HealthBar");
  EXPECT_EQ(tank->arrowdown, "arrowdown");
  EXPECT_EQ(tank->BlackMaterial.path(), "BlackMaterial");
  ASSERT_TRUE(tank->EnemyBulletTemplate);
  EXPECT_EQ(tank->EnemyBulletTemplate->name, "BulletForEnemy");
  EXPECT_EQ(tank->CurrentCamera.get(), camera);
  EXPECT_FALSE(tank->isAircraft);

  EXPECT_TRUE(heli->isAircraft);
  EXPECT_EQ(heli->NumberOfBulletsBurst, 8);
  EXPECT_EQ(heli->BurstDelayTime, 5);
  // The follower was added together with an aircraft movement, and the start leaves it switched
  // off.
  EXPECT_FALSE(heli->object().getComponent<rw::SplineFollower>()->enabled());

  // Without a rocket of its own, a rocket unit takes the mission's default.
  ASSERT_TRUE(rocketUnit->Rocket);
  EXPECT_EQ(rocketUnit->Rocket->name, "EnemyRocket");
  EXPECT_FALSE(ship->Rocket) << "bullet units need no rocket";

  // The helicopter and both warships get a direction arrow; the tank and the truck none.
  EXPECT_EQ(count("Arrow"), 3u);
}

TEST_F(EnemyUnit, AllyScansUseTheUnitsRangeAndTheForcedScanTheTankRange) {
  EnemyTankAI* u = nullptr;
  rw::Object *nearAlly = nullptr, *farAlly = nullptr;
  build([&] {
    // The player is 300 m away, out of range: the unit engages allies.
    u = unit("Soldier", "enemy", rw::Vec3(0, 10, 300));
    nearAlly = ally(rw::Vec3(0, 10, 330));  // 30 m
    farAlly = ally(rw::Vec3(0, 10, 380));   // 80 m
  });
  values->FiringDistanceSoldier = 100;
  values->FiringDistanceTank = 50;
  u->IsFire = true;
  play();
  // play() needs a frame for the start, then this one runs in the GamePlay state; together they
  // are far short of the second a scan takes.
  frames(1);
  EXPECT_TRUE(u->AlliesObjects.empty()) << "no scan before a second of ally engagement";
  // Just over a second lets the first scan fall due. It uses the soldier's range of 100, so it
  // reaches the ally at 80 m as well as the one at 30 m.
  seconds(1.1);
  ASSERT_EQ(u->AlliesObjects.size(), 2u);
  // Runs at once, without waiting for the clock, and replaces the list: with the tank range of 50
  // the ally at 80 m drops out.
  u->scanAgain();
  ASSERT_EQ(u->AlliesObjects.size(), 1u) << "the forced scan reaches only the tank range";
  EXPECT_EQ(u->AlliesObjects[0].get(), nearAlly);
  (void)farAlly;

  // While the player is in range the clock of the scan stands still.
  u->ScanningDaltaTime = 0;
  // This puts the player 50 m from the unit, inside its range of 100. The two seconds that follow
  // would fit two scans if the clock still ran.
  player->transform().setPosition(rw::Vec3(0, 10, 250));
  seconds(2);
  EXPECT_EQ(u->ScanningDaltaTime, 0);
}

// Many units that start engaging together take their turns: no more than the budget scan in
// one physics step, and every unit has scanned a few steps later. The scan lists allies on any
// layer, and only allies, whatever else stands in range.
TEST_F(EnemyUnit, AllyScansTakeTurnsAndFindAlliesOnTheirOwnLayer) {
  // There are 36 more units than one step can serve, so some must be refused at first, whatever
  // the budget is.
  constexpr int kUnits = GameManager::kAllyScansPerStep + 36;
  std::vector<EnemyTankAI*> units;
  rw::Object *onLayer = nullptr, *plain = nullptr;
  build([&] {
    // The units stand in rows of ten, 4 m apart: number 23 is at x = 12, z = 308. All of them are
    // more than 100 m from the player and so engage allies.
    for (int i = 0; i < kUnits; ++i)
      units.push_back(
          unit("Soldier", "enemy",
               rw::Vec3(static_cast<float>(i % 10) * 4, 10, 300 + static_cast<float>(i / 10) * 4)));
    onLayer = ally(rw::Vec3(0, 10, 340));
    // ally() sets no layer, so this makes the two allies differ, and a scan limited to one layer
    // would miss one of them.
    onLayer->layer = 7;
    plain = ally(rw::Vec3(20, 10, 340));
  });
  values->FiringDistanceSoldier = 100;
  for (EnemyTankAI* u : units) u->IsFire = true;
  play();
  // A filled list is taken as proof of a scan. That works because an ally is in reach of every
  // unit, so no scan comes back empty.
  auto scanned = [&] {
    return std::count_if(units.begin(), units.end(),
                         [](const EnemyTankAI* u) { return !u->AlliesObjects.empty(); });
  };
  long most = 0, before = 0;
  // Eighty frames are 1.33 s: one second until the scans fall due together and 20 frames for the
  // units to take turns. The gain per frame stands for the gain per physics step, which holds
  // while a frame runs no more than one step.
  for (int f = 0; f < 80; ++f) {
    frames(1);
    const long now = scanned();
    most = std::max(most, now - before);
    before = now;
  }
  // Equality asks for two things: the budget is not exceeded, and at least one step uses it in
  // full.
  EXPECT_EQ(most, GameManager::kAllyScansPerStep);
  ASSERT_EQ(before, kUnits) << "the units refused a turn scan in the next steps";
  for (EnemyTankAI* u : units) {
    ASSERT_EQ(u->AlliesObjects.size(), 2u) << "both allies, none of the units";
    // The scan promises no order, so either one is accepted.
    const bool both =
        (u->AlliesObjects[0].get() == onLayer && u->AlliesObjects[1].get() == plain) ||
        (u->AlliesObjects[0].get() == plain && u->AlliesObjects[1].get() == onLayer);
    EXPECT_TRUE(both);
  }
}

// [SECTION] Markers

class UnitMarkers : public UnitsWorld {
 protected:
  // Points into the overlay's command list of the last frame, so it has to be fetched again after
  // each new one. A null member means that this mark was not drawn.
  struct Drawn {
    const rw::OverlayCommand* label = nullptr;
    const rw::OverlayCommand* arrow = nullptr;
    const rw::OverlayCommand* bar = nullptr;
  };
  // Keeps the last match of each sort, so it suits scenes with one unit; tests with several walk
  // the commands themselves.
  Drawn drawn() {
    Drawn d;
    for (const rw::OverlayCommand& c : rw::overlay().commands()) {
      if (c.kind == rw::OverlayCommand::Kind::Label) d.label = &c;
      if (c.kind == rw::OverlayCommand::Kind::Texture && c.texture == "arrowdown") d.arrow = &c;
      if (c.kind == rw::OverlayCommand::Kind::Texture && c.texture == "HealthBar") d.bar = &c;
    }
    return d;
  }
  EnemyTankAI* onlyUnit(const char* name, const char* tag, rw::Vec3 pos, float range = 100) {
    EnemyTankAI* u = nullptr;
    build([&] { u = unit(name, tag, pos); });
    u->FiringDistanceFromPlayer = range;  // a generic name keeps it
    play();
    // The frame inside play() runs before the state becomes GamePlay, so the markers need this
    // further one.
    frames(1);
    return u;
  }
};

TEST_F(UnitMarkers, LabelArrowAndBarSitOverTheUnit) {
  EnemyTankAI* u = onlyUnit("Tank", "tank", rw::Vec3(0, 10, 60.7f));
  const Drawn d = drawn();
  ASSERT_TRUE(d.label && d.arrow && d.bar);
  // The screen point counts y upwards and the overlay downwards, hence H - p.y below. A larger
  // amount subtracted places a mark higher.
  const rw::Vec3 p = camera->worldToScreenPoint(u->transform().position());
  const float H = 720, W = 256, V = 32, a = 512;  // the screen and both textures
  // The fraction is cut before multiplying: 60.7 m becomes 60 and then 780, whereas 60.7 times 13
  // would give 789.
  EXPECT_EQ(d.label->text, std::to_string(60 * 13) + " m") << "whole world units times 13";
  EXPECT_NEAR(d.label->rect.x, p.x - W / 10, 1e-3);
  EXPECT_NEAR(d.label->rect.y, H - p.y - 52, 1e-3);
  // The full bar is 0.2 x 256 = 51.2 px wide, and W / 10 is half of that, so it is centred on the
  // unit.
  EXPECT_NEAR(d.bar->rect.x, p.x - W / 10, 1e-3);
  EXPECT_NEAR(d.bar->rect.y, H - p.y - V / 5, 1e-3);
  EXPECT_NEAR(d.bar->rect.w, 0.2f * W, 1e-3);
  EXPECT_NEAR(d.bar->rect.h, 0.3f * V, 1e-3);
  EXPECT_NEAR(d.arrow->rect.x, p.x - a / 30, 1e-3);
  EXPECT_NEAR(d.arrow->rect.y, H - p.y - 7 * a / 45, 1e-3);
  EXPECT_NEAR(d.arrow->rect.w, 0.06f * a, 1e-3);

  u->ApplyDamage(u->TotalHealth * 0.25f);
  frames(1);
  // With three quarters of the health left the width falls from 51.2 to 38.4 px, while the left
  // edge checked next stays where it was.
  EXPECT_NEAR(drawn().bar->rect.w, 0.75f * 0.2f * W, 1e-3) << "the bar shrinks to the left";
  EXPECT_NEAR(drawn().bar->rect.x, p.x - W / 10, 1e-3);
}

TEST_F(UnitMarkers, ArrowAndBarShowWithin40MetresBeyondTheRangeOrOnceHit) {
  // Three tanks side by side; each range is set so that the player is 30 or 41 m beyond it.
  EnemyTankAI *at30, *at41, *hitAt41;
  build([&] {
    at30 = unit("Tank", "tank", rw::Vec3(-6, 10, 150));
    at41 = unit("Tank", "tank", rw::Vec3(0, 10, 150));
    hitAt41 = unit("Tank", "tank", rw::Vec3(6, 10, 150));
  });
  play();
  frames(1);
  // Works back from the distance to the range: a unit 150 m away that should be 41 m beyond gets a
  // range of 109. The real distance is used because the outer tanks are slightly farther off than
  // the middle one.
  auto beyond = [&](EnemyTankAI* u, float metres) {
    u->FiringDistanceFromPlayer =
        glm::distance(u->transform().position(), player->transform().position()) - metres;
  };
  beyond(at30, 30);
  beyond(at41, 41);
  beyond(hitAt41, 41);
  // Marks the unit as hit without taking health, so being hit is its only difference from at41.
  hitAt41->OnHit();
  frames(1);
  int labels = 0, arrows = 0, bars = 0;
  for (const rw::OverlayCommand& c : rw::overlay().commands()) {
    labels += c.kind == rw::OverlayCommand::Kind::Label;
    arrows += c.texture == "arrowdown";
    bars += c.texture == "HealthBar";
  }
  EXPECT_EQ(labels, 3) << "the distance label shows at any range";
  EXPECT_EQ(arrows, 2) << "30 m beyond and hit: shown; 41 m beyond: not";
  EXPECT_EQ(bars, 2);
}

TEST_F(UnitMarkers, WarshipLabelSitsLowerAndSomeUnitsGetNoArrow) {
  EnemyTankAI *ship, *temp;
  build([&] {
    // Both units share one position and so one screen point, which leaves the kind of unit as the
    // only cause of a difference between their labels.
    ship = unit("Warship Mediam", "warship", rw::Vec3(0, 10, 60));
    temp = unit("Carried", "tempenemy", rw::Vec3(0, 10, 60));
  });
  play();
  frames(1);
  temp->OnHit();  // hit units show their bar at any range
  frames(1);
  std::vector<const rw::OverlayCommand*> labels, arrows, bars;
  for (const rw::OverlayCommand& c : rw::overlay().commands()) {
    if (c.kind == rw::OverlayCommand::Kind::Label) labels.push_back(&c);
    if (c.texture == "arrowdown") arrows.push_back(&c);
    if (c.texture == "HealthBar") bars.push_back(&c);
  }
  ASSERT_EQ(labels.size(), 2u);
  // Labels come in the order the units were made, the ship first. Since y grows downwards, the
  // negative difference means that the ship's label is the lower one.
  EXPECT_NEAR(labels[1]->rect.y - labels[0]->rect.y, -47, 1e-3)
      << "the warship's label is 47 px lower";
  EXPECT_EQ(arrows.size(), 1u) << "a temporary unit gets no arrow";
  EXPECT_EQ(bars.size(), 2u);

  // A destroyed unit keeps its label in its last frame but loses arrow and bar; a unit behind
  // the camera shows nothing.
  ship->ApplyDamage(1e6f);
  // A hit unit would otherwise show its bar at any range, so the missing bar can only come from
  // its destruction.
  ship->OnHit();
  // The camera stands at z = -20 and looks along +Z, so z = -60 is behind it.
  temp->transform().setPosition(rw::Vec3(0, 10, -60));
  frames(1);
  labels.clear(), bars.clear();
  for (const rw::OverlayCommand& c : rw::overlay().commands()) {
    if (c.kind == rw::OverlayCommand::Kind::Label) labels.push_back(&c);
    // Takes in textures of every name this time, so the empty list rules out the arrow as well as
    // the bar.
    if (c.kind == rw::OverlayCommand::Kind::Texture) bars.push_back(&c);
  }
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0]->text, "780 m");
  EXPECT_NEAR(labels[0]->rect.w, 0.2f * 256, 1e-3)
      << "the label keeps its place over the unit whatever the health left";
  EXPECT_TRUE(bars.empty());
}

}  // namespace
