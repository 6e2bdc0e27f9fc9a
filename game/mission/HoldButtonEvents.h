#pragma once
// Press and release events for a HUD button that is held (the fire triggers): the Selectable on
// this object is watched each frame and onPress / onRelease fire on its edges. A release
// anywhere counts, so sliding a thumb off a fire button stops the fire. `key` (a key name of the
// engine's input) holds the button like a finger, for keyboards and game controllers.
#include <string>

#include "engine/core/World.h"
#include "engine/ui/Widgets.h"

class HoldButtonEvents : public rw::Component {
  RW_COMPONENT(HoldButtonEvents)
 public:
  rw::UiEvent<> onPress;
  rw::UiEvent<> onRelease;
  bool isHeld = false;
  std::string key;
  bool keyOnly = false;  // the button's own clicks already act; only the key goes through here

  void onUpdate() override;
  void onDisable() override;  // a hidden button lets go

 private:
  bool underModal() const;
  bool keyArmed_ = false;  // its key went down while the button could be used

 public:
  static void describe(rw::TypeBuilder<HoldButtonEvents>& t) {
    t.field("onPress", &HoldButtonEvents::onPress)
        .field("onRelease", &HoldButtonEvents::onRelease)
        .field("isHeld", &HoldButtonEvents::isHeld)
        .field("key", &HoldButtonEvents::key)
        .field("keyOnly", &HoldButtonEvents::keyOnly);
  }
};
