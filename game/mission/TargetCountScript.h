#pragma once
// A checkpoint zone: the player holds it by staying inside its trigger for TotalWaitTime seconds
// of game time, shown on the mission's timer bar; then the zone counts off one of the
// GameManager's TargetsCounter and removes itself. Leaving resets the time held. Sits on each
// object tagged "target" (the GameManager counts those at its creation). Works in every mission
// state; at time scale 0 the time held stands still.
#include "engine/core/World.h"
#include "engine/ui/Widgets.h"

class GameManager;

class TargetCountScript : public rw::Component {
  RW_COMPONENT(TargetCountScript)
 public:
  float TotalWaitTime = 5;  // seconds; set to 5 when first enabled
  float daltaTime = 0;      // seconds held so far
  bool IsTimeStart = false;
  // The timer bar (GameManager.targetWaitTimerbar) and the slider on its child 0.
  rw::Weak<rw::Object> targetWaitTimerbar;
  rw::Weak<rw::Slider> SliderTimer;
  rw::Weak<GameManager> gameManager;

  void onStart() override;
  void onUpdate() override;
  void onTriggerEnter(rw::Collider& other) override;
  void onTriggerExit(rw::Collider& other) override;

  static void describe(rw::TypeBuilder<TargetCountScript>& t) {
    t.field("TotalWaitTime", &TargetCountScript::TotalWaitTime)
        .field("daltaTime", &TargetCountScript::daltaTime)
        .field("IsTimeStart", &TargetCountScript::IsTimeStart)
        .field("targetWaitTimerbar", &TargetCountScript::targetWaitTimerbar)
        .field("SliderTimer", &TargetCountScript::SliderTimer)
        .field("gameManager", &TargetCountScript::gameManager);
  }

 private:
  void stopTimer();
};
