#pragma once
// A minimal plane and level picker; the choice is process-wide so the play scene's
// GameController reads it after the load.
#include <string>

#include "engine/core/World.h"

class SelectPlane : public rw::Component {
  RW_COMPONENT(SelectPlane)
 public:
  static inline rw::Weak<SelectPlane> instance;
  static inline int level_num = 1;  // build index of the scene loaded
  static inline int plane_Num = 0;

  rw::Weak<rw::Object> plane, level;  // panels

  void selectPlane(int planenum) { plane_Num = planenum; }
  void selectLevel(int levelnum);
  void showPanel(const std::string& name);
  void loadScene();

  void onStart() override;
  static void describe(rw::TypeBuilder<SelectPlane>& t);
};
