// Physics from content files: component fields, a terrain by path, the scene's physics settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Content.h"
#include "engine/scene/HeightField.h"
#include "tests/process_state.h"

namespace {

using namespace rw;
namespace fs = std::filesystem;

// Builds a small content tree in a temporary directory, opens it through Content and checks what
// the loaded world holds or which error stops the load. SetUp writes the scene list, the extra
// layer and the terrain first, because the scenes refer to them by name. Each test then calls
// load(), which writes main.json, opens the root and loads scene 0 at once, so the objects can be
// looked up right after it. The height-field cache is emptied on both sides of a test, so a field
// kept by one test cannot answer for another.
class PhysicsContent : public rwtest::WorldTest {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so two different tests running at once do not delete
    // each other's files.
    root = fs::temp_directory_path() /
           ("rw_physics_content_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what a run that ended before TearDown left behind.
    fs::remove_all(root);
    fs::create_directories(root / "scenes");
    fs::create_directories(root / "terrain");
    write("scenes/build.json", R"({ "scenes": ["main"], "layers": ["ghost"] })");
    // With amplitude 0 every sample equals the base, so the ground is level at y = 2 and spans (5
    // - 1) x 10 = 40 m a side.
    write("terrain/flat.json", R"({ "samplesX": 5, "samplesZ": 5, "cellSize": 10,
                                   "generate": { "amplitude": 0, "base": 2 } })");
    HeightField::clearCache();
  }
  void TearDown() override {
    fs::remove_all(root);
    HeightField::clearCache();
  }
  // The temporary stream is closed at the end of the statement, so the file is complete before
  // load() opens it.
  void write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
  void load(const std::string& scene) {
    write("scenes/main.json", scene);
    Content& content = world.system<Content>();
    content.open(root);
    world.setSceneSource(&content);
    world.loadSceneNow(0);
  }
  fs::path root;
  World world;
};

TEST_F(PhysicsContent, SceneBuildsBodiesTerrainAndSettings) {
  load(R"({
    "settings": { "physics": { "gravity": [0, -20, 0], "ignoreLayerCollision": [["Default", "ghost"]] } },
    "objects": [
      { "name": "Ground", "position": [-20, 0, -20],
        "components": [ { "type": "TerrainCollider", "heightField": "terrain/flat" } ] },
      { "name": "Ball", "position": [0, 5, 0],
        "components": [ { "type": "SphereCollider", "radius": 0.5 },
                        { "type": "Rigidbody", "mass": 3, "drag": 0.5, "constraints": 10,
                          "collisionDetection": "Continuous" } ] },
      { "name": "Ghost", "layer": "ghost", "position": [5, 5, 5],
        "components": [ { "type": "BoxCollider", "size": [1, 1, 1], "center": [0, 0.5, 0] },
                        { "type": "Rigidbody" } ] }
    ] })");
  PhysicsWorld& pw = world.system<PhysicsWorld>();
  EXPECT_EQ(pw.gravity(), Vec3(0, -20, 0));
  EXPECT_TRUE(pw.isIgnoringLayerCollision(0, Layers::index("ghost")));
  Object* ball = world.find("Ball");
  auto* rb = ball->getComponent<Rigidbody>();
  EXPECT_FLOAT_EQ(rb->mass, 3);
  // The scene gives the plain number 10, which must equal these two flags combined.
  EXPECT_EQ(rb->constraints,
            RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ);
  EXPECT_EQ(rb->collisionDetection, CollisionDetection::Continuous);
  for (int i = 0; i < 120; ++i) world.frame(1.0 / 60);
  // Two seconds let the ball settle: ground at 2 plus radius 0.5 puts its centre at 2.5.
  EXPECT_NEAR(ball->transform().position().y, 2.5f, 0.03f);
  EXPECT_LT(world.find("Ghost")->transform().position().y, 0);  // fell through the terrain
}

TEST_F(PhysicsContent, BadPhysicsSettingsStopTheLoadAtTheLine) {
  struct {
    const char* settings;
    const char* says;
  } cases[] = {
      {R"("physics": { "gravity": [0, -9] })", "3 numbers"},
      {R"("physics": { "ignoreLayerCollision": [["Default", "nope"]] })", "unknown layer \"nope\""},
      {R"("physics": { "gravityy": [0, 0, 0] })", "unknown key"},
  };
  for (auto& c : cases) {
    try {
      load(std::string("{ \"objects\": [],\n \"settings\": {\n ") + c.settings + " } }");
      ADD_FAILURE() << c.settings;
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find("main.json:3"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

}  // namespace
