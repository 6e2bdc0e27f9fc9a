#pragma once
// The return arrow: while the mission is played and the player is more than 1500 m from the
// level's start point, the arrow (first child) shows and points back at it. Hidden otherwise,
// and for good when the mission has no start point for its level. While it shows, a marker
// labelled RETURN at the screen edge points back as well when the start point is off screen.
#include "engine/core/World.h"
#include "game/mission/GameManager.h"

class DirCorrectionScript : public rw::Component {
  RW_COMPONENT(DirCorrectionScript)
 public:
  static constexpr float kStrayDistance = 1500;  // metres

  rw::Weak<rw::Object> ChildArrow;
  rw::Weak<rw::Object> Player;
  rw::Vec3 PlayerStartpoint{0.f};
  rw::Weak<GameManager> gameManager;
  float distance = 0;  // metres from the start point

  void onStart() override;
  void onLateUpdate() override;
  void onOverlay() override;

  static void describe(rw::TypeBuilder<DirCorrectionScript>& t);

 private:
  bool hasStart_ = false;
};
