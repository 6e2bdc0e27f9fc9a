/*
 * Checks when component hooks run, when objects die, and that finds and cached transforms stay
 * right while the hierarchy changes. A probe component writes each hook into one global log; tests
 * change the world, step it with frame(), then drain the log and compare it with the expected
 * order. The find tests use a different method: they compare the indexed and cached answers with a
 * plain walk over the scene. Objects are mostly held through weak handles where a test expects
 * them to die.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "tests/process_state.h"

namespace {

// Global because hooks get no reference to the test. take() empties it, so a comparison covers
// what happened since the last call.
std::vector<std::string> g_log;

// Records every hook as "name:hook".
class Probe : public rw::Component {
  RW_COMPONENT(Probe)
 public:
  std::string Label;
  int Value = 0;
  rw::Weak<rw::Object> Other;
  rw::Weak<Probe> Peer;
  // Stays -1 until onStart() has run, then holds what Value was at that moment.
  int valueAtStart = -1;

  void onCreate() override { g_log.push_back(Label + ":create"); }
  void onEnable() override { g_log.push_back(Label + ":enable"); }
  void onStart() override {
    valueAtStart = Value;
    g_log.push_back(Label + ":start");
  }
  void onUpdate() override { g_log.push_back(Label + ":update"); }
  void onLateUpdate() override { g_log.push_back(Label + ":late"); }
  void onFixedUpdate() override { g_log.push_back(Label + ":fixed"); }
  void onDisable() override { g_log.push_back(Label + ":disable"); }
  void onDestroy() override { g_log.push_back(Label + ":destroy"); }

  // The copy tests depend on these registrations: Label and Value are expected to arrive in an
  // instance, and the two handles to be repointed inside it.
  static void describe(rw::TypeBuilder<Probe>& t) {
    t.field("Label", &Probe::Label)
        .field("Value", &Probe::Value)
        .field("Other", &Probe::Other)
        .field("Peer", &Probe::Peer);
  }
};

// Overrides nothing but the creation hook, so it never joins the per-frame lists.
class Quiet : public rw::Component {
  RW_COMPONENT(Quiet)
};

rw::Object* makeProbe(rw::World& w, const std::string& label, rw::Object* parent = nullptr) {
  rw::Object* o = w.createObject(label, parent);
  // The label is set after the component is added, so a hook that runs during addComponent() logs
  // an empty name. Tests that compare a whole log therefore call take() after building their
  // objects.
  o->addComponent<Probe>()->Label = label;
  return o;
}

std::vector<std::string> take() {
  auto v = g_log;
  g_log.clear();
  return v;
}

// Frames of 1/60 s run a fixed step only on some frames; most tests don't care which.
std::vector<std::string> takeNoFixed() {
  std::vector<std::string> v;
  for (auto& e : take())
    if (e.find(":fixed") == std::string::npos) v.push_back(e);
  return v;
}

class Lifecycle : public rwtest::WorldTest {
 protected:
  // The log outlives each test's world, so entries left by an earlier test must go first.
  void SetUp() override { g_log.clear(); }
  rw::World w;
};

TEST_F(Lifecycle, BuiltSceneCreatesEverythingBeforeAnyStart) {
  // Between beginBuild() and endBuild() hooks are held back, so objects can be labelled, parented
  // and hidden before any of them runs.
  w.beginBuild();
  rw::Object* a = w.createObject("A");
  a->addComponent<Probe>()->Label = "A";
  rw::Object* b = w.createObject("B", a);
  b->addComponent<Probe>()->Label = "B";
  rw::Object* hidden = w.createObject("Hidden");
  hidden->addComponent<Probe>()->Label = "H";
  hidden->setActive(false);
  EXPECT_TRUE(take().empty()) << "no hook may run while a scene is being built";
  w.endBuild();
  // Parent before child, and an object gets both its hooks before the next object gets any.
  // "Hidden" is inactive and gets none.
  EXPECT_EQ(take(), (std::vector<std::string>{"A:create", "A:enable", "B:create", "B:enable"}));
  w.frame(1.0 / 60);
  auto frame = take();
  ASSERT_GE(frame.size(), 4u);
  // Both starts come before any other hook of the frame. The rest isn't compared, because a 1/60 s
  // frame may or may not contain a fixed step.
  EXPECT_EQ(std::vector<std::string>(frame.begin(), frame.begin() + 2),
            (std::vector<std::string>{"A:start", "B:start"}));

  // An object inactive at load is created when first shown, and starts on the next frame.
  hidden->setActive(true);
  EXPECT_EQ(take(), (std::vector<std::string>{"H:create", "H:enable"}));
  w.frame(1.0 / 60);
  EXPECT_EQ(take().front(), "H:start");
}

TEST_F(Lifecycle, FrameOrderIsFixedThenUpdateThenLate) {
  makeProbe(w, "P");
  take();
  w.frame(0.02);  // exactly one fixed step
  // Start runs once, ahead of even the first fixed step, and so is gone from the later frames.
  EXPECT_EQ(take(), (std::vector<std::string>{"P:start", "P:fixed", "P:update", "P:late"}));
  w.frame(0.01);  // not enough for a fixed step
  EXPECT_EQ(take(), (std::vector<std::string>{"P:update", "P:late"}));
  w.frame(0.05);  // with the 0.01 left over: three steps
  EXPECT_EQ(take(),
            (std::vector<std::string>{"P:fixed", "P:fixed", "P:fixed", "P:update", "P:late"}));
}

TEST_F(Lifecycle, CopyStartsAfterTheCopierSetsItsFields) {
  rw::Object* tmpl = w.createTemplate("Tmpl");
  tmpl->addComponent<Probe>()->Label = "T";
  EXPECT_TRUE(take().empty()) << "templates never run hooks";
  // Create and enable run inside instantiate(), but start waits for the next frame. That gap lets
  // the caller set fields, such as Value = 42 below, which onStart() can then rely on.
  rw::Object* copy = w.instantiate(*tmpl, rw::Vec3(1, 2, 3), rw::kIdentity);
  EXPECT_EQ(take(), (std::vector<std::string>{"T:create", "T:enable"}));
  copy->getComponent<Probe>()->Value = 42;
  w.frame(1.0 / 60);
  EXPECT_EQ(copy->getComponent<Probe>()->valueAtStart, 42);
  EXPECT_EQ(copy->transform().position(), rw::Vec3(1, 2, 3));
}

TEST_F(Lifecycle, DisableAndReenableOneComponent) {
  rw::Object* o = makeProbe(w, "P");
  Probe* p = o->getComponent<Probe>();
  w.frame(1.0 / 60);
  take();
  // Disabling logs at once, and the frame after it must add no update.
  p->setEnabled(false);
  w.frame(1.0 / 60);
  EXPECT_EQ(takeNoFixed(), (std::vector<std::string>{"P:disable"}));
  p->setEnabled(true);
  w.frame(1.0 / 60);
  EXPECT_EQ(takeNoFixed(), (std::vector<std::string>{"P:enable", "P:update", "P:late"}))
      << "start runs once only";
}

TEST_F(Lifecycle, DisabledAtCreationStartsOnlyWhenEnabled) {
  rw::Object* o = w.createObject("O");
  // With the object inactive, the component can be disabled before its creation hook has had a
  // chance to run.
  o->setActive(false);
  Probe* p = o->addComponent<Probe>();
  p->Label = "P";
  p->setEnabled(false);
  o->setActive(true);
  // Activating the object creates the component although it is disabled; enable and start wait for
  // setEnabled(true).
  EXPECT_EQ(take(), (std::vector<std::string>{"P:create"}));
  w.frame(1.0 / 60);
  EXPECT_TRUE(take().empty());
  p->setEnabled(true);
  w.frame(1.0 / 60);
  EXPECT_EQ(takeNoFixed(), (std::vector<std::string>{"P:enable", "P:start", "P:update", "P:late"}));
}

TEST_F(Lifecycle, DestroyTakesEffectAtEndOfFrameAndHandlesTestFalse) {
  rw::Object* parent = makeProbe(w, "Parent");
  rw::Object* child = makeProbe(w, "Child", parent);
  rw::Weak<rw::Object> wp = parent, wc = child;
  rw::Weak<Probe> probe = child->getComponent<Probe>();
  w.frame(1.0 / 60);
  take();
  // This only schedules the destruction. The object and its handles stay valid until the end of
  // the next frame() call, and the child and its components then go with the parent.
  w.destroy(parent);
  EXPECT_TRUE(wp) << "still there until the end of the frame";
  w.frame(1.0 / 60);
  auto log = take();
  EXPECT_FALSE(wp);
  EXPECT_FALSE(wc);
  EXPECT_FALSE(probe);
  // The presence of the hook is checked, not its place in the log.
  EXPECT_NE(std::find(log.begin(), log.end(), "Child:destroy"), log.end());
  EXPECT_EQ(w.find("Parent"), nullptr);
  // A new object may reuse the slot; the old handle must stay dead.
  rw::Object* fresh = w.createObject("Fresh");
  EXPECT_FALSE(wp);
  EXPECT_TRUE(rw::Weak<rw::Object>(fresh));
}

TEST_F(Lifecycle, DelayedDestroyUsesGameTime) {
  rw::Object* o = w.createObject("O");
  rw::Weak<rw::Object> h = o;
  // Half a second is 30 frames. The 20 frames before the freeze give 0.33 s, the 100 frozen ones
  // add nothing, and 12 more make 32, two past the due time.
  w.destroy(o, 0.5f);
  for (int i = 0; i < 20; ++i) w.frame(1.0 / 60);
  EXPECT_TRUE(h);
  w.time().setTimeScale(0);
  for (int i = 0; i < 100; ++i) w.frame(1.0 / 60);
  EXPECT_TRUE(h) << "frozen at time scale 0";
  w.time().setTimeScale(1);
  for (int i = 0; i < 12; ++i) w.frame(1.0 / 60);
  EXPECT_FALSE(h);
}

TEST_F(Lifecycle, FindingSkipsInactiveObjectsAndTemplates) {
  rw::Object* a = w.createObject("Tank");
  a->tag = "tank";
  rw::Object* b = w.createObject("Tank2");
  b->tag = "tank";
  b->setActive(false);
  rw::Object* t = w.createTemplate("Tank3");
  t->tag = "tank";
  // The template carries the sole Quiet component at this point, so the search by type must come
  // back empty.
  t->addComponent<Quiet>();
  EXPECT_EQ(w.findWithTag("tank"), a);
  EXPECT_EQ(w.findAllWithTag("tank").size(), 1u);
  EXPECT_EQ(w.find("Tank2"), nullptr);
  EXPECT_EQ(w.findObjectOfType<Quiet>(), nullptr);
  a->addComponent<Quiet>();
  EXPECT_EQ(w.findObjectOfType<Quiet>(), a->getComponent<Quiet>());
}

// Finds by tag go through an index; they must still answer in scene order (kept objects first,
// then depth-first) through retagging, reparenting, copies and destruction.
TEST_F(Lifecycle, FindsByTagKeepSceneOrderThroughChanges) {
  // Joins the names in the order found, so one string comparison checks both members and order.
  auto names = [&](std::string_view tag) {
    std::string s;
    for (rw::Object* o : w.findAllWithTag(tag)) s += o->name + " ";
    return s;
  };
  rw::Object* a = w.createObject("A");
  rw::Object* b = w.createObject("B");
  rw::Object* a1 = w.createObject("A1", a);
  // Tagged in the order B, A1, A on purpose: an index that answered in tagging order would give "B
  // A1 A".
  for (rw::Object* o : {b, a1, a}) o->tag = "unit";
  EXPECT_EQ(names("unit"), "A A1 B ");
  // The tree is now A > A1 > B, which reads the same depth-first as before.
  b->setParent(a1, false);
  EXPECT_EQ(names("unit"), "A A1 B ");
  a1->setParent(nullptr, false);
  EXPECT_EQ(names("unit"), "A A1 B ") << "A1 and its child now follow A among the roots";
  a->tag = "crate";
  EXPECT_EQ(names("unit"), "A1 B ");
  EXPECT_EQ(names("crate"), "A ");
  EXPECT_EQ(w.findWithTag("unit"), a1);
  rw::Object* kept = w.createObject("Kept");
  kept->tag = "unit";
  w.keepAcrossLoads(kept);
  EXPECT_EQ(names("unit"), "Kept A1 B ") << "kept objects come first";
  // The copy brings its child and both tags along and goes to the end of the roots, so "A1 B"
  // appears twice.
  rw::Object* copy = w.instantiate(*a1, rw::Vec3(0), rw::kIdentity);
  EXPECT_EQ(names("unit"), "Kept A1 B A1 B ");
  // Destroying A1 also takes its child B, and what is left under the tag is the copied pair.
  w.destroy(a1);
  w.destroy(kept);
  w.frame(1.0 / 60);
  EXPECT_EQ(names("unit"), "A1 B ");
  EXPECT_EQ(w.findWithTag("unit"), copy);
  w.destroy(copy);
  w.frame(1.0 / 60);
  EXPECT_EQ(w.findWithTag("unit"), nullptr);
}

namespace {
class Unit : public rw::Component {
  RW_COMPONENT(Unit)
 public:
  std::string Label;
  static void describe(rw::TypeBuilder<Unit>& t) { t.field("Label", &Unit::Label); }
};
// Adds nothing but a type of its own, so a find for Unit has to gather two exact types and merge
// them.
class Tank : public Unit {
  RW_COMPONENT(Tank)
};
}  // namespace

// Finds by type go through an index by exact type and are cached until the hierarchy changes;
// they must answer as a scan of the scene does (kept first, depth-first, each object's
// components in order) through every change, derived types included.
TEST_F(Lifecycle, FindsByTypeAnswerAsAScanThroughChanges) {
  // The reference answer: walks the active objects and lets each one append its units to the list.
  // Returning true keeps the walk going.
  auto scan = [&] {
    std::vector<Unit*> out;
    w.forEachActive([&](rw::Object& o) {
      o.getComponents<Unit>(out);
      return true;
    });
    return out;
  };
  // Each call also checks the three ways of finding against the scan and against each other, so a
  // comparison of the returned text tests more than the order. With nothing found, the single
  // finds must give null.
  auto labels = [&] {
    std::string s;
    const auto found = w.findObjectsOfType<Unit>();
    EXPECT_EQ(found, scan());
    for (Unit* u : found) s += u->Label + " ";
    const Unit* first = w.findObjectOfType<Unit>();
    EXPECT_EQ(first, found.empty() ? nullptr : found.front());
    EXPECT_EQ(w.findComponent(rw::typeOf<Unit>()), first);
    return s;
  };
  auto add = [](rw::Object* o, bool tank, const std::string& label) {
    Unit* u = tank ? o->addComponent<Tank>() : o->addComponent<Unit>();
    u->Label = label;
    return u;
  };
  rw::Object* a = w.createObject("A");
  rw::Object* b = w.createObject("B");
  rw::Object* a1 = w.createObject("A1", a);
  // Units are added in the order b, a1, a, a2, which is not scene order. The types alternate too:
  // a and a1 are Tanks, a2 and b plain Units, so listing one type after the other would give a
  // wrong order.
  add(b, false, "b");
  add(a1, true, "a1");
  add(a, true, "a");
  a->addComponent<Quiet>();
  Unit* a2 = add(a, false, "a2");
  EXPECT_EQ(labels(), "a a2 a1 b ") << "an object's components before its children's";
  EXPECT_EQ(w.findObjectsOfType<Tank>().size(), 2u);
  b->setParent(a1, false);
  EXPECT_EQ(labels(), "a a2 a1 b ");
  a1->setActive(false);
  EXPECT_EQ(labels(), "a a2 ");
  a1->setActive(true);
  // A1 moves behind A among the roots and takes its child B with it, so the order reads the same
  // although the tree has changed.
  a1->setParent(nullptr, false);
  EXPECT_EQ(labels(), "a a2 a1 b ");
  rw::Object* kept = w.createObject("Kept");
  add(kept, true, "kept");
  w.keepAcrossLoads(kept);
  EXPECT_EQ(labels(), "kept a a2 a1 b ") << "kept objects come first";
  rw::Object* t = w.createTemplate("T");
  add(t, false, "template");
  EXPECT_EQ(labels(), "kept a a2 a1 b ") << "templates are never found";
  // The instance is active where its template is not, so it is found, as the last root and with
  // the copied label.
  w.instantiate(*t, rw::Vec3(0), rw::kIdentity);
  EXPECT_EQ(labels(), "kept a a2 a1 b template ");
  // One destroyed component and one destroyed object: a2 leaves its owner alive, while A1 takes
  // its child B along.
  w.destroy(a2);
  w.destroy(a1);
  w.frame(1.0 / 60);
  EXPECT_EQ(labels(), "kept a template ");
  // Asking for Unit returns the Tank labelled "a", the one unit left on this object. The object
  // itself lives on and keeps its Quiet, as the last line checks.
  w.destroy(a->getComponent<Unit>());
  w.frame(1.0 / 60);
  EXPECT_EQ(labels(), "kept template ");
  EXPECT_EQ(w.findObjectOfType<Quiet>(), a->getComponent<Quiet>());
}

// Cached finds drop what died or went inactive instead of sorting again, and a pointer may be
// reused by a new object: through a long run of mixed changes both finds must answer exactly as
// a scan of the scene does.
TEST_F(Lifecycle, CachedFindsMatchAScanThroughRandomChanges) {
  // A fixed seed repeats the same sequence on each run, so the step number in a failure can be
  // reached again.
  rw::Random rng(7);
  std::vector<rw::Weak<rw::Object>> made;
  // Picks among the objects still alive, or gives null when there are none. range() leaves out its
  // upper bound, which makes live.size() a valid argument here.
  auto pick = [&]() -> rw::Object* {
    std::vector<rw::Object*> live;
    for (auto& m : made)
      if (rw::Object* o = m.get()) live.push_back(o);
    return live.empty() ? nullptr : live[rng.range(0, static_cast<int>(live.size()))];
  };
  for (int step = 0; step < 600; ++step) {
    rw::Object* o = pick();
    // Draws 0 to 6, so two of seven steps create an object and 6 falls to the default case.
    switch (rng.range(0, 7)) {
      case 0:
      case 1: {
        // Half the time the picked object becomes the parent, otherwise the new object is a root.
        // A null pick also gives a root.
        rw::Object* n = w.createObject("N" + std::to_string(step), rng.range(0, 2) ? o : nullptr);
        if (rng.range(0, 2)) n->tag = "unit";
        if (rng.range(0, 2)) n->addComponent<Unit>()->Label = n->name;
        made.push_back(n);
        break;
      }
      case 2:
        if (o) w.destroy(o);
        // Destruction takes effect at the end of a frame. The memory can then go to a later
        // object, which is how a stale cached pointer would come to look valid.
        w.frame(1.0 / 60);
        break;
      case 3:
        if (o) o->setActive(!o->activeSelf());
        break;
      case 4:
        if (o) o->tag = rng.range(0, 2) ? "unit" : "crate";
        break;
      case 5:
        // The new parent is drawn freely, so it may be the object itself or one of its
        // descendants.
        if (o) o->setParent(rng.range(0, 2) ? pick() : nullptr, false);
        break;
      default:
        if (o && rng.range(0, 4) == 0) w.keepAcrossLoads(o);
        break;
    }
    std::vector<rw::Object*> tagged;
    std::vector<Unit*> units;
    // Tags and units are collected in one walk, the plain answer that both finds must match, order
    // included.
    w.forEachActive([&](rw::Object& x) {
      if (x.tag == "unit") tagged.push_back(&x);
      x.getComponents<Unit>(units);
      return true;
    });
    // An assertion rather than an expectation: after the first difference the later steps would
    // tell nothing new.
    ASSERT_EQ(w.findAllWithTag("unit"), tagged) << "step " << step;
    ASSERT_EQ(w.findObjectsOfType<Unit>(), units) << "step " << step;
  }
}

// World positions and rotations are cached; every change above an object must reach it, and
// the cached values are the bits an uncached walk gives.
TEST_F(Lifecycle, CachedWorldTransformFollowsEveryChangeAbove) {
  rw::Object* root = w.createObject("Root");
  rw::Object* mid = w.createObject("Mid", root);
  rw::Object* leaf = w.createObject("Leaf", mid);
  mid->transform().setLocalPosition({0, 0, 2});
  mid->transform().setLocalScale({2, 2, 2});
  leaf->transform().setLocalPosition({1, 0, 0});
  // Compares with EXPECT_EQ, not within a tolerance, because a cached value must have the same
  // bits as a fresh one. The rotation is rebuilt by going up the parents and multiplying each one
  // on the left.
  auto expectExact = [&](const char* what) {
    const rw::Transform& t = leaf->transform();
    EXPECT_EQ(t.position(), t.transformPoint(rw::Vec3(0))) << what;
    rw::Quat q = t.localRotation();
    for (const rw::Object* a = leaf->parent(); a; a = a->parent())
      q = a->transform().localRotation() * q;
    EXPECT_EQ(t.rotation(), q) << what;
  };
  expectExact("first read");
  // The middle scales the leaf's (1, 0, 0) to (2, 0, 0) and adds its own (0, 0, 2).
  EXPECT_NEAR(glm::length(leaf->transform().position() - rw::Vec3(2, 0, 2)), 0, 1e-5);
  root->transform().setPosition({10, 0, 0});
  root->transform().setLocalEulerAngles({0, 90, 0});
  expectExact("root moved and turned");
  // Turning 90 degrees about Y takes (x, y, z) to (z, y, -x), so (2, 0, 2) becomes (2, 0, -2), and
  // the root adds 10 on X.
  EXPECT_NEAR(glm::length(leaf->transform().position() - rw::Vec3(12, 0, -2)), 0, 1e-4);
  mid->transform().setLocalScale({1, 1, 1});
  expectExact("middle rescaled");
  rw::Object* other = w.createObject("Other");
  other->transform().setPosition({0, 5, 0});
  mid->setParent(other, false);
  expectExact("middle moved to another parent");
  // With scale 1 the leaf is at (1, 0, 2) below the middle, and the new parent adds 5 on Y.
  EXPECT_NEAR(glm::length(leaf->transform().position() - rw::Vec3(1, 5, 2)), 0, 1e-5);
  other->transform().translate({0, 1, 0}, rw::Space::World);
  EXPECT_NEAR(leaf->transform().position().y, 6, 1e-5) << "grandparent moved after a read";
}

TEST_F(Lifecycle, HierarchyAndReparenting) {
  rw::Object* root = w.createObject("Root");
  root->transform().setPosition({10, 0, 0});
  root->transform().setLocalEulerAngles({0, 90, 0});
  rw::Object* kid = w.createObject("Kid");
  kid->transform().setPosition({10, 0, 5});
  // true keeps the world position and recomputes the local one; false, used further down, keeps
  // the local values and lets the object jump in the world.
  kid->setParent(root, true);
  EXPECT_NEAR(kid->transform().position().z, 5, 1e-4);
  EXPECT_NEAR(glm::length(kid->transform().localPosition() - rw::Vec3(-5, 0, 0)), 0, 1e-4)
      << "world +Z of a parent turned 90 degrees about Y is its local -X";
  EXPECT_EQ(root->findChild("Kid"), kid);
  EXPECT_EQ(kid->path(), "Root/Kid");
  EXPECT_EQ(w.objectAtPath("Root/Kid"), kid);
  kid->setParent(nullptr, false);
  EXPECT_NEAR(glm::length(kid->transform().position() - rw::Vec3(-5, 0, 0)), 0, 1e-4)
      << "local values kept";
  EXPECT_EQ(root->childCount(), 0u);

  // Deactivating a parent disables the child's behaviours; reactivating enables them again.
  rw::Object* p = makeProbe(w, "P");
  makeProbe(w, "C", p);
  take();
  p->setActive(false);
  EXPECT_EQ(take(), (std::vector<std::string>{"P:disable", "C:disable"}));
  p->setActive(true);
  EXPECT_EQ(take(), (std::vector<std::string>{"P:enable", "C:enable"}));
}

TEST_F(Lifecycle, CopiesRepointInternalReferencesAndKeepOutsideOnes) {
  rw::Object* outside = w.createObject("Outside");
  rw::Object* tmpl = w.createTemplate("Unit");
  rw::Object* turret = w.createTemplate("Turret", tmpl);
  Probe* rootProbe = tmpl->addComponent<Probe>();
  Probe* turretProbe = turret->addComponent<Probe>();
  // One handle of each kind: to an object and to a component inside the copied tree, and below
  // them one to an object outside it.
  rootProbe->Other = turret;
  rootProbe->Peer = turretProbe;
  turretProbe->Other = outside;
  turretProbe->Value = 7;

  rw::Object* copy = w.instantiate(*tmpl);
  rw::Object* copyTurret = copy->findChild("Turret");
  ASSERT_NE(copyTurret, nullptr);
  Probe* cp = copy->getComponent<Probe>();
  // Inner handles must lead to the copy's own turret. If they still led to the template's, an
  // instance would act on an object that never runs.
  EXPECT_EQ(cp->Other.get(), copyTurret);
  EXPECT_EQ(cp->Peer.get(), copyTurret->getComponent<Probe>());
  EXPECT_EQ(copyTurret->getComponent<Probe>()->Other.get(), outside);
  EXPECT_EQ(copyTurret->getComponent<Probe>()->Value, 7);
  EXPECT_FALSE(copy->isTemplate());
  EXPECT_TRUE(tmpl->isTemplate());
}

TEST_F(Lifecycle, SingletonDestroysLaterCopiesAndSurvivesLoads) {
  // A scene source with two scenes that build the same single object, so after the load a new
  // "SceneObject" can be told from the old one by its handle.
  struct Source : rw::SceneSource {
    int sceneCount() const override { return 2; }
    std::string sceneName(int i) const override { return i ? "b" : "a"; }
    int sceneIndex(std::string_view n) const override { return n == "a" ? 0 : n == "b" ? 1 : -1; }
    void build(rw::World& world, int) override { makeProbe(world, "SceneObject"); }
  } source;
  w.setSceneSource(&source);
  w.loadSceneNow(0);
  static rw::Weak<Probe> instance;
  // The handle is static and outlives the test, so it is cleared in case the test runs twice in
  // one process.
  instance = nullptr;
  rw::Object* first = makeProbe(w, "Service");
  // The first caller claims the handle and is kept across loads. The second gets false, and its
  // object is gone after the next frame.
  ASSERT_TRUE(rw::keepSingleton(instance, first->getComponent<Probe>()));
  rw::Object* second = makeProbe(w, "Service");
  EXPECT_FALSE(rw::keepSingleton(instance, second->getComponent<Probe>()));
  rw::Weak<rw::Object> h1 = first, h2 = second, scene = w.find("SceneObject");
  // Unlike loadSceneNow(), this asks for a load that the next frame carries out.
  w.loadScene(1);
  w.frame(1.0 / 60);
  EXPECT_TRUE(h1);
  EXPECT_FALSE(h2);
  EXPECT_FALSE(scene) << "scene objects go with the scene";
  EXPECT_EQ(w.activeSceneIndex(), 1);
  EXPECT_NE(w.find("SceneObject"), nullptr) << "the new scene was built";
}

}  // namespace
