// Environment presets: which preset a level gets, what applying one changes, and the presets of
// the shipped mission scene (every level's sky and water load; the first levels look distinct).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Light.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/WaterSurface.h"
#include "engine/scene/Content.h"
#include "engine/store/Prefs.h"
#include "game/frontend/Handoff.h"
#include "game/mission/GeneraliseMaterials.h"
#include "tests/paths.h"
#include "tests/process_state.h"

namespace {

class Environment : public rwtest::WorldTest {};

// Preset i has a fog colour of i / 10 in red, so the fog tells which preset was applied.
SkyboxesAndValues preset(int i) {
  SkyboxesAndValues p;
  p.FogColor = rw::Color{i / 10.f, 0, 0, 1};
  return p;
}

TEST_F(Environment, EachLevelGetsItsPresetAndLevelsPastTheListTheFirst) {
  struct Case {
    int level;
    float fogRed;  // of the preset applied; -1: the scene's own
  };
  for (const Case c :
       {Case{1, 0.5f}, Case{20, 0.3f}, Case{25, 0.5f}, Case{21, 0.5f}, Case{0, -1}, Case{-3, -1}}) {
    SCOPED_TRACE(c.level);
    Handoff::SelectedLevel = c.level;
    rw::World w;
    rw::RenderSettings& s = w.system<rw::RenderWorld>().settings();
    s.fogColor = rw::Color{0, 1, 0, 1};
    auto* env = w.createObject("Env")->addComponent<GeneraliseMaterials>();
    for (int i = 0; i < 8; ++i) env->skyboxesAndValues.push_back(preset(i));
    // 20 levels: level 1 gets preset 5, level 20 preset 3, the others preset 1.
    env->EnterMaterialNumberAsBelow.assign(20, 1);
    env->EnterMaterialNumberAsBelow[0] = 5;
    env->EnterMaterialNumberAsBelow[19] = 3;
    w.frame(1.0 / 60);
    EXPECT_EQ(env->CurrentLevel, c.level);
    if (c.fogRed < 0)
      EXPECT_EQ(s.fogColor, (rw::Color{0, 1, 0, 1}));
    else
      EXPECT_FLOAT_EQ(s.fogColor.r, c.fogRed);
  }
}

// A preset replaces the sky, the water material and the fog colour; the sun and the ambient
// light only when it names a light colour. A number outside the list changes nothing.
TEST_F(Environment, APresetChangesSkyWaterFogAndOptionallyTheLight) {
  rw::World w;
  rw::RenderSettings& s = w.system<rw::RenderWorld>().settings();
  auto* sun = w.createObject("Sun")->addComponent<rw::Light>();
  sun->color = rw::Color{1, 1, 1, 1};
  sun->intensity = 1.1f;
  s.ambientColor = rw::Color{0.3f, 0.3f, 0.3f, 1};
  rw::Object* water = w.createObject("Water");
  auto* surface = water->addComponent<rw::WaterSurface>();
  auto* env = w.createObject("Env")->addComponent<GeneraliseMaterials>();
  env->DayWater = water->weak();
  SkyboxesAndValues day;
  day.SkyboxMaterial = rw::MaterialRef("EnvSkyClearDay");
  day.Watermaterial = rw::MaterialRef("EnvWaterClearDay");
  day.FogColor = rw::Color{0.7f, 0.8f, 0.9f, 1};
  SkyboxesAndValues night;
  night.SkyboxMaterial = rw::MaterialRef("EnvSkyNight");
  night.Watermaterial = rw::MaterialRef("EnvWaterNight");
  night.FogColor = rw::Color{0.05f, 0.1f, 0.15f, 1};
  night.LightColor = rw::Color{0.6f, 0.7f, 0.9f, 1};
  night.LightIntensity = 0.4f;
  night.AmbientColor = rw::Color{0.1f, 0.1f, 0.15f, 1};
  env->skyboxesAndValues = {day, night};

  env->SetSkyBoxAndColors(0);
  EXPECT_EQ(s.skyMaterial.path(), "EnvSkyClearDay");
  EXPECT_EQ(surface->material.path(), "EnvWaterClearDay");
  EXPECT_EQ(s.fogColor, day.FogColor);
  EXPECT_EQ(sun->color, (rw::Color{1, 1, 1, 1})) << "no light colour: the scene's sun stays";
  EXPECT_FLOAT_EQ(sun->intensity, 1.1f);

  env->SetSkyBoxAndColors(1);
  EXPECT_EQ(s.skyMaterial.path(), "EnvSkyNight");
  EXPECT_EQ(surface->material.path(), "EnvWaterNight");
  EXPECT_EQ(sun->color, night.LightColor);
  EXPECT_FLOAT_EQ(sun->intensity, 0.4f);
  EXPECT_EQ(s.ambientColor, night.AmbientColor);

  for (int bad : {2, -1}) env->SetSkyBoxAndColors(bad);
  EXPECT_EQ(s.skyMaterial.path(), "EnvSkyNight");
}

TEST_F(Environment, FixedTableOfPresetsByLevel) {
  const std::vector<int> expected = {0, 1, 2, 3, 4, 5, 6, 7, 6, 1, 2,
                                     4, 0, 2, 1, 4, 2, 4, 1, 0, 0};  // levels 1 to 21
  for (int level = 1; level <= 21; ++level)
    EXPECT_EQ(GeneraliseMaterials::fixedPresetForLevel(level), expected[level - 1]) << level;
  EXPECT_EQ(GeneraliseMaterials::fixedPresetForLevel(0), 0);
}

// The shipped mission scene: every level's preset exists and its sky and water load; the first
// four levels are four different looks, and the night one is lit by a dim, bluish moon.
TEST_F(Environment, ShippedMissionSceneGivesEveryLevelALook) {
  std::vector<std::string> skies;
  for (int level = 1; level <= 20; ++level) {
    SCOPED_TRACE(level);
    Handoff::SelectedLevel = level;
    rw::World w;
    rwtest::loadShippedScene(w, "03Mission");
    w.frame(1.0 / 60);
    rw::RenderWorld& rworld = w.system<rw::RenderWorld>();
    const rw::RenderSettings& s = rworld.settings();
    ASSERT_TRUE(s.skyMaterial) << s.skyMaterial.path();
    EXPECT_TRUE(s.skyMaterial->isSky);
    auto* water = w.objectAtPath("Environment/Water")->getComponent<rw::WaterSurface>();
    ASSERT_TRUE(water->material) << water->material.path();
    skies.push_back(s.skyMaterial.path());
    if (level == 4) {
      const rw::Light* moon = rworld.sun();
      ASSERT_NE(moon, nullptr);
      EXPECT_LT(moon->intensity, 0.6f);
      EXPECT_GT(moon->color.b, moon->color.r);
    }
  }
  EXPECT_EQ(std::vector<std::string>(skies.begin(), skies.begin() + 4),
            (std::vector<std::string>{"EnvSkyClearDay", "EnvSkyOvercastSea", "EnvSkyDusk",
                                      "EnvSkyNight"}));
  EXPECT_GE(std::set<std::string>(skies.begin(), skies.end()).size(), 4u);
}

}  // namespace
