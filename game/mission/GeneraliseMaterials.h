#pragma once
// Gives each level of the shared mission scene its look: when first enabled it applies one of
// the environment presets (sky, water material, fog colour, and optionally the sun and the
// ambient light), chosen per level by EnterMaterialNumberAsBelow. A scene opened without the
// menu (level 0) keeps its own look.
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Material.h"

// One environment preset.
struct SkyboxesAndValues {
  RW_STRUCT(SkyboxesAndValues)
  rw::MaterialRef SkyboxMaterial;  // sky drawn behind the scene
  rw::Color FogColor{0.5f, 0.5f, 0.5f, 1};
  rw::MaterialRef Watermaterial;  // material of the DayWater surface
  // The scene's sun (night needs moonlight, dusk a low warm sun). Alpha 0 leaves the sun and
  // the ambient light as the scene set them.
  rw::Color LightColor{0, 0, 0, 0};
  float LightIntensity = 1;
  rw::Color AmbientColor{0, 0, 0, 0};

  static void describe(rw::TypeBuilder<SkyboxesAndValues>& t) {
    t.field("SkyboxMaterial", &SkyboxesAndValues::SkyboxMaterial)
        .field("FogColor", &SkyboxesAndValues::FogColor)
        .field("Watermaterial", &SkyboxesAndValues::Watermaterial)
        .field("LightColor", &SkyboxesAndValues::LightColor)
        .field("LightIntensity", &SkyboxesAndValues::LightIntensity)
        .field("AmbientColor", &SkyboxesAndValues::AmbientColor);
  }
};

class GeneraliseMaterials : public rw::Component {
  RW_COMPONENT(GeneraliseMaterials)
 public:
  rw::Weak<rw::Object> DayWater;  // carries the WaterSurface whose material is replaced
  // Element i is the preset of level i + 1; a level past the end uses element 0.
  std::vector<int> EnterMaterialNumberAsBelow;
  std::vector<SkyboxesAndValues> skyboxesAndValues;
  int CurrentLevel = 0;

  // Applies preset aa; a number outside skyboxesAndValues is logged and ignored.
  void SetSkyBoxAndColors(int aa);
  // Applies the preset a fixed table gives the level (not the per-level array).
  void changeskyBox(int LevelNumber);
  // The preset of that table for a level.
  static int fixedPresetForLevel(int LevelNumber);

  void onStart() override;

  static void describe(rw::TypeBuilder<GeneraliseMaterials>& t) {
    t.field("DayWater", &GeneraliseMaterials::DayWater)
        .field("EnterMaterialNumberAsBelow", &GeneraliseMaterials::EnterMaterialNumberAsBelow)
        .field("skyboxesAndValues", &GeneraliseMaterials::skyboxesAndValues)
        .field("CurrentLevel", &GeneraliseMaterials::CurrentLevel)
        .method("SetSkyBoxAndColors", &GeneraliseMaterials::SetSkyBoxAndColors)
        .method("changeskyBox", &GeneraliseMaterials::changeskyBox);
  }
};
