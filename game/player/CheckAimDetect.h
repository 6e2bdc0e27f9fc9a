#pragma once
// Holds a weapon set and a lock image for the scene to wire; it has no behaviour of its own.
#include "engine/core/World.h"
#include "engine/ui/Widgets.h"

class HeliWeapons;

class CheckAimDetect : public rw::Component {
  RW_COMPONENT(CheckAimDetect)
 public:
  rw::Weak<HeliWeapons> heli_weapon_control;
  rw::Weak<rw::Image> locked_Image;

  static void describe(rw::TypeBuilder<CheckAimDetect>& t);
};
