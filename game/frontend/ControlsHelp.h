#pragma once
// The controls help: F1 (controller Back) or the HUD's "?" button shows, over the screen, every
// action with its current key and controller buttons, read from the input's bindings each time
// it opens, so a rebinding shows at once. F1, Escape or a click on CLOSE hides it. Put it on an
// object that stays active; `panel` (a modal panel, inactive) receives the rows.
#include "engine/core/World.h"

class ControlsHelp : public rw::Component {
  RW_COMPONENT(ControlsHelp)
 public:
  rw::Weak<rw::Object> panel;

  void toggle();
  bool isOpen() const;

  void onUpdate() override;

  static void describe(rw::TypeBuilder<ControlsHelp>& t) {
    t.field("panel", &ControlsHelp::panel).method("toggle", &ControlsHelp::toggle);
  }

 private:
  rw::Weak<rw::Object> rows_;
  int openedFrame_ = -1;
  void fill();
};
