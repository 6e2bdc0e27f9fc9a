#pragma once
// Engine loop of the mission helicopter: louder and higher with the engine force, a little more
// while the stick is pushed.
#include "engine/core/World.h"

namespace rw {
class AudioSource;
}
class HeliController;
class GameManager;
class CustomJoyStick;

class HeliSounds : public rw::Component {
  RW_COMPONENT(HeliSounds)
 public:
  float VolumeVal = 0, PitchValue = 0;
  bool isSilent = false;
  rw::Weak<rw::AudioSource> source;  // the loop; this object's when empty
  rw::Weak<HeliController> controller;

  void onStart() override;
  void onUpdate() override;
  void onLateUpdate() override;

  static void describe(rw::TypeBuilder<HeliSounds>& t) {
    t.field("VolumeVal", &HeliSounds::VolumeVal)
        .field("PitchValue", &HeliSounds::PitchValue)
        .field("isSilent", &HeliSounds::isSilent)
        .field("source", &HeliSounds::source)
        .field("controller", &HeliSounds::controller);
  }

 private:
  rw::Weak<GameManager> gameManager_;
  rw::Weak<CustomJoyStick> joystick_;
};
