#pragma once
#include "engine/core/World.h"

// Blinks a light object on a repeating delayed call by name.
class DemoBeacon : public rw::Component {
  RW_COMPONENT(DemoBeacon)
 public:
  rw::Weak<rw::Object> Light;
  float Interval = 0.5f;
  int Blinks = 0;

  void onStart() override;
  void Blink();

  static void describe(rw::TypeBuilder<DemoBeacon>& t) {
    t.field("Light", &DemoBeacon::Light)
        .field("Interval", &DemoBeacon::Interval)
        .field("Blinks", &DemoBeacon::Blinks)
        .method("Blink", &DemoBeacon::Blink);
  }
};
