#pragma once
// Rocket fired by enemy units. It turns to its target when it starts (Myplayer: the player
// helicopter unless the firing unit named an ally), flies along its
// nose at `speed`, and explodes on the first contact (anything but "targettimer" objects) or 6 s
// after launch. A guided rocket turns hard onto the player every frame and raises the mission's
// missile alert (image and sound) while any guided rocket flies; the flare countermeasure
// (GameManager, button 12) clears IsGuidedMissile and calls DestroyMissile() on every object
// tagged "enemymissile". The rocket does no damage itself: the helicopter takes missile damage
// when the rocket's tag enters its trigger volume.
//
// Template content: tag "enemymissile", an AudioSource, a (kinematic) Rigidbody, a trigger
// BoxCollider, and at least two children, the first two hidden when it explodes.
//
// Lifecycle: fields set by the firing unit right after the copy is made count (onStart reads
// them); onUpdate flies; DestroyMissile() hides and silences it and removes it 0.5 s later.
#include "engine/core/World.h"

class SoundManager;
class GameManager;

class EnemyRocket : public rw::Component {
  RW_COMPONENT(EnemyRocket)
 public:
  static constexpr float kBaseSpeed = 10;  // metres per second
  static constexpr float kLifeSeconds = 6;
  static constexpr float kGuidedSensitivity = 80;  // turn factor per second
  static constexpr float kGentleSensitivity = 0.8f;
  static constexpr float kRemoveAfter = 0.5f;  // seconds after it explodes

  bool isMoving = false;
  bool playOnce = true;  // the alert has not been raised by this rocket yet
  float speed = 0;
  float homingSensitivity = 0;
  bool IsGuidedMissile = false;
  rw::Weak<rw::Object> Myplayer;
  rw::Weak<rw::Object> Explosion;  // effect template
  rw::Weak<SoundManager> soundManager;
  rw::Weak<GameManager> gameManager;
  bool FireToPlayer = false;     // gentle turn toward the player
  float MissileSpeedOffSet = 0;  // added to the base speed

  // Explodes now: blast cue, effect, hidden, removed 0.5 s later; ends the alert when no guided
  // rocket is left. A second call only clears IsGuidedMissile and re-checks the alert.
  void DestroyMissile();

  void onStart() override;
  void onUpdate() override;
  void onCollisionEnter(const rw::Collision& c) override;
  void onTriggerEnter(rw::Collider& other) override;

  static void describe(rw::TypeBuilder<EnemyRocket>& t);

 private:
  void touched(const rw::Object& other);
  void turnToPlayer(float factor);
  bool exploded_ = false;
};
