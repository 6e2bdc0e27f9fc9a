#pragma once
// A small mission for the enemy-unit tests: the controller with its level values, the player
// helicopter (a kinematic box tagged "Player" carrying a HelicopterController, as in the mission
// scene), the main camera behind it looking along +Z, and the content folder open (layers,
// templates, clips). Units are plain objects made by unit(); everything made inside build()'s
// callback gets its creation step together with the mission's, as in a scene load.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Globals.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/scene/Content.h"
#include "engine/store/Prefs.h"
#include "game/audio/SoundManager.h"
#include "game/frontend/Handoff.h"
#include "game/mission/GameManager.h"
#include "game/mission/ValuesSettingScript.h"
#include "game/player/HelicopterController.h"
#include "game/units/EnemyTankAI.h"
#include "tests/paths.h"
#include "tests/process_state.h"

namespace unitstest {

constexpr double kFrame = 1.0 / 60;

// A stand-in for the allies' behaviour where it is not built: registered under its name, with the
// two members units and enemy bullets use (TotalHealth, EnemyBulletHitToPlayer).
class AllyStandIn : public rw::Component {
  RW_COMPONENT(AllyStandIn)
 public:
  float TotalHealth = 100;
  void EnemyBulletHitToPlayer(float power) { TotalHealth -= static_cast<int>(power * 0.5f); }
  static void describe(rw::TypeBuilder<AllyStandIn>& t) {
    t.field("TotalHealth", &AllyStandIn::TotalHealth)
        .method("EnemyBulletHitToPlayer", &AllyStandIn::EnemyBulletHitToPlayer);
  }
};

// The allies' type: the real one when it is built, else the stand-in under its name.
inline const rw::TypeInfo& alliesType() {
  if (const rw::TypeInfo* t = rw::Registry::find("AlliesScript"); t && t->create) return *t;
  static const rw::TypeInfo standIn = [] {
    rw::TypeInfo t = rw::typeOf<AllyStandIn>();
    t.name = "AlliesScript";
    return t;
  }();
  rw::Registry::add(standIn);
  return standIn;
}

inline float allyHealth(rw::Object& ally) {
  rw::Component* c = ally.getComponent(alliesType());
  const rw::FieldInfo* f = c ? c->type().field("TotalHealth") : nullptr;
  return f ? f->write(c).get<float>() : NAN;
}

class UnitsWorld : public rwtest::WorldTest {
 protected:
  void SetUp() override {
    rw::prefs().setInt("IsTutorial", 1);
    Handoff::SelectedLevel = 1;
    w.system<rw::Content>().open(rwtest::contentPath());
  }

  // The mission, then whatever `scene` makes, all created together. With `sound`, the scene's
  // sound manager with its clips (one-shots are then objects named after their cue).
  void build(const std::function<void()>& scene = {}, bool sound = false) {
    w.beginBuild();
    if (sound) w.instantiate(w.system<rw::Content>().loadTemplate("Sounds/SoundManager"));
    rw::Object* g = w.createObject("GameManager");
    gm = g->addComponent<GameManager>();
    values = g->addComponent<ValuesSettingScript>();
    gm->MissileAlertImg = w.createObject("MissileAlertImg")->weak();
    gm->MissileAlertImg->setActive(false);

    player = w.createObject("Player");
    player->tag = "Player";
    player->layer = rw::Layers::index("Player");
    player->transform().setPosition(rw::Vec3(0, 10, 0));
    auto* box = player->addComponent<rw::BoxCollider>();
    box->size = rw::Vec3(3, 3, 8);
    auto* body = player->addComponent<rw::Rigidbody>();
    body->isKinematic = true;
    body->useGravity = false;
    player->addComponent<HelicopterController>()->setEnabled(false);
    gm->MyPlayer = player->weak();

    rw::Object* cam = w.createObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().setPosition(rw::Vec3(0, 12, -20));
    camera = cam->addComponent<rw::Camera>();
    gm->MyCamera = cam->weak();
    if (scene) scene();
    w.endBuild();
  }

  // A unit object with a 2 m box collider (or `box`); its EnemyTankAI fires when IsFire is set.
  EnemyTankAI* unit(const std::string& name, const std::string& tag, rw::Vec3 pos,
                    rw::Vec3 box = rw::Vec3(2)) {
    rw::Object* o = w.createObject(name);
    o->tag = tag;
    o->transform().setPosition(pos);
    o->addComponent<rw::BoxCollider>()->size = box;
    return o->addComponent<EnemyTankAI>();
  }
  // A muzzle at `local` (unit space) added to the unit's firepoints.
  rw::Object* firepoint(EnemyTankAI* u, rw::Vec3 local) {
    rw::Object* fp = w.createObject("Muzzle" + std::to_string(u->Firepoints.size()), &u->object());
    fp->transform().setLocalPosition(local);
    u->Firepoints.push_back(fp->weak());
    return fp;
  }
  // An ally (the allies' behaviour on a box collider tagged "allies").
  rw::Object* ally(rw::Vec3 pos) {
    rw::Object* a = w.createObject("Ally");
    a->tag = "allies";
    a->transform().setPosition(pos);
    a->addComponent<rw::BoxCollider>()->size = rw::Vec3(2);
    a->addComponent(alliesType());
    return a;
  }

  // The briefing is over (the controller's own start would put it back, so that runs first).
  void play() {
    if (!framed_) frames(1);
    gm->CurrentGameState = GameManager::GameState::GamePlay;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) w.frame(kFrame);
    framed_ = framed_ || n > 0;
  }
  void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }

  // Live objects named `name`.
  std::vector<rw::Object*> named(const std::string& name) {
    std::vector<rw::Object*> out;
    w.forEachObject([&](rw::Object& o) {
      if (o.name == name && !o.destroying()) out.push_back(&o);
    });
    return out;
  }
  size_t count(const std::string& name) { return named(name).size(); }

  rw::World w;
  GameManager* gm = nullptr;
  ValuesSettingScript* values = nullptr;
  rw::Object* player = nullptr;
  rw::Camera* camera = nullptr;

 private:
  bool framed_ = false;
};

}  // namespace unitstest
