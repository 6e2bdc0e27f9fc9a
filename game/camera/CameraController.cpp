#include "game/camera/CameraController.h"

#include "engine/core/Globals.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"

namespace {
const bool registered = [] {
  rw::ProcessValues::add("CameraController.camNum", &CameraController::camNum);
  rw::ProcessValues::add("CameraController.skyboxnum", &CameraController::skyboxnum);
  rw::ProcessValues::add("CameraController.isDashcam", &CameraController::isDashcam);
  return true;
}();
}  // namespace

void CameraController::onStart() {
  if (mountOnTag.empty()) return;
  rw::Object* host = world().findWithTag(mountOnTag);
  if (!host) return;
  for (auto* cam : {dashboard_cam.get(), gun_cam.get()}) {
    if (!cam) continue;
    const rw::Vec3 local = cam->transform().localPosition();
    const rw::Quat turn = cam->transform().localRotation();
    cam->setParent(host, false);
    cam->transform().setLocalPosition(local);
    cam->transform().setLocalRotation(turn);
  }
}

void CameraController::onUpdate() {
  if (!switchKey.empty() && rw::input().keyPressed(switchKey)) changeCamera();
}

void CameraController::showOnly(const rw::Weak<rw::Object>& cam) {
  for (auto* c : {&main_cam, &dashboard_cam, &gun_cam})
    if (rw::Object* o = c->get()) o->setActive(c == &cam);
}

void CameraController::changeCamera() {
  rw::log::info("camNum {}", camNum);
  switch (camNum) {
    case 1:
      showOnly(dashboard_cam);
      isDashcam = true;
      camNum = 2;
      break;
    case 2:
      showOnly(gun_cam);
      isDashcam = false;
      camNum = 3;
      break;
    case 3:
      showOnly(main_cam);
      isDashcam = false;
      camNum = 1;
      break;
    default:
      break;
  }
}

void CameraController::changeSkybox() {
  // However many skies the scene lists; none: nothing to cycle.
  const int count = static_cast<int>(skyboxes.size());
  if (count == 0) return;
  if (skyboxnum >= count || skyboxnum < 0) skyboxnum = 0;
  if (rw::Object* o = main_cam.get())
    if (rw::Camera* c = o->getComponent<rw::Camera>()) {
      c->skyMaterial = skyboxes[skyboxnum];
      c->clearFlags = rw::CameraClear::Skybox;
    }
  skyboxnum += 1;
}

void CameraController::describe(rw::TypeBuilder<CameraController>& t) {
  using C = CameraController;
  t.field("main_cam", &C::main_cam)
      .field("dashboard_cam", &C::dashboard_cam)
      .field("gun_cam", &C::gun_cam)
      .field("skyboxes", &C::skyboxes)
      .field("switchKey", &C::switchKey)
      .field("mountOnTag", &C::mountOnTag)
      .method("changeCamera", &C::changeCamera)
      .method("changeSkybox", &C::changeSkybox);
}
