#pragma once
// Where the world is heard from: its object's position and orientation. The first enabled one
// counts; a scene normally has one, on the main camera.
#include "engine/core/World.h"

namespace rw {

class AudioListener : public Component {
  RW_COMPONENT(AudioListener)
 public:
  void onEnable() override;
  void onDisable() override;
};

}  // namespace rw
