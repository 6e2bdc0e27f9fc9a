#pragma once
// Sits on the player helicopter and reacts to the tutorial course's triggers: the start line
// ("Barrier") and the four gates ("CheckF", "CheckD", "CheckL", "CheckR"). Each gate hides itself
// when touched and shows the next one, so the gates can only be flown in that order.
#include "engine/core/World.h"

class CheckPointController : public rw::Component {
  RW_COMPONENT(CheckPointController)
 public:
  void onTriggerEnter(rw::Collider& other) override;

  static void describe(rw::TypeBuilder<CheckPointController>&) {}
};
