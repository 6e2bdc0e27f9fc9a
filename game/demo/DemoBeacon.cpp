/*
 * Toggles a light on a timer; one on-off cycle adds two to Blinks.
 */
#include "game/demo/DemoBeacon.h"

void DemoBeacon::onStart() { invokeRepeating("Blink", Interval, Interval); }

void DemoBeacon::Blink() {
  if (!Light) return;
  Light->setActive(!Light->activeSelf());
  ++Blinks;
}
