/*
 * Copies keys, touches and tilt into fields each frame; LastTouch keeps its value once touches
 * end.
 */
#include "game/demo/DemoPilot.h"

#include "engine/input/Input.h"

void DemoPilot::onUpdate() {
  const rw::Input& in = world().system<rw::Input>();
  Throttle = (in.keyHeld("w") ? 1.f : 0.f) - (in.keyHeld("s") ? 1.f : 0.f);
  Touches = in.touchCount();
  if (Touches > 0) LastTouch = in.touch(0).position;
  Tilt = in.acceleration();
}
