#pragma once
// A light source. Directional lights shine along their object's forward; point lights from its
// position out to `range` metres. Whether a light casts shadows is all the backend needs to know
// from `shadows`; hard and soft name the filter it may use.
#include "engine/core/World.h"

namespace rw {

enum class LightType { Directional, Point };
enum class LightShadows { None, Hard, Soft };

class Light : public Component {
  RW_COMPONENT(Light)
 public:
  LightType type = LightType::Directional;
  Color color{1, 0.96f, 0.88f, 1};
  float intensity = 1;
  float range = 10;  // point lights, metres
  LightShadows shadows = LightShadows::Soft;

  bool castsShadows() const { return shadows != LightShadows::None; }
  Vec3 direction() const { return transform().forward(); }

  void onEnable() override;
  void onDisable() override;

  static void describe(TypeBuilder<Light>& t) {
    t.field("type", &Light::type, {"directional", "point"})
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("shadows", &Light::shadows, {"none", "hard", "soft"});
  }
};

}  // namespace rw
