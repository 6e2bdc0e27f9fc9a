/*
 * Turns touch or mouse input into a press, hold or release, and onUpdate turns that into a
 * sideways step for the target object.
 */
#include "game/units/ObjectMovement.h"

#include "engine/input/Input.h"

namespace {

enum class Drag { None, Press, Hold, Release };

// The first finger down, else the left mouse button: what it does this frame and where it is.
Drag pointer(const rw::Input& in, float& x) {
  if (in.touchCount() > 0) {
    const rw::Touch& t = in.touch(0);
    x = t.position.x;
    switch (t.phase) {
      case rw::TouchPhase::Began:
        return Drag::Press;
      case rw::TouchPhase::Ended:
      case rw::TouchPhase::Canceled:
        return Drag::Release;
      default:
        return Drag::Hold;
    }
  }
  x = in.mousePosition().x;
  if (in.mousePressed(0)) return Drag::Press;
  if (in.mouseReleased(0)) return Drag::Release;
  return in.mouseHeld(0) ? Drag::Hold : Drag::None;
}

}  // namespace

void ObjectMovement::onUpdate() {
  float x = 0;
  switch (pointer(rw::input(), x)) {
    case Drag::Press:
      // Records where the drag starts, so the gap since the last release moves nothing.
      prevValue = x;
      break;
    case Drag::Release:
      currentValue = 0;
      break;
    case Drag::Hold:
      // From x = 100 to x = 150 gives 50 x 0.01 = 0.5 m.
      currentValue = (x - prevValue) * kMetresPerPixel;
      prevValue = x;
      break;
    case Drag::None:
      break;
  }
  if (rw::Object* p = player.get())
    p->transform().translate(rw::Vec3(currentValue, 0, 0), rw::Space::World);
}
