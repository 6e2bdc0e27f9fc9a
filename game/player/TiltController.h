#pragma once
// Marks the object of the tilt control scheme; it has no behaviour of its own.
#include "engine/core/World.h"

class TiltController : public rw::Component {
  RW_COMPONENT(TiltController)
};
