/*
 * Schedules the object's removal at start, replacing a zero delay.
 */
#include "game/units/SelfDestroy.h"

void SelfDestroy::onStart() {
  if (timeDelay == 0) timeDelay = kDefaultDelay;
  world().destroy(&object(), timeDelay);
}
