#pragma once
// A flat water plane centred on its object, spanning `size` metres on its X and Z, with a simple
// travelling wave the backend may animate. Swapping `material` at run time changes its look.
#include <string>

#include "engine/core/World.h"
#include "engine/render/Material.h"

namespace rw {

class WaterSurface : public Component {
  RW_COMPONENT(WaterSurface)
 public:
  Vec2 size{1000, 1000};
  MaterialRef material;
  float waveAmplitude = 0.2f;  // metres, crest above the rest level
  float waveSpeed = 1;         // metres per second the crests travel
  float waveLength = 20;       // metres crest to crest

  // World height of the surface at (x, z), `time` in game seconds.
  float heightAt(float x, float z, double time) const;
  void setMaterial(const std::string& path) { material = MaterialRef(path); }

  void onEnable() override;
  void onDisable() override;

  static void describe(TypeBuilder<WaterSurface>& t) {
    t.field("size", &WaterSurface::size)
        .field("material", &WaterSurface::material)
        .field("waveAmplitude", &WaterSurface::waveAmplitude)
        .field("waveSpeed", &WaterSurface::waveSpeed)
        .field("waveLength", &WaterSurface::waveLength)
        .method("setMaterial", &WaterSurface::setMaterial);
  }
};

}  // namespace rw
