/*
 * Switches between three camera objects and cycles the main camera's sky. Key presses and button
 * calls both end in changeCamera() or changeSkybox(), which advance static counters, and
 * showOnly() applies the chosen view. onStart() mounts the two secondary cameras first, then
 * restores a view carried over in camNum.
 */
#include "game/camera/CameraController.h"

#include "engine/core/Globals.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"

namespace {
// Runs during static initialization; the bool exists only to give the lambda a place to run.
const bool cameraRegistered = [] {
  rw::ProcessValues::add("CameraController.camNum", &CameraController::camNum);
  rw::ProcessValues::add("CameraController.skyboxnum", &CameraController::skyboxnum);
  rw::ProcessValues::add("CameraController.isDashcam", &CameraController::isDashcam);
  return true;
}();
}  // namespace

void CameraController::onStart() {
  if (rw::Object* host = mountOnTag.empty() ? nullptr : world().findWithTag(mountOnTag))
    for (auto* cam : {dashboard_cam.get(), gun_cam.get()}) {
      if (!cam) continue;
      // The local pose is read before the reparenting and written back after it, so the same
      // offsets now count from the host.
      const rw::Vec3 local = cam->transform().localPosition();
      const rw::Quat turn = cam->transform().localRotation();
      cam->setParent(host, false);
      cam->transform().setLocalPosition(local);
      cam->transform().setLocalRotation(turn);
    }
  // The view chosen before this scene loaded is the one shown, so the next press goes on from
  // it instead of skipping a view.
  if (camNum == 2) showOnly(dashboard_cam);
  if (camNum == 3) showOnly(gun_cam);
}

void CameraController::onUpdate() {
  if (!switchKey.empty() && rw::input().keyPressed(switchKey)) changeCamera();
  if (!skyKey.empty() && rw::input().keyPressed(skyKey)) changeSkybox();
}

void CameraController::showOnly(const rw::Weak<rw::Object>& cam) {
  // Compares addresses, so `cam` must be one of the three members themselves; a copy would match
  // none and hide every view.
  for (auto* c : {&main_cam, &dashboard_cam, &gun_cam}) {
    rw::Object* o = c->get();
    if (!o) continue;
    rw::Camera* view = o->getComponent<rw::Camera>();
    if (c == &main_cam && mainKeepsRunning && view)
      view->setEnabled(c == &cam);
    else
      o->setActive(c == &cam);
  }
}

// Steps from 1 (main) to 2 (dashboard) to 3 (gun) and back to 1; any other camNum leaves the view
// as it is.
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
  // skyboxnum is the next sky to show, so it can equal count after a press: with three skies it
  // runs 0, 1, 2, and then 3 wraps to 0 here.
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
      .field("skyKey", &C::skyKey)
      .field("mountOnTag", &C::mountOnTag)
      .field("mainKeepsRunning", &C::mainKeepsRunning)
      .method("changeCamera", &C::changeCamera)
      .method("changeSkybox", &C::changeSkybox);
}
