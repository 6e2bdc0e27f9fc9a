#pragma once
// Terrain avoidance: three rays toward the child markers; an obstacle within 18 m lifts the
// helicopter's height cap over it, and once clear the ceiling eases back to the level's.
#include "engine/core/World.h"

class HeliController;

class PlayerHeightSetting : public rw::Component {
  RW_COMPONENT(PlayerHeightSetting)
 public:
  bool IsExitCollider = true;
  float HeightToReturn = 60;  // the level's ceiling to ease back to
  int layerMask = -1;         // what the rays hit
  rw::Weak<HeliController> controller;

  void onStart() override;
  void onUpdate() override;

  static void describe(rw::TypeBuilder<PlayerHeightSetting>& t) {
    t.field("IsExitCollider", &PlayerHeightSetting::IsExitCollider)
        .field("HeightToReturn", &PlayerHeightSetting::HeightToReturn)
        .field("layerMask", &PlayerHeightSetting::layerMask)
        .field("controller", &PlayerHeightSetting::controller);
  }
};
