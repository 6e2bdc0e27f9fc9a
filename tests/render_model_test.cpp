/*
 * Checks mesh building, asset loading, scene render settings and water materials. The mesh tests
 * call buildMesh directly on parts made in code. The others write small JSON files to a temporary
 * folder, open it as the world's content and load scenes by their index in build.json, where 0 is
 * main and 1 is plain. Files must be written before the load that reads them, and error tests
 * match the file and line inside the exception text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Model.h"
#include "engine/render/ModelRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/WaterSurface.h"
#include "engine/scene/Content.h"
#include "tests/near.h"
#include "tests/process_state.h"

namespace fs = std::filesystem;

namespace {

using rw::Shape;
using rw::Vec3;
constexpr float kNear = 1e-5f;  // metres

// Meshes hold three separate vertices per triangle, so triangle t occupies entries 3t to 3t + 2
// and its corners can share one flat normal.
TEST(MeshBuilder, TriangleCountsBoundsAndOutwardFlatNormals) {
  struct Case {
    Shape shape;
    int segments;
    int triangles;
  };
  // Segments of 0 mean the default of 12. A cylinder has 2n side and 2(n - 2) cap triangles, so 12
  // gives 24 + 20 = 44; a cone has n + (n - 2), so 22. A sphere with n / 2 rings has 2n(n / 2 -
  // 1), so 120. Out-of-range counts are adjusted: a cylinder of 1 matches one of 3, a sphere of 7
  // matches one of 6, and a sphere of 500 matches one of 64.
  const Case cases[] = {
      {Shape::Box, 0, 12},
      {Shape::Wedge, 0, 8},
      {Shape::Cylinder, 0, 44},
      {Shape::Cylinder, 3, 8},
      {Shape::Cone, 0, 22},
      {Shape::Cone, 8, 14},
      {Shape::Sphere, 0, 120},
      {Shape::Sphere, 4, 8},
      {Shape::Sphere, 7, 24},
      {Shape::Cylinder, 1, 8},
      {Shape::Sphere, 500, 64 * 2 * 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "shape " << static_cast<int>(c.shape) << " segments " << c.segments);
    rw::ModelPart part;
    part.shape = c.shape;
    part.segments = c.segments;
    part.size = Vec3(2, 3, 4);
    // The position is the centre of the part: height 3 around y 2 spans 0.5 to 3.5.
    part.position = Vec3(1, 2, 3);
    part.color = {0.2f, 0.4f, 0.6f, 1};
    rw::Mesh m = rw::buildMesh(rw::ModelDesc{{part}});
    ASSERT_EQ(m.triangleCount(), static_cast<size_t>(c.triangles));
    EXPECT_EQ(rw::triangleCount(part), c.triangles);
    ASSERT_EQ(m.normals.size(), m.positions.size());
    ASSERT_EQ(m.colors.size(), m.positions.size());
    EXPECT_EQ(m.colors[0], part.color);
    // Every shape spans its size exactly on Y; boxes, wedges and 12-sided shapes on X and Z too.
    EXPECT_NEAR(m.bounds.min.y, 0.5f, 1e-5f);
    EXPECT_NEAR(m.bounds.max.y, 3.5f, 1e-5f);
    // With few segments the corners can miss the extremes on X and Z, so only the default count is
    // held to the full size there.
    if (c.segments == 0) {
      rwtest::expectNear(m.bounds.min, Vec3(0, 0.5f, 1), kNear);
      rwtest::expectNear(m.bounds.max, Vec3(2, 3.5f, 5), kNear);
    }
    // The wedge's slope passes through the centre of its box, where the outward test below would
    // give 0. Its centroid is used instead: a third of the way from the low and tall sides, which
    // is -0.5 on Y for height 3 and -4/6 on Z for depth 4.
    const Vec3 interior =
        c.shape == Shape::Wedge ? part.position + Vec3(0, -0.5f, -4.f / 6) : part.position;
    for (size_t t = 0; t < m.triangleCount(); ++t) {
      const Vec3 a = m.positions[3 * t], b = m.positions[3 * t + 1], d = m.positions[3 * t + 2];
      const Vec3 n = m.normals[3 * t];
      EXPECT_EQ(n, m.normals[3 * t + 2]);
      // Winding matches the normal, and the normal points out of the solid.
      EXPECT_GT(glm::dot(glm::cross(b - a, d - a), n), 0) << "triangle " << t;
      // The solids are convex, so the vector from an inside point to a face's centre must agree
      // with that face's outward normal.
      EXPECT_GT(glm::dot(n, (a + b + d) / 3.f - interior), 0) << "triangle " << t;
      EXPECT_NEAR(glm::length(n), 1, 1e-4f);
    }
  }
}

TEST(MeshBuilder, PartsArePlacedAndTurned) {
  rw::ModelPart box;
  box.size = Vec3(2, 1, 4);
  box.position = Vec3(5, 0, 0);
  box.rotation = rw::math::fromEuler(Vec3(0, 90, 0));
  rw::ModelPart cone;
  cone.shape = Shape::Cone;
  cone.rotation = rw::math::fromEuler(Vec3(90, 0, 0));  // apex pitched from +Y to +Z
  cone.size = Vec3(1, 6, 1);
  rw::Mesh m = rw::buildMesh(rw::ModelDesc{{box, cone}});
  EXPECT_EQ(m.triangleCount(), 12u + 22u);
  // The turned box spans 4 on X around 5, so 3 to 7, and the cone's height of 6 lies along Z, from
  // -3 to 3. The minimum X of -0.5 therefore comes from the cone and the maximum of 7 from the
  // box.
  rwtest::expectNear(m.bounds.min, Vec3(-0.5f, -0.5f, -3), kNear);
  rwtest::expectNear(m.bounds.max, Vec3(7, 0.5f, 3), kNear);
}

// A content folder of its own per test, opened by the world's Content system.
class RenderContent : public rwtest::WorldTest {
 protected:
  // The folder is named after the test and cleared first, in case an earlier run left files
  // behind. No main.json is written here, so a test must supply one before loading scene 0.
  void SetUp() override {
    root =
        fs::temp_directory_path() /
        ("rw_render_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root);
    for (const char* d : {"scenes", "materials", "models"}) fs::create_directories(root / d);
    write("scenes/build.json", R"({ "scenes": ["main", "plain"] })");
    write("scenes/plain.json", R"({ "objects": [] })");
    write("materials/Black.json", R"({ "color": "#000000", "doubleSided": true })");
    // The comment inside the JSON is deliberate input: the loader has to accept it.
    write("models/Crate.json", R"({
  // a crate on a plinth
  "parts": [
    { "shape": "box", "position": [0, 0.5, 0], "color": "#8B5A2B" },
    { "shape": "cylinder", "size": [2, 0.2, 2], "segments": 8 }
  ]
})");
    content = &world.system<rw::Content>();
    content->open(root);
    world.setSceneSource(content);
  }
  void TearDown() override { fs::remove_all(root); }
  // The temporary stream closes at the end of the statement, so the text is on disk before a load
  // reads it.
  void write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
  // Catches ContentError alone; another exception type escapes and fails the test. The text is
  // copied out before the exception is destroyed.
  std::string errorOf(const std::function<void()>& fn) {
    try {
      fn();
    } catch (const rw::ContentError& e) {
      return e.what();
    }
    return "no error";
  }
  std::string sceneError(const std::string& scene) {
    write("scenes/main.json", scene);
    return errorOf([&] { world.loadSceneNow(0); });
  }

  fs::path root;
  rw::World world;
  // The world owns the Content system; this is a plain pointer to it.
  rw::Content* content = nullptr;
};

TEST_F(RenderContent, MaterialsAndModelsLoadOnceByPath) {
  auto black = rw::Materials::load("Black");
  EXPECT_EQ(black->color, (rw::Color{0, 0, 0, 1}));
  EXPECT_TRUE(black->doubleSided);
  EXPECT_FALSE(black->transparent);
  EXPECT_EQ(black->name, "Black");
  // Compares pointers: a second load by the same name must return the same object, not an equal
  // one.
  EXPECT_EQ(rw::Materials::load("Black"), black);
  auto crate = rw::Models::load("Crate");
  EXPECT_EQ(crate->desc.parts.size(), 2u);
  // The box has 12 triangles and the 8-sided cylinder 16 + 12 = 28.
  EXPECT_EQ(crate->mesh.triangleCount(), 12u + 28u);

  write("scenes/main.json", R"({ "objects": [ { "name": "Crate", "components": [
    { "type": "ModelRenderer", "model": "Crate", "material": "Black",
      "parts": [ { "shape": "sphere", "position": [0, 2, 0] } ] } ] } ] })");
  world.loadSceneNow(0);
  auto* r = world.find("Crate")->getComponent<rw::ModelRenderer>();
  EXPECT_EQ(r->material.get(), black.get());
  EXPECT_EQ(r->mesh().triangleCount(), 12u + 28u + 120u);  // file parts, then inline parts
  // The inline sphere of default size 1 is centred at y 2, so its top is at 2.5.
  EXPECT_NEAR(r->worldBounds().max.y, 2.5f, 1e-5f);
  // Without inline parts there is nothing to merge, so the renderer hands out the model's own
  // mesh, and the change to parts must show in the next mesh() call.
  r->parts.clear();
  EXPECT_EQ(&r->mesh(), &crate->mesh);  // shared, not copied
  // An unknown name leaves the renderer with no material instead of throwing, unlike
  // Materials::load.
  r->setMaterial("Missing");
  EXPECT_EQ(r->material.get(), nullptr);
}

TEST_F(RenderContent, BadAssetFilesNameTheirFileAndLine) {
  write("materials/Typo.json", "{\n  \"color\": [1, 0, 0],\n  \"colour\": [1, 0, 0]\n}");
  write("materials/Sky3.json",
        "{ \"sky\": {\n  \"front\": \"a\", \"back\": \"b\", \"up\": \"c\" } }");
  write("models/Pyramid.json",
        "{ \"parts\": [\n  { \"shape\": \"box\" },\n  { \"shape\": \"pyramid\" }\n] }");
  write("models/Empty.json", "{ }");
  struct Case {
    std::function<void()> load;
    std::string error;
  };
  const Case cases[] = {
      {[] { rw::Materials::load("Typo"); },
       "content/materials/Typo.json:3: unknown field \"colour\""},
      {[] { rw::Materials::load("Sky3"); }, "content/materials/Sky3.json:1: \"sky\": give all six"},
      {[] { rw::Materials::load("Nope"); }, "content/materials/Nope.json:0: cannot read file"},
      {[] { rw::Materials::load("../scenes/plain"); }, "bad material path"},
      {[] { rw::Models::load("Pyramid"); },
       "content/models/Pyramid.json:3: unknown value \"pyramid\" (one of: box, cylinder, cone, "
       "sphere, wedge)"},
      {[] { rw::Models::load("Empty"); }, "content/models/Empty.json:1: model without \"parts\""},
  };
  for (const Case& c : cases)
    EXPECT_NE(errorOf(c.load).find(c.error), std::string::npos) << errorOf(c.load);
  // Game code gets null (logged) instead.
  EXPECT_EQ(rw::Materials::find("Typo"), nullptr);
  EXPECT_EQ(rw::Models::find("Pyramid"), nullptr);

  // A scene naming a bad asset stops with its own line and the asset's.
  const std::string e = sceneError(R"({ "objects": [ { "name": "A", "components": [
    { "type": "ModelRenderer",
      "material": "Typo" } ] } ] })");
  EXPECT_NE(e.find("content/scenes/main.json:3: material \"Typo\": content/materials/Typo.json:3:"),
            std::string::npos)
      << e;
}

TEST_F(RenderContent, SceneRenderSettingsApplyAndResetOnTheNextLoad) {
  write("materials/Day.json", R"({ "sky": { "top": "#0000FF", "horizon": "#FFFFFF" } })");
  EXPECT_NE(sceneError(R"({ "objects": [],
  "settings": { "render": { "fog": true,
     "fogMood": "linear" } } })")
                .find("content/scenes/main.json:3: unknown field \"fogMood\""),
            std::string::npos);
  write("scenes/main.json", R"({
  "objects": [ { "name": "Sun", "components": [ { "type": "Light", "shadows": "hard" } ] } ],
  "settings": { "render": { "skyMaterial": "Day", "fog": true, "fogColor": "#FF0000",
                            "fogStart": 100, "fogEnd": 200, "sun": "Sun" } }
})");
  world.loadSceneNow(0);
  rw::RenderSettings& s = rw::RenderSettings::current();
  EXPECT_TRUE(s.fog);
  EXPECT_EQ(s.fogColor, (rw::Color{1, 0, 0, 1}));
  EXPECT_FLOAT_EQ(s.fogAmount(50), 0);
  // Fog rises linearly from start to end: (150 - 100) / (200 - 100) is 0.5. Nearer than 100 it
  // stays 0, and beyond 200 it stays 1.
  EXPECT_FLOAT_EQ(s.fogAmount(150), 0.5f);
  EXPECT_FLOAT_EQ(s.fogAmount(500), 1);
  ASSERT_TRUE(s.skyMaterial);
  EXPECT_TRUE(s.skyMaterial->isSky);
  EXPECT_EQ(s.skyMaterial->sky.top, (rw::Color{0, 0, 1, 1}));
  rw::Light* sun = world.find("Sun")->getComponent<rw::Light>();
  EXPECT_EQ(s.sun.get(), sun);
  EXPECT_EQ(world.system<rw::RenderWorld>().sun(), sun);
  EXPECT_TRUE(sun->castsShadows());
  // RenderWorld returns this same light, so a change made at run time shows there without another
  // load.
  sun->shadows = rw::LightShadows::None;  // a small device turns them off
  EXPECT_FALSE(world.system<rw::RenderWorld>().sun()->castsShadows());

  // The plain scene has no settings block, so fog, sky and sun must fall back to their defaults
  // instead of carrying over.
  world.loadSceneNow(1);
  EXPECT_FALSE(rw::RenderSettings::current().fog);
  EXPECT_FALSE(rw::RenderSettings::current().skyMaterial);
  EXPECT_EQ(world.system<rw::RenderWorld>().sun(), nullptr);
}

TEST_F(RenderContent, WaterMaterialSwitchesAtRunTime) {
  write("materials/Calm.json", R"({ "color": [0.1, 0.3, 0.5, 0.8], "transparent": true })");
  rw::Object* o = world.createObject("Water");
  auto* water = o->addComponent<rw::WaterSurface>();
  // Adding the component is enough to register the water with RenderWorld; no scene load or frame
  // is needed.
  EXPECT_EQ(world.system<rw::RenderWorld>().waters().size(), 1u);
  water->setMaterial("Calm");
  ASSERT_TRUE(water->material);
  EXPECT_TRUE(water->material->transparent);
  water->setMaterial("Black");
  EXPECT_FALSE(water->material->transparent);
  o->transform().setPosition(Vec3(0, -2, 0));
  // With no amplitude the surface is flat, so the height is the object's own y of -2.
  water->waveAmplitude = 0;
  EXPECT_FLOAT_EQ(water->heightAt(10, 10, 3.0), -2);
}

}  // namespace
