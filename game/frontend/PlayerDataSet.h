#pragma once
// First-run defaults of the aircraft menu's keys, written once each when missing.
#include "engine/core/World.h"

class PlayerDataSet : public rw::Component {
  RW_COMPONENT(PlayerDataSet)
 public:
  void onStart() override;
  static void describe(rw::TypeBuilder<PlayerDataSet>&) {}
};
