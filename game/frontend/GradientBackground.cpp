#include "game/frontend/GradientBackground.h"

#include "engine/core/Log.h"

void GradientBackground::onStart() {
  // Red, opaque at 0, to blue, clear at 1: one linear segment.
  const rw::Color from{1, 0, 0, 1}, to{0, 0, 1, 0};
  const float t = 0.25f;
  sampled = rw::Color{from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
                      from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
  rw::log::info("RGBA({:.3f}, {:.3f}, {:.3f}, {:.3f})", sampled.r, sampled.g, sampled.b, sampled.a);
}
