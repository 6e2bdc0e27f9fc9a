#pragma once
// A small hand-built range for the weapons tests: the mission controller (in GamePlay) and level
// values, a main camera behind a helicopter at the origin facing +Z, its weapon set with two gun
// points, two bomb points and two missile sides with pylon models, missile templates built here
// (template speed 90, kinds fast / medium / slow), and helpers for units and frames. The bullet
// and bomb templates are the game's own, loaded by path from the content folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/scene/Content.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/Widgets.h"
#include "game/frontend/Handoff.h"
#include "game/mission/GameManager.h"
#include "game/mission/ValuesSettingScript.h"
#include "game/player/HeliWeapons.h"
#include "game/player/HelicopterController.h"
#include "game/player/MissileScript.h"
#include "game/units/EnemyTankAI.h"
#include "tests/paths.h"
#include "tests/process_state.h"

namespace weapons_test {

constexpr float kTemplateSpeed = 90;  // the templates' SpeedOfMissile, apart from every kind's

class Range : public rwtest::WorldTest {
 protected:
  void SetUp() override {
    rw::prefs().setInt("IsTutorial", 1);
    w.system<rw::Content>().open(rwtest::contentPath());
  }

  static rw::Vec3 ahead(float bearingDegrees, float distance, float y = 0) {
    const float r = glm::radians(bearingDegrees);
    return {distance * std::sin(r), y, distance * std::cos(r)};
  }

  rw::Object* missileTemplate(const char* name, MissileScript::MissileTypes kind) {
    rw::Object* t = w.createTemplate(name);
    t->tag = "missile";
    t->layer = rw::Layers::index("Ignore Raycast");
    auto* body = t->addComponent<rw::Rigidbody>();
    body->mass = 5;
    body->useGravity = false;
    auto* box = t->addComponent<rw::BoxCollider>();
    box->isTrigger = true;
    box->size = rw::Vec3(0.4f, 0.4f, 2.6f);
    auto* ms = t->addComponent<MissileScript>();
    ms->CurrentMissile = kind;
    ms->SpeedOfMissile = kTemplateSpeed;
    ms->StayDelayTimeAfterFire = 0.02f;
    ms->layerMask = rw::Layers::mask({"Default", "enemy", "Terrain"});
    return t;
  }

  // Everything but units; `edit` may change the weapon set before its creation step runs.
  template <class Edit>
  void build(Edit edit) {
    w.beginBuild();
    rw::Object* g = w.createObject("GameManager");
    gm = g->addComponent<GameManager>();
    values = g->addComponent<ValuesSettingScript>();
    PlayerParameters row;
    row.BulletPrice = 1;
    row.BombPrice = 6;
    row.FastMissilePrice = 15;
    row.MediumMissilePrice = 23;
    row.SlowMissilePrice = 30;
    row.FastMissilePower = 80;
    row.AutoDetectionDistanceForMissile = 75;
    values->playerParameters = {row};
    w.createObject("Hold")->tag = "target";  // keeps the mission from completing

    rw::Object* c = w.createObject("Main Camera");
    c->tag = "MainCamera";
    c->transform().setPosition(rw::Vec3(0, 3, -14));
    cam = c->addComponent<rw::Camera>();

    player = w.createObject("Player");
    player->tag = "Player";
    player->layer = rw::Layers::index("Player");
    controller = player->addComponent<HelicopterController>();
    controller->setEnabled(false);

    rw::Object* h = w.createObject("Heli0", player);
    hw = h->addComponent<HeliWeapons>();
    hw->_heli = player;
    hw->BulletReloadTime = 0.1f;
    hw->BombReloadTime = 0.5f;
    hw->RocketReloadTime = 0.5f;
    hw->maxDistance = 200;
    hw->AutoDetectEnemies = true;
    hw->layerMask = rw::Layers::mask({"enemy"});
    auto point = [&](const char* name, rw::Vec3 at) {
      rw::Object* o = w.createObject(name, h);
      o->transform().setLocalPosition(at);
      return o;
    };
    gun1 = point("Gun1", {-0.3f, 0.5f, 4});
    gun2 = point("Gun2", {0.3f, 0.5f, 4});
    hw->FireBulletsPivot = {gun1->weak(), gun2->weak()};
    hw->FireBombPivot = {point("BombL", {-0.5f, -0.5f, 0})->weak(),
                         point("BombR", {0.5f, -0.5f, 0})->weak()};
    left = point("MissileL", {-2.5f, 0.8f, 0});
    right = point("MissileR", {2.5f, 0.8f, 0});
    hw->FireStingMissilePivot = {left->weak(), right->weak()};
    for (auto* list : {&hw->SmallMissileModel, &hw->MediumMissileModel, &hw->BigMissileModel})
      *list = {point("ModelL", {-2.6f, 0.6f, 0.2f})->weak(),
               point("ModelR", {2.6f, 0.6f, 0.2f})->weak()};
    hw->AllMissiles = {missileTemplate("Fast", MissileScript::MissileTypes::ThinFastSpeed),
                       missileTemplate("Medium", MissileScript::MissileTypes::mediamNormalSpeed),
                       missileTemplate("Slow", MissileScript::MissileTypes::ThickSlowSpeed)};
    rw::Object* gaugeObj = w.createObject("GunGauge");
    gunGauge = gaugeObj->addComponent<rw::Image>();
    hw->BulletRefillImage = gunGauge;
    edit(*hw);
    w.endBuild();
    frames(1);
    gm->CurrentGameState = GameManager::GameState::GamePlay;
  }
  void build() {
    build([](HeliWeapons&) {});
  }

  // A static unit: a 3 x 2 x 6 box on layer "enemy" (set by the unit at start) at `at`.
  EnemyTankAI* unit(const std::string& name, rw::Vec3 at, bool lockable = true) {
    rw::Object* o = w.createObject(name);
    o->tag = "tank";
    o->transform().setPosition(at);
    o->addComponent<rw::BoxCollider>()->size = rw::Vec3(3, 2, 6);
    auto* u = o->addComponent<EnemyTankAI>();
    u->canBeLocked = lockable;
    return u;
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) w.frame(1.0 / 60);
  }
  // Frames until the next refresh of the lock lists has run.
  void toRefresh() {
    frames(1);
    while (w.time().frameCount() % HeliWeapons::kRefreshFrames != 0) frames(1);
  }
  int count(const char* tag) { return static_cast<int>(w.findAllWithTag(tag).size()); }
  std::vector<MissileScript*> missiles() { return w.findObjectsOfType<MissileScript>(); }
  // Overlay textures drawn in the last pass.
  int drawn(const std::string& texture) {
    int n = 0;
    for (const auto& c : rw::overlay().commands())
      if (c.kind == rw::OverlayCommand::Kind::Texture && c.texture == texture) ++n;
    return n;
  }

  rw::World w;
  GameManager* gm = nullptr;
  ValuesSettingScript* values = nullptr;
  rw::Camera* cam = nullptr;
  rw::Object* player = nullptr;
  HelicopterController* controller = nullptr;
  HeliWeapons* hw = nullptr;
  rw::Object *gun1 = nullptr, *gun2 = nullptr, *left = nullptr, *right = nullptr;
  rw::Image* gunGauge = nullptr;
};

}  // namespace weapons_test
