#pragma once
// The on-screen stick of the joystick scheme, on the mission controller's object: a finger that
// lands in the left 40 % of the screen becomes the stick's centre and its travel (up to
// `MovementRange` pixels) the output. The finger is tracked by its id, so other fingers (fire
// buttons, swipes) never take the stick over.
#include <string>

#include "engine/core/World.h"
#include "engine/math/Types.h"

class GameManager;
class HeliController;

class CustomJoyStick : public rw::Component {
  RW_COMPONENT(CustomJoyStick)
 public:
  float Horizontal = 0, Vertical = 0;  // each -1..1
  float MovementRange = 60;            // pixels of travel for full deflection
  rw::Vec4 bounds{0, 0, 0, 0};         // x, y, width, height; pixels, origin bottom-left
  rw::Vec2 InitialPos{85.8f, 150};
  rw::Vec2 positionForStick{0, 0};
  bool IsTouchDetected = false, IsDrawTexture = false, DetectTouchInBounds = false;
  int fingerIndex = -1;      // finger id of the tracked touch
  std::string bg, BgStatic;  // knob and base textures
  rw::Weak<GameManager> gameManager;
  rw::Weak<HeliController> heliController;

  void onStart() override;
  void onUpdate() override;
  void onOverlay() override;
  void onDisable() override;  // a hidden stick lets go

  static void describe(rw::TypeBuilder<CustomJoyStick>& t);

 private:
  bool inBounds(rw::Vec2 p) const;
  void release();
  bool gamePlay() const;
};
