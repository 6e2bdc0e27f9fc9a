/*
 * Registers the two references under their field names so that scene data can wire them.
 */
#include "game/player/CheckAimDetect.h"

#include "game/player/HeliWeapons.h"

void CheckAimDetect::describe(rw::TypeBuilder<CheckAimDetect>& t) {
  t.field("heli_weapon_control", &CheckAimDetect::heli_weapon_control)
      .field("locked_Image", &CheckAimDetect::locked_Image);
}
