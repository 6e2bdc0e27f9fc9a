#pragma once
// Orbit camera: trails the object tagged "Player" at `distance` and `height`, orbits and rises
// when the pointer drags inside the middle of the screen, widens its field of view with speed and
// rolls a little with sideways motion. Pointer values in screen pixels, origin bottom-left.
//
// Lifecycle: onStart finds the target (none: the camera stays put); onUpdate reads the drag and
// turns the camera; onLateUpdate places it behind the target after every other update.
#include "engine/core/World.h"
#include "engine/math/Types.h"

namespace rw {
class Rigidbody;
class Camera;
}  // namespace rw

class Cam2 : public rw::Component {
  RW_COMPONENT(Cam2)
 public:
  enum class RotDir { Horizontal = 0, Vertical = 1, BothDirections = 2 };

  RotDir RotationDirection = RotDir::BothDirections;
  rw::Weak<rw::Object> playerCar;
  rw::Weak<rw::Rigidbody> playerRigid;
  rw::Weak<rw::Camera> cam;
  float distance = 1.3f;
  float height = 9.46f;  // clamped into [MinHeight, MaxHeight] on the first frame
  float MinHeight = 0, MaxHeight = 4;
  float heightOffset = 0.01f;
  float heightDamping = 2;
  float minimumFOV = 50, maximumFOV = 70;
  float tiltAngle = 0;
  rw::Vec2 initialPos{0, 0};
  bool bothDir = true, OneDir = false, oneTime = true;
  float MouseDistance = 0;
  float rotSpeed = 0.2f;
  bool isRotateLeftOrRight = false;
  float h = 0, v = 0;
  float HorizontalSpeed = 0.5f;
  float tempH = 0, tempV = 0;

  static constexpr float kMaxDragStep = 30;  // |v| per frame
  static constexpr float kDirectionPixels = 5;

  void onStart() override;
  void onUpdate() override;
  void onLateUpdate() override;

  static void describe(rw::TypeBuilder<Cam2>& t);

 protected:
  // The drag and the turn of one frame, shared with the older variant.
  void readDragAndTurn();
  float speed() const;
  bool inDragArea(rw::Vec2 p) const;

 private:
  bool dragging_ = false;  // the current press began inside the drag area
};
