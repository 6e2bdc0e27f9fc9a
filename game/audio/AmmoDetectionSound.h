#pragma once
// A trigger volume around the player: enemy rockets and enemy bullet particles that pass
// through it make passing sounds at this object's position.
#include "engine/core/World.h"
#include "game/audio/SoundManager.h"

class AmmoDetectionSound : public rw::Component {
  RW_COMPONENT(AmmoDetectionSound)
 public:
  rw::Weak<SoundManager> soundManager;  // found by type at start when not set

  void onStart() override;
  void onTriggerEnter(rw::Collider& other) override;
  void onParticleCollision(rw::Object& other) override;

  static void describe(rw::TypeBuilder<AmmoDetectionSound>& t) {
    t.field("soundManager", &AmmoDetectionSound::soundManager);
  }
};
