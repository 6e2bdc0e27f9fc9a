#pragma once
// The view switcher: shows one of three camera objects (main, dashboard, gun) and cycles the
// main camera's sky through `skyboxes`. changeCamera() and changeSkybox() are button operations;
// `switchKey` (a key name, empty for none) presses the view switch from the keyboard.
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
  // When set, the dashboard and gun cameras ride on the object with this tag (their local
  // placement kept), so the mission's helicopter, created at run time, carries them.
  std::string mountOnTag;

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
