/*
 * Checks how JSON scene and template files become live objects, and what a bad file reports. The
 * fixture writes a small content folder for the running test; the test adds its own scene, then
 * openAndLoad() opens the folder on the world's rw::Content system, makes it the scene source and
 * loads a scene at once. Files must be on disk before that call. Crate carries fields of many
 * kinds, so loaded values, references between objects and copies made from templates can be read
 * back through it. Failing loads go through loadError(), which turns the exception into text to
 * compare.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/scene/Content.h"
#include "tests/process_state.h"

namespace fs = std::filesystem;

namespace {

class Crate : public rw::Component {
  RW_COMPONENT(Crate)
 public:
  float Weight = 1;
  int Count = 0;
  bool Open = false;
  std::string Label;
  rw::Vec3 Offset{0, 0, 0};
  rw::Color Tint;
  rw::Weak<rw::Object> Target;
  rw::Weak<Crate> Next;
  std::vector<int> Table;
  enum class Kind { Small, Big } Size = Kind::Small;
  // Not listed in describe(), so it is no scene field; it counts onCreate() calls to show when and
  // how often creation runs.
  int created = 0;
  void onCreate() override { ++created; }

  static void describe(rw::TypeBuilder<Crate>& t) {
    // The strings are the keys a scene file may use, spelled exactly; "Wieght" is an unknown
    // field. Size also lists its value names in enumerator order, so "Big" loads as Kind::Big.
    t.field("Weight", &Crate::Weight)
        .field("Count", &Crate::Count)
        .field("Open", &Crate::Open)
        .field("Label", &Crate::Label)
        .field("Offset", &Crate::Offset)
        .field("Tint", &Crate::Tint)
        .field("Target", &Crate::Target)
        .field("Next", &Crate::Next)
        .field("Table", &Crate::Table)
        .field("Size", &Crate::Size, {"Small", "Big"});
  }
};

class ContentFixture : public rwtest::WorldTest {
 protected:
  void SetUp() override {
    // The test's name in the folder name keeps tests of this fixture apart, and remove_all clears
    // what an aborted run may have left under the same name.
    root = fs::temp_directory_path() /
           ("rw_content_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "scenes");
    fs::create_directories(root / "resources" / "Boxes");
    // The order of "scenes" sets the indices: main is 0, other is 1. main.json is not written
    // here, so a test that loads scene 0 has to write it first.
    write("scenes/build.json", R"({ "scenes": ["main", "other"], "layers": ["enemy"] })");
    write("scenes/other.json", R"({ "objects": [ { "name": "Lonely" } ] })");
    write("resources/Boxes/Crate.json", R"({
  "name": "Crate",
  "tag": "supplies",
  "components": [ { "type": "Crate", "Weight": 5, "Target": "Crate/Lid" } ],
  "children": [ { "name": "Lid", "position": [0, 1, 0] } ]
})");
  }
  void TearDown() override { fs::remove_all(root); }
  // The temporary stream is flushed and closed at the end of the statement, so the text is
  // complete on disk before a loader reads it; an existing file is replaced.
  void write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
  void openAndLoad(int index = 0) {
    content = &world.system<rw::Content>();
    content->open(root);
    world.setSceneSource(content);
    world.loadSceneNow(index);
  }
  // Returns the message of the ContentError, or "no error", which matches none of the expected
  // texts, so a scene that wrongly loads fails the comparison. Other exception types pass through
  // and fail the test.
  std::string loadError(const std::string& scene) {
    write("scenes/main.json", scene);
    try {
      openAndLoad();
    } catch (const rw::ContentError& e) {
      return e.what();
    }
    return "no error";
  }

  fs::path root;
  rw::World world;
  rw::Content* content = nullptr;
};

TEST_F(ContentFixture, LoadsObjectsFieldsReferencesAndTemplates) {
  write("scenes/main.json", R"({
  // comments are allowed
  "objects": [
    { "name": "Base", "layer": "enemy", "position": [1, 2, 3], "rotation": [0, 90, 0],
      "components": [ { "type": "Crate", "Count": 3, "Open": true, "Label": "hi", "Offset": [1, 2, 3],
                        "Tint": "#ff000080", "Target": "Base/Arm", "Next": "Drop", "Table": [1, 2, 3],
                        "Size": "Big" } ],
      "children": [ { "name": "Arm" }, { "name": "Sleeper", "active": false,
                      "components": [ { "type": "Crate" } ] } ] },
    { "template": "Boxes/Crate", "name": "Drop", "position": [0, 10, 0],
      "components": [ { "type": "Crate", "Count": 9 } ],
      "override": { "Lid": { "tag": "lid" } } }
  ]
})");
  openAndLoad();
  rw::Object* base = world.find("Base");
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->layer, rw::Layers::index("enemy"));
  EXPECT_NEAR(base->transform().forward().x, 1, 1e-5);
  Crate* c = base->getComponent<Crate>();
  EXPECT_EQ(c->Count, 3);
  EXPECT_TRUE(c->Open);
  EXPECT_EQ(c->Label, "hi");
  EXPECT_EQ(c->Offset, rw::Vec3(1, 2, 3));
  // The last pair of "#ff000080" is alpha: hex 80 is 128, so 128 / 255, about 0.502.
  EXPECT_NEAR(c->Tint.a, 128 / 255.f, 1e-6);
  EXPECT_EQ(c->Target.get(), base->findChild("Arm"));
  EXPECT_EQ(c->Table, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(c->Size, Crate::Kind::Big);
  EXPECT_EQ(c->created, 1);

  rw::Object* drop = world.find("Drop");
  ASSERT_NE(drop, nullptr);
  // Drop comes after Base in the file, so references must be resolved once both objects exist; the
  // path names an object, and the field receives its Crate.
  EXPECT_EQ(c->Next.get(), drop->getComponent<Crate>());
  // Weight and Count are read from one component: the instance's Crate entry changes the
  // template's Crate field by field and leaves what it does not mention.
  Crate* dc = drop->getComponent<Crate>();
  EXPECT_EQ(dc->Weight, 5) << "from the template";
  EXPECT_EQ(dc->Count, 9) << "overridden by the instance";
  EXPECT_EQ(dc->Target.get(), drop->findChild("Lid")) << "re-pointed into the copy";
  EXPECT_EQ(drop->findChild("Lid")->tag, "lid");
  EXPECT_EQ(drop->tag, "supplies");

  rw::Object* sleeper = base->findChild("Sleeper");
  EXPECT_EQ(sleeper->getComponent<Crate>()->created, 0)
      << "inactive objects are created when shown";
  sleeper->setActive(true);
  EXPECT_EQ(sleeper->getComponent<Crate>()->created, 1);

  // Templates by path for game code, cached; bad paths are logged and null.
  EXPECT_EQ(rw::loadTemplate("Boxes/Crate"), &content->loadTemplate("Boxes/Crate"));
  EXPECT_EQ(rw::loadTemplate("Boxes/Missing"), nullptr);
  EXPECT_EQ(rw::loadTemplate("../secrets"), nullptr);

  // Scenes by name and by index, and reload.
  EXPECT_TRUE(world.loadScene("other"));
  world.frame(1.0 / 60);
  EXPECT_EQ(world.activeSceneIndex(), 1);
  EXPECT_EQ(world.activeSceneName(), "other");
  EXPECT_EQ(world.find("Base"), nullptr);
  // The new name marks the live object, so finding "Lonely" again proves that the reload built it
  // afresh.
  world.find("Lonely")->name = "Renamed";
  world.reloadScene();
  world.frame(1.0 / 60);
  EXPECT_NE(world.find("Lonely"), nullptr);
  EXPECT_FALSE(world.loadScene("nowhere"));
}

// A kept scene builds again from its parsed tree exactly as from its file; with keeping off
// (the desktop game) an edit made during the run is read on the next load.
TEST_F(ContentFixture, KeptScenesBuildAgainAsTheFileSays) {
  write("scenes/main.json", R"({ "objects": [
    { "name": "Base", "components": [ { "type": "Crate", "Count": 3, "Target": "Base/Arm" } ],
      "children": [ { "name": "Arm" } ] },
    { "template": "Boxes/Crate", "name": "Drop" } ] })");
  openAndLoad();
  content->keepParsedScenes(true);
  // Pass 0 still finds the first text on disk. The write at its end replaces it, so passes 1 and 2
  // can find Base only through the kept tree.
  for (int load = 0; load < 3; ++load) {
    SCOPED_TRACE(load);
    world.loadSceneNow(0);
    rw::Object* base = world.find("Base");
    ASSERT_NE(base, nullptr);
    Crate* c = base->getComponent<Crate>();
    EXPECT_EQ(c->Count, 3);
    EXPECT_EQ(c->Target.get(), base->findChild("Arm"));
    EXPECT_EQ(world.find("Drop")->getComponent<Crate>()->Weight, 5);
    c->Count = 99;  // play changes objects, never the kept tree
    write("scenes/main.json", R"({ "objects": [ { "name": "Edited" } ] })");
  }
  EXPECT_EQ(world.find("Edited"), nullptr);
  // Switching off must also stop the use of the tree already kept, or the next load would still
  // show Base.
  content->keepParsedScenes(false);
  world.loadSceneNow(0);
  EXPECT_NE(world.find("Edited"), nullptr);
  EXPECT_EQ(world.find("Base"), nullptr);
}

TEST_F(ContentFixture, BadFilesNameFileAndLine) {
  struct Case {
    const char* what;
    const char* scene;
    const char* expected;
  };
  const Case cases[] = {
      {"unknown component",
       "{\"objects\": [\n{\"name\": \"A\",\n \"components\": [{\"type\": \"Nope\"}]}]}",
       "content/scenes/main.json:3: unknown component \"Nope\""},
      {"unknown field",
       "{\"objects\": [\n{\"name\": \"A\", \"components\": [\n{\"type\": \"Crate\",\n \"Wieght\": "
       "2}]}]}",
       "content/scenes/main.json:4: unknown field \"Wieght\" on Crate"},
      {"wrong type",
       "{\"objects\": [\n{\"name\": \"A\", \"components\": [{\"type\": \"Crate\",\n\n \"Count\": "
       "\"many\"}]}]}",
       "content/scenes/main.json:4: expected an integer, got a string"},
      {"dangling reference",
       "{\"objects\": [\n{\"name\": \"A\", \"components\": [{\"type\": \"Crate\",\n \"Target\": "
       "\"A/Ghost\"}]}]}",
       "content/scenes/main.json:3: dangling reference: no object at \"A/Ghost\""},
      {"reference without the component",
       "{\"objects\": [\n{\"name\": \"A\", \"components\": [{\"type\": \"Crate\",\n \"Next\": "
       "\"B\"}]},\n{\"name\": \"B\"}]}",
       "content/scenes/main.json:3: dangling reference: \"B\" has no Crate"},
      {"duplicate name on a path",
       "{\"objects\": [\n{\"name\": \"A\", \"components\": [{\"type\": \"Crate\",\n \"Target\": "
       "\"B\"}]},\n{\"name\": \"B\"},\n{\"name\": \"B\"}]}",
       "content/scenes/main.json:3: ambiguous reference \"B\": more than one object named \"B\""},
      {"syntax error", "{\"objects\": [\n{\"name\": \"A\"\n\"tag\": \"x\"}]}",
       "content/scenes/main.json:3: syntax error"},
      {"unknown key", "{\"objects\": [\n{\"name\": \"A\",\n \"colour\": 1}]}",
       "content/scenes/main.json:3: unknown key \"colour\" in an object entry"},
      {"unknown layer", "{\"objects\": [\n{\"name\": \"A\",\n \"layer\": \"ghosts\"}]}",
       "content/scenes/main.json:3: \"layer\": unknown layer \"ghosts\""},
      {"bad enum name",
       "{\"objects\": [\n{\"name\": \"A\", \"components\": [{\"type\": \"Crate\",\n \"Size\": "
       "\"Huge\"}]}]}",
       "content/scenes/main.json:3: unknown value \"Huge\" (one of: Small, Big)"},
      {"missing template", "{\"objects\": [\n{\n \"template\": \"Boxes/None\"}]}",
       "content/scenes/main.json:3: template \"Boxes/None\" failed to load: "
       "content/resources/Boxes/None.json:0: cannot read file"},
      {"object without a name", "{\"objects\": [\n{\"tag\": \"x\"}]}",
       "content/scenes/main.json:2: object entry without a \"name\""},
  };
  for (const Case& c : cases) {
    std::string got = loadError(c.scene);
    // rfind with position 0 looks at the start alone, so this is a prefix test; anything the
    // loader adds after the expected text is accepted.
    EXPECT_EQ(got.rfind(c.expected, 0), 0u)
        << c.what << "\n  got:      " << got << "\n  expected: " << c.expected;
    EXPECT_TRUE(world.sceneRoots().empty())
        << c.what << ": a failed load leaves nothing half built";
  }
}

// A folder chosen by RW_CONTENT_DIR is named in full: "content/..." would point at the shipped
// files, not the broken one. Other folders (and the shipped one) keep the short name.
TEST_F(ContentFixture, ErrorsNameTheFolderThatRwContentDirChose) {
  const std::string scene = "{\"objects\": [\n{\"name\": \"A\",\n \"template\": \"Boxes/None\"}]}";
  const std::string dir = root.generic_string();
  const char* before = std::getenv("RW_CONTENT_DIR");
  // The value is copied because a later setenv may invalidate what the pointer refers to;
  // afterwards the pointer merely tells unset from set.
  const std::string saved = before ? before : "";
  for (const std::string& env : {dir, dir + "/"}) {
    ::setenv("RW_CONTENT_DIR", env.c_str(), 1);
    const std::string got = loadError(scene);
    EXPECT_EQ(got, dir + "/scenes/main.json:3: template \"Boxes/None\" failed to load: " + dir +
                       "/resources/Boxes/None.json:0: cannot read file")
        << "RW_CONTENT_DIR=" << env;
  }
  ::setenv("RW_CONTENT_DIR", (dir + "-elsewhere").c_str(), 1);
  // The variable now names a folder other than the one opened, so the short "content/" form
  // returns.
  EXPECT_EQ(loadError(scene).rfind("content/scenes/main.json:3: ", 0), 0u);
  if (before)
    ::setenv("RW_CONTENT_DIR", saved.c_str(), 1);
  else
    ::unsetenv("RW_CONTENT_DIR");
}

// The shape of a level file: a template made from another template, adding children (one of
// them a template again) and referring to them from its root; the scene instances it twice and
// refers into the copies.
TEST_F(ContentFixture, TemplateOfTemplatesKeepsItsReferencesInsideEachCopy) {
  fs::create_directories(root / "resources" / "Levels");
  write("resources/Levels/Area.json", R"({
  "name": "Area", "active": false,
  "children": [ { "name": "Start", "position": [0, 2, 0] } ]
})");
  // Paths start at this template's own name, also for the Drop child, which is itself made from a
  // template.
  write("resources/Levels/One.json", R"(// a level
{
  "template": "Levels/Area",
  "name": "One",
  "components": [ { "type": "Crate", "Target": "One/Waves/Wave1", "Next": "One/Drop" } ],
  "children": [
    { "name": "Waves", "children": [ { "name": "Wave1" } ] },
    { "template": "Boxes/Crate", "name": "Drop", "position": [5, 0, 0] }
  ]
})");
  // The first instance has no name and keeps "One"; the second is renamed "Two", yet the
  // template's "One/..." references must still land inside it.
  write("scenes/main.json", R"({
  "objects": [
    { "name": "Manager",
      "components": [ { "type": "Crate", "Target": "Levels/One/Start",
                        "Next": "Levels/Two/Drop" } ] },
    { "name": "Levels", "children": [
      { "template": "Levels/One", "position": [100, 0, 0] },
      { "template": "Levels/One", "name": "Two", "position": [200, 0, 0] }
    ] }
  ]
})");
  openAndLoad();
  rw::Object* one = world.objectAtPath("Levels/One");
  rw::Object* two = world.objectAtPath("Levels/Two");
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_FALSE(one->activeSelf()) << "from the innermost template";
  // Start sits at (0, 2, 0) in its template and the instance at x = 100, which gives (100, 2, 0)
  // in the world.
  EXPECT_EQ(one->findChild("Start")->transform().position(), rw::Vec3(100, 2, 0));
  for (rw::Object* level : {one, two}) {
    SCOPED_TRACE(level->name);
    Crate* c = level->getComponent<Crate>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Target.get(), level->findChild("Waves/Wave1"));
    ASSERT_NE(level->findChild("Drop"), nullptr);
    Crate* drop = level->findChild("Drop")->getComponent<Crate>();
    EXPECT_EQ(c->Next.get(), drop);
    EXPECT_EQ(drop->Target.get(), level->findChild("Drop/Lid")) << "through two copies";
  }
  Crate* m = world.objectAtPath("Manager")->getComponent<Crate>();
  EXPECT_EQ(m->Target.get(), one->findChild("Start"));
  EXPECT_EQ(m->Next.get(), two->findChild("Drop")->getComponent<Crate>());

  // A template's references stay inside it: a scene path does not resolve there.
  write("resources/Levels/Bad.json", R"({ "name": "Bad",
  "components": [ { "type": "Crate",
    "Target": "Manager" } ] })");
  EXPECT_EQ(loadError(R"({"objects": [ {"name": "Manager"},
  {"template": "Levels/Bad"} ]})"),
            "content/scenes/main.json:2: template \"Levels/Bad\" failed to load: "
            "content/resources/Levels/Bad.json:3: dangling reference: no object at \"Manager\"");
}

TEST_F(ContentFixture, BadBuildFile) {
  write("scenes/build.json", "{ \"scenes\": [] }");
  rw::Content& c = world.system<rw::Content>();
  try {
    c.open(root);
    // FAIL() returns from the test, so an open() that does not throw cannot pass unnoticed.
    FAIL() << "an empty build order must not load";
  } catch (const rw::ContentError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("content/scenes/build.json:1:", 0), 0u) << e.what();
  }
}

}  // namespace
