/*
 * Turns two kinds of contact into passing sounds: a collider counts only with the tag
 * "enemymissile", while a particle hit is taken without a tag test, and both stay silent without a
 * SoundManager.
 */
#include "game/audio/AmmoDetectionSound.h"

#include "engine/physics/Collider.h"

void AmmoDetectionSound::onStart() {
  if (!soundManager) soundManager = world().findObjectOfType<SoundManager>();
}

void AmmoDetectionSound::onTriggerEnter(rw::Collider& other) {
  if (soundManager && other.object().tag == "enemymissile")
    soundManager->PlayMissilePassingSound(transform().position());
}

// Only enemy bullet particles are routed to this volume's particle trigger.
void AmmoDetectionSound::onParticleCollision(rw::Object& other) {
  (void)other;
  if (soundManager) soundManager->PlayBulletPassingSound(transform().position());
}
