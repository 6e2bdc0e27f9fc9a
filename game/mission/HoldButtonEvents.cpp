#include "game/mission/HoldButtonEvents.h"

#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

void HoldButtonEvents::onUpdate() {
  rw::Selectable* s = getComponent<rw::Selectable>();
  bool pressed = s && !keyOnly && s->isPressed();
  // A key only while the button can be seen and used, like a finger.
  // A held button follows its key; a one-shot (keyOnly) one needs the key to go down while it is
  // there, so a key still held from the screen before (the Escape that resumed) does not press
  // a button that has just appeared.
  const bool usable = !key.empty() && s && s->interactable && !underModal();
  const rw::Input& in = rw::input();
  if (!usable || !in.keyHeld(key))
    keyArmed_ = false;
  else if (in.keyPressed(key) || !keyOnly)
    keyArmed_ = true;
  if (!pressed && keyArmed_) pressed = true;
  if (pressed == isHeld) return;
  isHeld = pressed;
  if (pressed)
    onPress.invoke();
  else
    onRelease.invoke();
}

// A modal panel (pause, settings, help...) takes the keys from the HUD under it; its own buttons
// keep theirs.
bool HoldButtonEvents::underModal() const {
  if (!rw::modalPanelUp(world())) return false;
  for (const rw::Object* o = &object(); o; o = o->parent())
    if (o->getComponent<rw::ModalPanel>()) return false;
  return true;
}

void HoldButtonEvents::onDisable() {
  keyArmed_ = false;
  if (!isHeld) return;
  isHeld = false;
  onRelease.invoke();
}
