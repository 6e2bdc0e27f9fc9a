#pragma once
// Logs a test colour of a red-to-blue gradient when first enabled; changes nothing on screen.
#include "engine/core/World.h"

class GradientBackground : public rw::Component {
  RW_COMPONENT(GradientBackground)
 public:
  rw::Color sampled;  // the colour at 0.25, for tools
  void onStart() override;
  static void describe(rw::TypeBuilder<GradientBackground>& t) {
    t.field("sampled", &GradientBackground::sampled);
  }
};
