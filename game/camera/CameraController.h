#pragma once
// The view switcher: shows one of three camera objects (main, dashboard, gun) and cycles the
// main camera's sky through `skyboxes`. changeCamera() and changeSkybox() are button operations;
// `switchKey` and `skyKey` (key names, empty for none) press them from the keyboard.
//
// The switch state is process-wide and survives scene loads, so a view chosen in one mission
// carries into the next. Read by tools as handoff:CameraController.camNum and friends.
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Material.h"

class CameraController : public rw::Component {
  RW_COMPONENT(CameraController)
 public:
  rw::Weak<rw::Object> main_cam, dashboard_cam, gun_cam;
  std::vector<rw::MaterialRef> skyboxes;
  std::string switchKey;
  std::string skyKey;  // a key name that presses the sky switch; empty for none
  // When set, the dashboard and gun cameras ride on the object with this tag (their local
  // placement kept), so the mission's helicopter, created at run time, carries them.
  std::string mountOnTag;
  // When set, the main view is put away by switching off its Camera alone: what rides on the
  // main camera object (the follow, the aim of the weapons, the listener) keeps running behind
  // the dashboard and gun views. The mission needs it; a scene of cameras alone does not.
  bool mainKeepsRunning = false;

  static inline int camNum = 1;
  static inline int skyboxnum = 0;
  static inline bool isDashcam = false;

  void changeCamera();
  void changeSkybox();

  void onStart() override;
  void onUpdate() override;

  static void describe(rw::TypeBuilder<CameraController>& t);

 private:
  void showOnly(const rw::Weak<rw::Object>& cam);
};
