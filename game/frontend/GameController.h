#pragma once
// The plane scene's start: shows the plane controls and the plane picked in SelectPlane, and
// removes the others.
#include <vector>

#include "engine/core/World.h"

class GameController : public rw::Component {
  RW_COMPONENT(GameController)
 public:
  rw::Weak<rw::Object> aircraftcontroller;
  std::vector<rw::Weak<rw::Object>> planes;
  void onStart() override;
  static void describe(rw::TypeBuilder<GameController>& t) {
    t.field("aircraftcontroller", &GameController::aircraftcontroller)
        .field("planes", &GameController::planes);
  }
};
