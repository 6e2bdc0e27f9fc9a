// Terrain palettes: every shipped terrain names a known one, and a bad name or a bad table
// stops the content with its file and line.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/TerrainLook.h"
#include "engine/scene/Content.h"
#include "game/frontend/Handoff.h"
#include "tests/paths.h"
#include "tests/process_state.h"

namespace {

class TerrainLooks : public rwtest::WorldTest {};

TEST_F(TerrainLooks, EveryShippedTerrainNamesAKnownPalette) {
  Handoff::SelectedLevel = 1;
  rw::World w;
  rwtest::loadShippedScene(w, "03Mission");
  std::set<std::string> owners, levelPalettes;
  w.forEachObject([&](rw::Object& o) {
    if (!o.getComponent<rw::TerrainCollider>()) return;
    SCOPED_TRACE(o.path());
    const auto* look = o.getComponent<rw::TerrainLook>();
    ASSERT_NE(look, nullptr) << "a terrain without a palette";
    ASSERT_NE(look->palette.get(), nullptr) << look->palette.name();
    EXPECT_EQ(&look->resolved(), look->palette.get());
    const std::string owner = o.parent() ? o.parent()->name : "";
    // The sea floor under every level takes the level's ground; a level's own ground is its own.
    EXPECT_EQ(look->shared, owner == "Environment");
    owners.insert(owner);
    if (owner.starts_with("Level")) levelPalettes.insert(look->palette.name());
  });
  EXPECT_TRUE(owners.contains("Environment")) << "levels 1 to 4 share the mission terrain";
  for (int level = 5; level <= 20; ++level)
    EXPECT_TRUE(owners.contains("Level" + std::to_string(level))) << level;
  // Levels read as their own places: more than a handful of grounds among them.
  EXPECT_GE(levelPalettes.size(), 8u);
}

TEST_F(TerrainLooks, ASharedTerrainTakesTheLeadingPalette) {
  rw::World w;
  auto* look = w.createObject("Floor")->addComponent<rw::TerrainLook>();
  const rw::TerrainPalette ice;
  EXPECT_EQ(&look->drawnWith(&ice), &rw::TerrainPalettes::meadow()) << "not shared: its own";
  look->shared = true;
  EXPECT_EQ(&look->drawnWith(&ice), &ice);
  EXPECT_EQ(&look->drawnWith(nullptr), &rw::TerrainPalettes::meadow()) << "no lead: its own";
}

// A content folder of its own: a small palette table and a one-object scene.
class TerrainLookContent : public rwtest::WorldTest {
 protected:
  rwtest::TempDir dir{"terrain_look"};
  rw::World world;

  void write(const std::string& rel, const std::string& text) {
    std::filesystem::create_directories((dir / rel).parent_path());
    std::ofstream(dir / rel) << text;
  }
  // The error of loading a scene whose one object has a TerrainLook of `palette` (line 3).
  std::string loadError(const std::string& table, const std::string& palette) {
    write("tables/terrain_palettes.json", table);
    write("scenes/build.json", R"({ "scenes": ["main"] })");
    write("scenes/main.json",
          "{\"objects\": [{\"name\": \"Ground\", \"components\": [\n"
          "  {\"type\": \"TerrainLook\",\n"
          "   \"palette\": \"" +
              palette + "\"}]}]}");
    rw::TerrainPalettes::clearCache();
    auto& content = world.system<rw::Content>();
    content.open(dir.path());
    world.setSceneSource(&content);
    try {
      world.loadSceneNow(0);
    } catch (const rw::ContentError& e) {
      return e.what();
    }
    return "no error";
  }
  void TearDown() override { rw::TerrainPalettes::clearCache(); }
};

TEST_F(TerrainLookContent, NamesAndTablesAreCheckedWhenTheSceneIsRead) {
  const std::string good = "{\n  \"snow\": {\"lush\": \"#ffffff\"},\n  \"meadow\": {}\n}";
  struct Case {
    const char* what;
    std::string table, palette, expected;
  };
  for (const Case& c : {
           Case{"known", good, "snow", "no error"},
           Case{"unknown name", good, "lava",
                "content/scenes/main.json:3: no terrain palette \"lava\" (known: meadow, snow)"},
           Case{"unknown field", "{\n  \"snow\": {\n    \"colour\": \"#fff\"}\n}", "snow",
                "content/scenes/main.json:3: content/tables/terrain_palettes.json:3: unknown "
                "field \"colour\""},
           Case{"fields without colours", "{\n  \"farm\": {\"fieldSize\": 30}\n}", "farm",
                "content/scenes/main.json:3: content/tables/terrain_palettes.json:2: palette "
                "\"farm\": fieldSize needs fieldColors"},
           Case{"bands without colours", "{\n\n  \"rock\": {\"strataHeight\": 4}\n}", "rock",
                "content/scenes/main.json:3: content/tables/terrain_palettes.json:3: palette "
                "\"rock\": strataHeight needs strataColors"},
           Case{"empty table", "{}", "snow",
                "content/scenes/main.json:3: content/tables/terrain_palettes.json:1: no "
                "palettes"},
       }) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(loadError(c.table, c.palette), c.expected);
  }
}

}  // namespace
