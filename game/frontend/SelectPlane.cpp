/*
 * Keeps the picked level in a static, swaps between the level and plane panels, and loads the
 * scene whose build index is that level.
 */
#include "game/frontend/SelectPlane.h"

#include "game/frontend/MenuWidgets.h"

using menu::show;

void SelectPlane::onStart() {
  // A picker that is still alive keeps the slot.
  if (!instance) instance = this;
}

void SelectPlane::selectLevel(int levelnum) {
  level_num = levelnum;
  showPanel("plane");
}

void SelectPlane::showPanel(const std::string& name) {
  // A name other than these two changes nothing.
  if (name == "plane") {
    show(plane, true);
    show(level, false);
  } else if (name == "level") {
    show(level, true);
    show(plane, false);
  }
}

void SelectPlane::loadScene() { world().loadScene(level_num); }

void SelectPlane::describe(rw::TypeBuilder<SelectPlane>& t) {
  t.field("plane", &SelectPlane::plane)
      .field("level", &SelectPlane::level)
      .method("selectPlane", &SelectPlane::selectPlane)
      .method("selectLevel", &SelectPlane::selectLevel)
      .method("showPanel", &SelectPlane::showPanel)
      .method("loadScene", &SelectPlane::loadScene);
}
