#pragma once
// Scene-wide look: sky, fog, ambient light and the sun. A scene file sets it with
//   "settings": { "render": { "skyMaterial": "Skies/Day", "fog": true, "fogColor": "#B0C4D0",
//                             "fogMode": "linear", "fogStart": 50, "fogEnd": 600,
//                             "ambientColor": [0.3, 0.3, 0.35], "sun": "Directional Light" } }
// Values not given keep their defaults. Every scene load starts from the defaults; game code may
// change the current values at any time (they hold until the next scene load).
#include "engine/core/Reflection.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"

namespace rw {

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct RenderSettings {
  RW_STRUCT(RenderSettings)
  MaterialRef skyMaterial;  // empty: the backend's plain gradient
  bool fog = false;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  FogMode fogMode = FogMode::Linear;
  float fogStart = 0;  // metres from the camera (linear)
  float fogEnd = 300;
  float fogDensity = 0.01f;  // per metre (exponential modes)
  Color ambientColor{0.21f, 0.23f, 0.26f, 1};
  Weak<Light> sun;  // unset: the first enabled directional light

  // The current world's settings; a process-wide fallback when no world exists.
  static RenderSettings& current();

  // How much of the fog colour covers a surface at `distance` metres: 0 none .. 1 all.
  float fogAmount(float distance) const;

  static void describe(TypeBuilder<RenderSettings>& t) {
    t.field("skyMaterial", &RenderSettings::skyMaterial)
        .field("fog", &RenderSettings::fog)
        .field("fogColor", &RenderSettings::fogColor)
        .field("fogMode", &RenderSettings::fogMode, {"linear", "exponential", "exponentialSquared"})
        .field("fogStart", &RenderSettings::fogStart)
        .field("fogEnd", &RenderSettings::fogEnd)
        .field("fogDensity", &RenderSettings::fogDensity)
        .field("ambientColor", &RenderSettings::ambientColor)
        .field("sun", &RenderSettings::sun);
  }
};

}  // namespace rw
