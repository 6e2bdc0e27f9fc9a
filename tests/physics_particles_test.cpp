// Particle emitters: emission, life, and collisions reaching the struck object's hook.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ParticleEmitter.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

using namespace rw;

constexpr double kFrame = 1.0 / 60.0;

void run(World& w, double seconds) {
  for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) w.frame(kFrame);
}

class ParticleTarget : public Component {
  RW_COMPONENT(ParticleTarget)
 public:
  int hits = 0;
  Object* from = nullptr;
  void onParticleCollision(Object& emitter) override {
    ++hits;
    from = &emitter;
  }
};

TEST(PhysicsParticles, CollidingParticlesDieAndReachTheStruckObjectAndItsBody) {
  World w;
  // A wall 5 m ahead, part of a kinematic body one level up.
  Object* base = w.createObject("Base");
  base->transform().setPosition(Vec3(0, 0, 5));
  base->addComponent<Rigidbody>()->isKinematic = true;
  auto* baseHook = base->addComponent<ParticleTarget>();
  Object* wall = w.createObject("Wall", base);
  wall->addComponent<BoxCollider>()->size = Vec3(20, 20, 0.5f);
  auto* wallHook = wall->addComponent<ParticleTarget>();
  wall->layer = 2;

  Object* gun = w.createObject("Gun");
  auto* e = gun->addComponent<ParticleEmitter>();
  e->rate = 100;
  e->startSpeed = 20;
  e->spreadAngle = 10;
  e->lifetime = 2;
  e->collide = true;
  run(w, 1);

  EXPECT_GT(wallHook->hits, 30);  // once per frame with a hit
  EXPECT_EQ(wallHook->from, gun);
  EXPECT_EQ(baseHook->hits, wallHook->hits);
  ASSERT_FALSE(e->particles().empty());
  for (auto& p : e->particles()) EXPECT_LT(p.position.z, 4.75f);

  // Masked out: particles fly through.
  e->collisionMask = ~(1u << 2);
  const int before = wallHook->hits;
  run(w, 0.5);
  EXPECT_EQ(wallHook->hits, before);
  bool beyond = false;
  for (auto& p : e->particles()) beyond |= p.position.z > 5.25f;
  EXPECT_TRUE(beyond);
}

// A content rate past any count fills the emitter to its cap; NaN emits nothing.
TEST(PhysicsParticles, RatesBeyondAnyCountStopAtTheCap) {
  struct {
    float rate;
    size_t live;
  } cases[] = {{1e30f, 40}, {std::numeric_limits<float>::infinity(), 40}, {std::nanf(""), 0}};
  for (const auto& c : cases) {
    World w;
    auto* e = w.createObject("Jet")->addComponent<ParticleEmitter>();
    e->rate = c.rate;
    e->maxParticles = 40;
    e->lifetime = 10;
    run(w, 0.1);
    EXPECT_EQ(e->particles().size(), c.live) << c.rate;
  }
}

TEST(PhysicsParticles, EmissionLifetimeColourAndBursts) {
  World w;
  Object* o = w.createObject("Smoke");
  o->transform().setEulerAngles(Vec3(-90, 0, 0));  // forward is up
  auto* e = o->addComponent<ParticleEmitter>();
  e->rate = 50;
  e->lifetime = 0.5f;
  e->looping = false;
  e->duration = 1;
  e->spreadAngle = 0;
  e->startColor = {1, 0, 0, 1};
  e->endColor = {0, 0, 1, 0};
  e->play();  // fields were set after the enable hook's play()
  run(w, 0.5);
  EXPECT_NEAR(static_cast<float>(e->particleCount()), 25, 2);  // 50/s, all alive (0.5 s life)
  for (auto& p : e->particles()) {
    EXPECT_NEAR(p.velocity.y, e->startSpeed, 1e-3f);
    EXPECT_NEAR(p.color.r + p.color.b, 1, 1e-4f);  // blended by age
  }
  run(w, 1.2);
  EXPECT_FALSE(e->isEmitting());
  EXPECT_EQ(e->particleCount(), 0u);
  EXPECT_FALSE(e->isPlaying());

  e->maxParticles = 10;
  e->emit(25);
  EXPECT_EQ(e->particleCount(), 10u);
  w.time().setTimeScale(0);
  const Vec3 p0 = e->particles()[0].position;
  run(w, 1);
  EXPECT_EQ(e->particles()[0].position, p0);
}

}  // namespace
