#pragma once
// The mission's main camera: trails the player helicopter by `distance` along its own heading,
// eases toward a height above it, looks at it, widens its field of view with speed and shakes on
// request. It never turns its heading by itself (HeliDrive does, from the player's steering); the
// helicopter in turn faces the camera's view.
#include "engine/core/World.h"
#include "engine/math/Types.h"

namespace rw {
class Rigidbody;
class Camera;
}  // namespace rw

class CameraSmoothFollow : public rw::Component {
  RW_COMPONENT(CameraSmoothFollow)
 public:
  rw::Weak<rw::Object> playerCar;
  rw::Weak<rw::Rigidbody> playerRigid;
  rw::Weak<rw::Camera> cam;
  float distance = 1.3f;
  float height = 9.46f;
  float heightOffset = 0.01f;
  float ZOffsetOfCamera = 0;
  float heightDamping = 2;
  float minimumFOV = 50, maximumFOV = 70;
  float ShakeDuration = 0.5f, ShakeAmount = 1;
  float TempShakeDuration = 0;
  bool ShouldShakeCam = false;
  float ShakeAmountX = 0, ShakeAmountY = 0, ShakeAmountZ = 0;
  int controlIndex = 1;
  float LeftRight = 0;
  float tiltAngle = 0;  // roll, degrees; applied within +-10

  void StartShakingCam(float ShakeeDuration, float ShakeeAmount);
  void calibration();

  void onEnable() override;
  void onUpdate() override;
  void onLateUpdate() override;

  static void describe(rw::TypeBuilder<CameraSmoothFollow>& t);

 private:
  void takePlayer(rw::Object* p);
  float speed() const;

  bool prepared_ = false;
  bool haveHeight_ = false;
  float easedHeight_ = 0;  // last frame's eased camera height
};
