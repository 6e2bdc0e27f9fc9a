// Contact and trigger reports: who hears them, how often, and what happens when the objects
// involved go away in the middle.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

using namespace rw;

constexpr double kFrame = 1.0 / 60.0;

void run(World& w, double seconds) {
  for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) w.frame(kFrame);
}

// Outlives the probes, so counts can be read after their objects are gone.
struct Log {
  int enter = 0, exit = 0, triggerEnter = 0, triggerExit = 0;
  int wrongState = 0;  // a report reached a probe that should no longer hear any
  Collision lastEnter;
  Collider* lastTriggerOther = nullptr;
};

class ContactProbe : public Component {
  RW_COMPONENT(ContactProbe)
 public:
  Log* log = nullptr;
  std::function<void(ContactProbe&)> onEnterDo;

  void check() {
    if (destroyed() || object().destroying() || !isActiveAndEnabled()) ++log->wrongState;
  }
  void onCollisionEnter(const Collision& c) override {
    check();
    ++log->enter;
    log->lastEnter = c;
    if (onEnterDo) onEnterDo(*this);
  }
  void onCollisionExit(const Collision&) override {
    check();
    ++log->exit;
  }
  void onTriggerEnter(Collider& other) override {
    check();
    ++log->triggerEnter;
    log->lastTriggerOther = &other;
    if (onEnterDo) onEnterDo(*this);
  }
  void onTriggerExit(Collider& other) override {
    check();
    ++log->triggerExit;
    log->lastTriggerOther = &other;
  }
};

ContactProbe* probe(Object* o, Log& log) {
  auto* p = o->addComponent<ContactProbe>();
  p->log = &log;
  return p;
}

Object* ground(World& w) {
  Object* g = w.createObject("Ground");
  g->transform().setPosition(Vec3(0, -0.5f, 0));
  g->addComponent<BoxCollider>()->size = Vec3(100, 1, 100);
  return g;
}

Object* ball(World& w, const char* name, Vec3 at) {
  Object* o = w.createObject(name);
  o->transform().setPosition(at);
  o->addComponent<SphereCollider>()->radius = 0.5f;
  o->addComponent<Rigidbody>();
  return o;
}

// Writes every report it hears to a journal the whole scene shares: "Ground.1>Ball" is probe 1
// on Ground hearing Ball's enter, "<" an exit.
class JournalProbe : public Component {
  RW_COMPONENT(JournalProbe)
 public:
  std::vector<std::string>* journal = nullptr;
  std::string label;
  std::function<void()> onFirstEnter;

  void note(const char* what, Collider& other) {
    bool goingAway = destroyed() || !isActiveAndEnabled();
    for (const Object* o = &object(); o; o = o->parent()) goingAway |= o->destroying();
    journal->push_back((goingAway ? "heard while going away: " : "") + label + what +
                       other.object().name);
  }
  void entered(Collider& other) {
    note(">", other);
    if (auto fn = std::move(onFirstEnter)) fn();
  }
  void onCollisionEnter(const Collision& c) override { entered(*c.collider); }
  void onCollisionExit(const Collision& c) override { note("<", *c.collider); }
  void onTriggerEnter(Collider& other) override { entered(other); }
  void onTriggerExit(Collider& other) override { note("<", other); }
};

JournalProbe* journalProbe(Object* o, std::vector<std::string>& journal, int n) {
  auto* p = o->addComponent<JournalProbe>();
  p->journal = &journal;
  p->label = o->name + "." + std::to_string(n);
  return p;
}

// Touching the ground from the first step and never pushed off it.
Object* restingBall(World& w, const char* name, Vec3 at) {
  Object* o = ball(w, name, at);
  auto* rb = o->getComponent<Rigidbody>();
  rb->useGravity = false;
  rb->constraints = RigidbodyConstraints::FreezeAll;
  return o;
}

// Handle slots are reused last-freed first: after this, objects made later get lower slots than
// those made before them, so an order by slot would run backwards.
void reverseHandleSlots(World& w) {
  std::vector<Object*> spare;
  for (int i = 0; i < 40; ++i) {
    spare.push_back(w.createObject("Spare"));
    spare.back()->addComponent<SphereCollider>()->setEnabled(false);
  }
  for (Object* o : spare) w.destroy(o);
  w.frame(0);
}

TEST(PhysicsContacts, TriggerReportsEnterAndExitOnceEachAsABodyPassesThrough) {
  World w;
  Log zoneLog, ballLog;
  Object* zone = w.createObject("Zone");
  auto* zoneBox = zone->addComponent<BoxCollider>();
  zoneBox->size = Vec3(2);
  zoneBox->isTrigger = true;
  probe(zone, zoneLog);
  Object* b = ball(w, "Ball", Vec3(0, 0, -4));
  auto* rb = b->getComponent<Rigidbody>();
  rb->useGravity = false;
  rb->setVelocity(Vec3(0, 0, 5));
  probe(b, ballLog);

  run(w, 0.8);  // inside
  EXPECT_EQ(zoneLog.triggerEnter, 1);
  EXPECT_EQ(zoneLog.triggerExit, 0);
  EXPECT_EQ(zoneLog.lastTriggerOther, b->getComponent<Collider>());
  EXPECT_EQ(ballLog.lastTriggerOther, zoneBox);
  run(w, 1.5);  // through and out
  for (Log* l : {&zoneLog, &ballLog}) {
    EXPECT_EQ(l->triggerEnter, 1);
    EXPECT_EQ(l->triggerExit, 1);
    EXPECT_EQ(l->enter + l->exit, 0);
  }
  EXPECT_GT(b->transform().position().z, 6);  // a trigger does not stop anything
}

TEST(PhysicsContacts, TriggerRidingOnAMovingBodyReportsToTheBodyToo) {
  World w;
  Log boxLog, carrierLog;
  Object* crate = w.createObject("Crate");
  crate->addComponent<BoxCollider>();
  probe(crate, boxLog);
  Object* carrier = w.createObject("Carrier");
  carrier->transform().setPosition(Vec3(-6, 0, 0));
  auto* rb = carrier->addComponent<Rigidbody>();
  rb->isKinematic = true;
  Object* sensor = w.createObject("Sensor", carrier);
  sensor->transform().setLocalPosition(Vec3(0, 0.5f, 0));
  auto* s = sensor->addComponent<SphereCollider>();
  s->radius = 1;
  s->isTrigger = true;
  probe(carrier, carrierLog);
  for (int i = 0; i < 120; ++i) {  // 12 m in 2.4 s, straight through the crate
    rb->movePosition(rb->position() + Vec3(0.1f, 0, 0));
    w.frame(Time::kFixedStep);
  }
  EXPECT_NEAR(carrier->transform().position().x, 6, 1e-3f);
  for (Log* l : {&boxLog, &carrierLog}) {
    EXPECT_EQ(l->triggerEnter, 1);
    EXPECT_EQ(l->triggerExit, 1);
  }
  EXPECT_EQ(carrierLog.lastTriggerOther, crate->getComponent<Collider>());
  EXPECT_EQ(boxLog.lastTriggerOther, s);
}

TEST(PhysicsContacts, IsTriggerSwitchesAtRunTime) {
  World w;
  Log log;
  Object* wall = w.createObject("Wall");
  auto* box = wall->addComponent<BoxCollider>();
  box->size = Vec3(4, 4, 1);
  box->isTrigger = true;
  probe(wall, log);
  Object* b = ball(w, "Ball", Vec3(0, 0, -3));
  b->getComponent<Rigidbody>()->useGravity = false;
  b->getComponent<Rigidbody>()->setVelocity(Vec3(0, 0, 4));
  run(w, 0.2);
  box->isTrigger = false;  // solid before the ball arrives
  run(w, 1.5);
  EXPECT_EQ(log.triggerEnter, 0);
  EXPECT_EQ(log.enter, 1);
  EXPECT_LT(b->transform().position().z, 0);
}

// A kinematic body makes no pair with a static one; switched to dynamic where it already
// touches it, the pair must be found without either of them moving, and go when switched back.
TEST(PhysicsContacts, BodyKindSwitchedAtRestMakesAndDropsItsPairs) {
  World w;
  Log log;
  probe(ground(w), log);
  Object* b = restingBall(w, "Ball", Vec3(0, 0.49f, 0));
  auto* rb = b->getComponent<Rigidbody>();
  rb->isKinematic = true;
  run(w, 0.2);
  EXPECT_EQ(log.enter, 0);
  rb->isKinematic = false;
  run(w, 0.2);
  EXPECT_EQ(log.enter, 1);
  rb->isKinematic = true;
  run(w, 0.2);
  EXPECT_EQ(log.exit, 1);
}
TEST(PhysicsContacts, ChildColliderReportsToItsObjectAndTheBodysObject) {
  World w;
  Log groundLog, heliLog, skidLog;
  Object* g = ground(w);
  probe(g, groundLog);
  Object* heli = w.createObject("Heli");
  heli->transform().setPosition(Vec3(0, 3, 0));
  auto* rb = heli->addComponent<Rigidbody>();
  Object* skid = w.createObject("Skid", heli);
  skid->transform().setLocalPosition(Vec3(0, -1, 0));
  auto* skidBox = skid->addComponent<BoxCollider>();
  skidBox->size = Vec3(2, 0.2f, 1);
  probe(heli, heliLog);
  probe(skid, skidLog);

  run(w, 1.5);
  EXPECT_EQ(groundLog.enter, 1);
  EXPECT_EQ(heliLog.enter, 1);
  EXPECT_EQ(skidLog.enter, 1);
  const Collision& seenByHeli = heliLog.lastEnter;
  EXPECT_EQ(seenByHeli.thisCollider, skidBox);
  EXPECT_EQ(seenByHeli.collider, g->getComponent<Collider>());
  EXPECT_EQ(seenByHeli.object, g);
  EXPECT_EQ(seenByHeli.rigidbody, nullptr);
  ASSERT_FALSE(seenByHeli.contacts.empty());
  EXPECT_GT(seenByHeli.contacts[0].normal.y, 0.9f);  // from the ground towards the heli
  EXPECT_GT(seenByHeli.relativeVelocity.y, 3.f);     // the ground came up at ~6 m/s
  const Collision& seenByGround = groundLog.lastEnter;
  EXPECT_EQ(seenByGround.rigidbody, rb);
  EXPECT_EQ(seenByGround.thisCollider, g->getComponent<Collider>());
  ASSERT_FALSE(seenByGround.contacts.empty());
  EXPECT_LT(seenByGround.contacts[0].normal.y, -0.9f);
  EXPECT_LT(seenByGround.relativeVelocity.y, -3.f);

  heli->transform().setPosition(Vec3(0, 10, 0));  // lift off
  run(w, 0.2);
  for (Log* l : {&groundLog, &heliLog, &skidLog}) {
    EXPECT_EQ(l->enter, 1);
    EXPECT_EQ(l->exit, 1);
    EXPECT_EQ(l->wrongState, 0);
  }
}

TEST(PhysicsContacts, ObjectsThatGoAwayMidContactHearNothingMore) {
  enum class Leave { Destroy, DestroyCollider, Deactivate, DisableCollider };
  for (Leave how :
       {Leave::Destroy, Leave::DestroyCollider, Leave::Deactivate, Leave::DisableCollider}) {
    SCOPED_TRACE(static_cast<int>(how));
    World w;
    Log groundLog, ballLog;
    probe(ground(w), groundLog);
    Object* b = ball(w, "Ball", Vec3(0, 0.6f, 0));
    probe(b, ballLog);
    run(w, 0.5);
    ASSERT_EQ(groundLog.enter, 1);
    ASSERT_EQ(ballLog.enter, 1);

    switch (how) {
      case Leave::Destroy:
        w.destroy(b);
        break;
      case Leave::DestroyCollider:
        w.destroy(b->getComponent<Collider>());
        break;
      case Leave::Deactivate:
        b->setActive(false);
        break;
      case Leave::DisableCollider:
        b->getComponent<Collider>()->setEnabled(false);
        break;
    }
    run(w, 0.5);
    EXPECT_EQ(ballLog.exit, 0);  // the leaving side never hears its own exit
    EXPECT_EQ(ballLog.wrongState, 0);
    EXPECT_EQ(groundLog.wrongState, 0);
    // The surviving side hears the exit only while the leaving collider still exists.
    const bool colliderSurvives = how == Leave::Deactivate || how == Leave::DisableCollider;
    EXPECT_EQ(groundLog.exit, colliderSurvives ? 1 : 0);
    EXPECT_EQ(groundLog.enter, 1);
  }
}

TEST(PhysicsContacts, HooksThatDestroyOrHideDuringReportsAreSafe) {
  World w;
  Log groundLog, selfLog, secondLog;
  // The ground deactivates whatever lands on it.
  probe(ground(w), groundLog)->onEnterDo = [](ContactProbe& p) {
    if (Collider* other = p.log->lastEnter.collider) other->object().setActive(false);
  };
  // These destroy themselves on landing; a second probe on the same object must not hear it.
  for (int i = 0; i < 6; ++i) {
    Object* b = ball(w, "Ball", Vec3(i * 2.f - 5, 0.6f + (i % 2), 0));
    probe(b, selfLog)->onEnterDo = [](ContactProbe& p) { p.world().destroy(&p.object()); };
    probe(b, secondLog);
  }
  run(w, 1);
  EXPECT_EQ(groundLog.enter, 6);
  EXPECT_EQ(selfLog.wrongState + secondLog.wrongState + groundLog.wrongState, 0);
  EXPECT_EQ(secondLog.enter, 0);
  // Whichever side heard first won: a ball destroyed itself (no exit owed) or the ground hid it
  // (the hidden collider still exists, so the ground hears the exit).
  EXPECT_EQ(selfLog.enter + groundLog.exit, 6);
}

TEST(PhysicsContacts, ReportsRunByPairInJoinOrderThenBySide) {
  World w;
  reverseHandleSlots(w);
  std::vector<std::string> journal;
  Object* g = ground(w);
  journalProbe(g, journal, 1);
  journalProbe(g, journal, 2);
  // A trigger that joins after the ground, so its pair with Ball1 sorts between the ground's.
  Object* zone = w.createObject("Zone");
  zone->transform().setPosition(Vec3(-3, 0.5f, 0));
  auto* zoneBox = zone->addComponent<BoxCollider>();
  zoneBox->isTrigger = true;
  zoneBox->size = Vec3(2);
  journalProbe(zone, journal, 1);
  // Overlapping the ground already, so every pair begins in the first step.
  Object* b1 = ball(w, "Ball1", Vec3(-3, 0.45f, 0));
  journalProbe(b1, journal, 1);
  journalProbe(b1, journal, 2);
  // Ball2's collider sits on a child: the child's components hear before the body's object's.
  Object* b2 = w.createObject("Ball2");
  b2->transform().setPosition(Vec3(3, 0.45f, 0));
  b2->addComponent<Rigidbody>();
  Object* shell = w.createObject("Shell", b2);
  shell->addComponent<SphereCollider>()->radius = 0.5f;
  journalProbe(b2, journal, 1);
  journalProbe(shell, journal, 1);

  w.frame(Time::kFixedStep);
  const std::vector<std::string> expected = {
      "Ground.1>Ball1", "Ground.2>Ball1", "Ball1.1>Ground", "Ball1.2>Ground",  // (1, 3)
      "Ground.1>Shell", "Ground.2>Shell", "Shell.1>Ground", "Ball2.1>Ground",  // (1, 4)
      "Zone.1>Ball1",   "Ball1.1>Zone",   "Ball1.2>Zone",                      // (2, 3)
  };
  EXPECT_EQ(journal, expected);
}

TEST(PhysicsContacts, ExitsOfAStepComeBeforeItsEnters) {
  World w;
  std::vector<std::string> journal;
  Object* g = ground(w);
  journalProbe(g, journal, 1);
  Object* late = restingBall(w, "Late", Vec3(0, 5, 0));  // joins first, lands second
  Object* early = restingBall(w, "Early", Vec3(3, 0.49f, 0));
  journalProbe(late, journal, 1);
  journalProbe(early, journal, 1);
  w.frame(Time::kFixedStep);
  ASSERT_EQ(journal, (std::vector<std::string>{"Ground.1>Early", "Early.1>Ground"}));

  journal.clear();
  early->transform().setPosition(Vec3(3, 5, 0));
  late->transform().setPosition(Vec3(0, 0.49f, 0));
  w.frame(Time::kFixedStep);
  const std::vector<std::string> expected = {"Ground.1<Early", "Early.1<Ground", "Ground.1>Late",
                                             "Late.1>Ground"};
  EXPECT_EQ(journal, expected);
}

// Ground, then Ball1 and Ball2 (Ball2 inside a Squad object), all joining in that order and
// touching from the first step. One hook acts on its first report; later reports see the change.
TEST(PhysicsContacts, ChangesMadeDuringReportsReachOnlyLaterReports) {
  struct Case {
    const char* name;
    const char* actor;  // label of the probe that acts
    void (*act)(World&, Object* ground, Object* b1, Object* b2, Object* squad);
    std::vector<std::string> expected;  // over the first step and the half second after it
  };
  const Case cases[] = {
      {"the ground destroys itself: its other probe and later reports to it are skipped, the "
       "balls still hear it",
       "Ground.1",
       [](World& w, Object* g, Object*, Object*, Object*) { w.destroy(g); },
       {"Ground.1>Ball1", "Ball1.1>Ground", "Ball2.1>Ground"}},
      {"Ball1 destroys Ball2 before Ball2's report: Ball2 hears nothing, the ground hears it",
       "Ball1.1",
       [](World& w, Object*, Object*, Object* b2, Object*) { w.destroy(b2); },
       {"Ground.1>Ball1", "Ground.2>Ball1", "Ball1.1>Ground", "Ground.1>Ball2", "Ground.2>Ball2"}},
      {"the ground destroys Ball2's parent: Ball2 goes with it",
       "Ground.1",
       [](World& w, Object*, Object*, Object*, Object* squad) { w.destroy(squad); },
       {"Ground.1>Ball1", "Ground.2>Ball1", "Ball1.1>Ground", "Ground.1>Ball2", "Ground.2>Ball2"}},
      {"the ground disables Ball2's collider: Ball2's pair never begins",
       "Ground.1",
       [](World&, Object*, Object*, Object* b2, Object*) {
         b2->getComponent<Collider>()->setEnabled(false);
       },
       {"Ground.1>Ball1", "Ground.2>Ball1", "Ball1.1>Ground"}},
      {"the ground disables its own collider: its side is done, Ball1 hears the enter now and the "
       "exit at the next step, Ball2's pair never begins",
       "Ground.1",
       [](World&, Object* g, Object*, Object*, Object*) {
         g->getComponent<Collider>()->setEnabled(false);
       },
       {"Ground.1>Ball1", "Ball1.1>Ground", "Ball1.1<Ground"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    std::vector<std::string> journal;
    std::vector<JournalProbe*> probes;
    Object* g = ground(w);
    probes.push_back(journalProbe(g, journal, 1));
    probes.push_back(journalProbe(g, journal, 2));
    Object* b1 = restingBall(w, "Ball1", Vec3(-3, 0.49f, 0));
    probes.push_back(journalProbe(b1, journal, 1));
    Object* squad = w.createObject("Squad");
    Object* b2 = restingBall(w, "Ball2", Vec3(3, 0.49f, 0));
    b2->setParent(squad);
    probes.push_back(journalProbe(b2, journal, 1));
    for (JournalProbe* p : probes)
      if (p->label == c.actor) p->onFirstEnter = [&, act = c.act] { act(w, g, b1, b2, squad); };

    w.frame(Time::kFixedStep);
    run(w, 0.5);
    EXPECT_EQ(journal, c.expected);
  }
}

TEST(PhysicsContacts, IgnoredLayersPassThrough) {
  World w;
  w.system<PhysicsWorld>().ignoreLayerCollision(0, 5);
  Log log;
  probe(ground(w), log);
  Object* b = ball(w, "Ghost", Vec3(0, 2, 0));
  b->layer = 5;
  run(w, 1);
  EXPECT_LT(b->transform().position().y, -1);
  EXPECT_EQ(log.enter, 0);
  b->layer = 0;  // re-read each step
  b->transform().setPosition(Vec3(0, 2, 0));
  run(w, 1);
  EXPECT_EQ(log.enter, 1);
  EXPECT_GT(b->transform().position().y, 0.3f);
}

// Bodies at rest do not move their broadphase boxes, so rule changes must re-admit their pairs.
TEST(PhysicsContacts, LayerRuleChangesReachBodiesAtRest) {
  World w;
  PhysicsWorld& pw = w.system<PhysicsWorld>();
  pw.setGravity(Vec3(0));
  pw.ignoreLayerCollision(0, 5);
  Log log;
  probe(ground(w), log);
  Object* b = ball(w, "Ball", Vec3(0, 0.49f, 0));                               // just touching
  b->getComponent<Rigidbody>()->constraints = RigidbodyConstraints::FreezeAll;  // never pushed off
  b->layer = 5;
  run(w, 0.2);
  EXPECT_EQ(log.enter, 0);
  pw.ignoreLayerCollision(0, 5, false);
  run(w, 0.2);
  EXPECT_EQ(log.enter, 1);
  pw.ignoreLayerCollision(0, 5, true);
  run(w, 0.2);
  EXPECT_EQ(log.exit, 1);
  b->layer = 0;
  run(w, 0.2);
  EXPECT_EQ(log.enter, 2);
  b->layer = 5;
  run(w, 0.2);
  EXPECT_EQ(log.exit, 2);
}

}  // namespace
