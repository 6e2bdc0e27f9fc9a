#pragma once
// Slides `player` along the world x axis by dragging (the first finger, else the mouse): while it
// is held, each frame moves it by the pointer's horizontal travel since the last frame x 0.01
// metres per pixel.
#include "engine/core/World.h"

class ObjectMovement : public rw::Component {
  RW_COMPONENT(ObjectMovement)
 public:
  static constexpr float kMetresPerPixel = 0.01f;

  float prevValue = 0;     // pointer x last frame, pixels
  float currentValue = 0;  // metres this frame
  rw::Weak<rw::Object> player;

  void onUpdate() override;

  static void describe(rw::TypeBuilder<ObjectMovement>& t) {
    t.field("prevValue", &ObjectMovement::prevValue)
        .field("currentValue", &ObjectMovement::currentValue)
        .field("player", &ObjectMovement::player);
  }
};
