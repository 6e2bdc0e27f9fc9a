#include "game/mission/HoldButtonEvents.h"

#include "engine/input/Input.h"

void HoldButtonEvents::onUpdate() {
  rw::Selectable* s = getComponent<rw::Selectable>();
  bool pressed = s && !keyOnly && s->isPressed();
  // A key only while the button can be seen and used, like a finger.
  if (!pressed && !key.empty() && s && s->interactable) pressed = rw::input().keyHeld(key);
  if (pressed == isHeld) return;
  isHeld = pressed;
  if (pressed)
    onPress.invoke();
  else
    onRelease.invoke();
}

void HoldButtonEvents::onDisable() {
  if (!isHeld) return;
  isHeld = false;
  onRelease.invoke();
}
