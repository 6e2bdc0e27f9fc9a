#include "game/mission/HoldButtonEvents.h"

void HoldButtonEvents::onUpdate() {
  rw::Selectable* s = getComponent<rw::Selectable>();
  const bool pressed = s && s->isPressed();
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
