#include "game/units/ObjectMovement.h"

#include "engine/input/Input.h"

void ObjectMovement::onUpdate() {
  const rw::Input& in = rw::input();
  const float x = in.mousePosition().x;
  if (in.mousePressed(0)) {
    prevValue = x;
  } else if (in.mouseReleased(0)) {
    currentValue = 0;
  } else if (in.mouseHeld(0)) {
    currentValue = (x - prevValue) * kMetresPerPixel;
    prevValue = x;
  }
  if (rw::Object* p = player.get())
    p->transform().translate(rw::Vec3(currentValue, 0, 0), rw::Space::World);
}
