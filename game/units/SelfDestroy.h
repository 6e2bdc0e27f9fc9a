#pragma once
// Removes its object timeDelay seconds of game time after it is first enabled (3 s when 0).
#include "engine/core/World.h"

class SelfDestroy : public rw::Component {
  RW_COMPONENT(SelfDestroy)
 public:
  static constexpr float kDefaultDelay = 3;

  float timeDelay = 0;  // seconds

  void onStart() override;

  static void describe(rw::TypeBuilder<SelfDestroy>& t) {
    t.field("timeDelay", &SelfDestroy::timeDelay);
  }
};
