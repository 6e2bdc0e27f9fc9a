/*
 * Finds the settings in force, turns distance into fog cover, and registers the reader for a
 * scene's "render" block during static initialisation.
 */
#include "engine/render/RenderSettings.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RenderWorld.h"
#include "engine/scene/Content.h"

namespace rw {

RenderSettings& RenderSettings::current() {
  if (World* w = World::current()) return w->system<RenderWorld>().settings();
  static RenderSettings fallback;
  return fallback;
}

float RenderSettings::fogAmount(float d) const {
  if (!fog) return 0;
  d = std::max(d, 0.f);
  switch (fogMode) {
    case FogMode::Linear:
      // An empty or reversed range would divide by zero or flip the ramp, so it becomes a step at
      // fogEnd.
      if (fogEnd <= fogStart) return d >= fogEnd ? 1.f : 0.f;
      // From 50 to 600, a surface at 325 gets 275 / 550 = 0.5.
      return std::clamp((d - fogStart) / (fogEnd - fogStart), 0.f, 1.f);
    case FogMode::Exponential:
      return 1 - std::exp(-fogDensity * d);
    case FogMode::ExponentialSquared:
      return 1 - std::exp(-(fogDensity * d) * (fogDensity * d));
  }
  return 0;
}

namespace {

// The scene file's "render" block replaces the settings the scene load has just reset.
const bool kRenderSettingsHandler = [] {
  Content::addSettingsHandler("render", [](const Json& value, ReadContext& ctx) {
    // Filled apart from the live settings, so a block that throws changes nothing.
    RenderSettings s;
    readStructFields(FieldCodec<RenderSettings>::info(), &s, value, ctx);
    RenderSettings::current() = s;
  });
  return true;
}();

}  // namespace

}  // namespace rw
