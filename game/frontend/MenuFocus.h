#pragma once
// Keyboard and controller use of the menus. The arrows (d-pad) move a visible focus between the
// buttons a tap could reach on the screen shown: a modal panel's backing blocks the ones under
// it, so the focus never leaves the panel on top. Enter (controller A) presses the focused
// button; Escape (B) stays the menu's back button. A mouse or touch press hides the focus until
// the next arrow. FocusFrame, a widget drawn last on the canvas and no raycast target, is laid
// over the focused button every frame.
#include <string>

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"

class MenuFocus : public rw::Component {
  RW_COMPONENT(MenuFocus)
 public:
  rw::Weak<rw::UiRect> FocusFrame;  // anchored at the canvas's bottom-left corner
  rw::Weak<rw::Canvas> canvas;
  float FramePadding = 6;  // layout units around the focused button

  rw::Weak<rw::Button> focused;
  std::string focusedName;  // the focused button's object name ("" when none is shown)
  bool visible = false;

  void onUpdate() override;

  static void describe(rw::TypeBuilder<MenuFocus>& t) {
    t.field("FocusFrame", &MenuFocus::FocusFrame)
        .field("canvas", &MenuFocus::canvas)
        .field("FramePadding", &MenuFocus::FramePadding)
        .field("focusedName", &MenuFocus::focusedName)
        .field("visible", &MenuFocus::visible);
  }

 private:
  void move(rw::Vec2 dir, const std::vector<rw::Button*>& reachable);
  void placeFrame();
};
