/*
 * Applies one environment preset to the running scene: sky and fog through the render settings,
 * the water surface through DayWater, and the sun and ambient light where the preset asks for
 * them. The preset comes either from the per-level list at start or from a fixed table through
 * changeskyBox. Both paths end in SetSkyBoxAndColors, which checks the number.
 */
#include "game/mission/GeneraliseMaterials.h"

#include "engine/core/Log.h"
#include "engine/render/Light.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/WaterSurface.h"
#include "game/frontend/Handoff.h"

void GeneraliseMaterials::onStart() {
  CurrentLevel = Handoff::SelectedLevel;
  if (CurrentLevel < 1) return;  // opened without the menu: the scene's own look
  if (EnterMaterialNumberAsBelow.empty()) {
    rw::log::warn("environment: no preset is named for any level");
    return;
  }
  // With three entries, level 3 reads element 2 and level 4 falls back to element 0, which the
  // check above guarantees to exist.
  const size_t i = static_cast<size_t>(CurrentLevel);
  SetSkyBoxAndColors(EnterMaterialNumberAsBelow.size() < i ? EnterMaterialNumberAsBelow[0]
                                                           : EnterMaterialNumberAsBelow[i - 1]);
}

void GeneraliseMaterials::SetSkyBoxAndColors(int aa) {
  if (aa < 0 || aa >= static_cast<int>(skyboxesAndValues.size())) {
    rw::log::warn("environment: no preset {} (0 to {})", aa,
                  static_cast<int>(skyboxesAndValues.size()) - 1);
    return;
  }
  const SkyboxesAndValues& p = skyboxesAndValues[static_cast<size_t>(aa)];
  rw::RenderWorld& render = world().system<rw::RenderWorld>();
  rw::RenderSettings& s = render.settings();
  s.skyMaterial = p.SkyboxMaterial;
  s.fogColor = p.FogColor;
  if (rw::Object* water = DayWater.get()) {
    if (auto* surface = water->getComponent<rw::WaterSurface>())
      surface->material = p.Watermaterial;
    else
      rw::log::warn("environment: {} has no water surface", water->name);
  }
  // Alpha serves as a switch here and is not passed on: the sun gets alpha 1. LightIntensity
  // counts only together with the colour, and the ambient colour below has its own switch.
  if (p.LightColor.a > 0) {
    if (rw::Light* sun = render.sun()) {
      sun->color = rw::Color{p.LightColor.r, p.LightColor.g, p.LightColor.b, 1};
      sun->intensity = p.LightIntensity;
    }
  }
  if (p.AmbientColor.a > 0)
    s.ambientColor = rw::Color{p.AmbientColor.r, p.AmbientColor.g, p.AmbientColor.b, 1};
}

// Levels 1 and 13, and numbers from 20 up or below 1, fall to preset 0.
int GeneraliseMaterials::fixedPresetForLevel(int LevelNumber) {
  switch (LevelNumber) {
    case 2:
    case 10:
    case 15:
    case 19:
      return 1;
    case 3:
    case 11:
    case 14:
    case 17:
      return 2;
    case 4:
      return 3;
    case 5:
    case 12:
    case 16:
    case 18:
      return 4;
    case 6:
      return 5;
    case 7:
    case 9:
      return 6;
    case 8:
      return 7;
    default:
      return 0;
  }
}

void GeneraliseMaterials::changeskyBox(int LevelNumber) {
  SetSkyBoxAndColors(fixedPresetForLevel(LevelNumber));
}
