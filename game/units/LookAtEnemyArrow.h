#pragma once
// A 3D arrow that rides just above the player's helicopter and points at one enemy helicopter or
// warship while that unit is off screen. The mission controller makes one per such unit and sets
// TargetObject. Hidden outside play (kept: it comes back on resume); removed in the frame its
// target is destroyed or gone. While the target is off screen a red marker at the screen edge
// points to it as well.
#include "engine/core/World.h"
#include "game/mission/GameManager.h"

class LookAtEnemyArrow : public rw::Component {
  RW_COMPONENT(LookAtEnemyArrow)
 public:
  static constexpr float kScale = 0.2f;
  inline static const rw::Vec3 kAbovePlayer{0, 0.5f, -0.1f};  // metres, world axes

  rw::Weak<rw::Object> TargetObject;
  rw::Weak<rw::Object> childObject;  // the visible arrow (first child)
  rw::Weak<rw::Object> player;
  rw::Weak<GameManager> gameManager;

  // Whether `target` projects inside the mission camera's view.
  bool onScreen(const rw::Object& target) const;

  void onStart() override;
  void onUpdate() override;
  void onLateUpdate() override;
  void onOverlay() override;

  static void describe(rw::TypeBuilder<LookAtEnemyArrow>& t);

 private:
  bool playing() const;
};
