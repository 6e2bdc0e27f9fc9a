// Cost of the physics step and of overlap queries at the sizes of a busy mission.
#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

using namespace rw;

// 200 bodies on the ground (boxes and spheres alternating, 3 m apart), settled; every other one
// is put to sleep and the rest are kept awake. One fixed step, with contact reporting.
void BM_PhysicsStep200BodiesHalfAsleep(benchmark::State& state) {
  World w;
  PhysicsWorld& pw = w.system<PhysicsWorld>();
  Object* ground = w.createObject("Ground");
  ground->transform().setPosition(Vec3(0, -0.5f, 0));
  ground->addComponent<BoxCollider>()->size = Vec3(200, 1, 200);
  std::vector<Rigidbody*> awake, asleep;
  for (int i = 0; i < 200; ++i) {
    Object* o = w.createObject("Body");
    o->transform().setPosition(Vec3((i % 20) * 3.f - 30, 0.6f, (i / 20) * 3.f - 15));
    if (i % 2)
      o->addComponent<SphereCollider>()->radius = 0.5f;
    else
      o->addComponent<BoxCollider>();
    auto* rb = o->addComponent<Rigidbody>();
    (i % 4 < 2 ? awake : asleep).push_back(rb);
  }
  for (int i = 0; i < 100; ++i) w.frame(Time::kFixedStep);
  for (Rigidbody* rb : asleep) rb->sleep();
  int n = 0;
  for (auto _ : state) {
    if (++n % 25 == 0)
      for (Rigidbody* rb : awake) rb->wakeUp();  // Bullet would put them to sleep after 2 s
    pw.fixedStep(Time::kFixedStep);
  }
  state.counters["awake"] = pw.awakeBodyCount();
  state.counters["pairs"] = pw.contactPairCount();
}
BENCHMARK(BM_PhysicsStep200BodiesHalfAsleep)->Unit(benchmark::kMicrosecond);

// 200 colliders (static boxes and spheres, and bodies) spread over 400 m x 400 m; 100 queries
// of radius 75 at fixed spots. Reported per query.
void BM_OverlapSphereRadius75Among200(benchmark::State& state) {
  World w;
  PhysicsWorld& pw = w.system<PhysicsWorld>();
  pw.setGravity(Vec3(0));
  Random rnd(7);
  for (int i = 0; i < 200; ++i) {
    Object* o = w.createObject("C");
    o->transform().setPosition(
        Vec3(rnd.range(-200.f, 200.f), rnd.range(0.f, 60.f), rnd.range(-200.f, 200.f)));
    o->layer = i % 4;
    if (i % 3 == 0)
      o->addComponent<SphereCollider>()->radius = 2;
    else
      o->addComponent<BoxCollider>()->size = Vec3(3, 2, 5);
    if (i % 5 == 0) o->addComponent<Rigidbody>();
  }
  w.frame(Time::kFixedStep);
  std::vector<Vec3> centres;
  for (int i = 0; i < 100; ++i)
    centres.push_back(
        Vec3(rnd.range(-200.f, 200.f), rnd.range(0.f, 60.f), rnd.range(-200.f, 200.f)));
  std::vector<Collider*> out;
  out.reserve(256);
  size_t found = 0;
  for (auto _ : state) {
    for (const Vec3& c : centres) found += pw.overlapSphere(c, 75, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["per_query"] = benchmark::Counter(
      100, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["found_per_query"] =
      static_cast<double>(found) / (100.0 * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_OverlapSphereRadius75Among200)->Unit(benchmark::kMicrosecond);

// One ray of 300 m through 200 static boxes spread over 400 m x 400 m.
void BM_RaycastAmong200(benchmark::State& state) {
  World w;
  PhysicsWorld& pw = w.system<PhysicsWorld>();
  Random rnd(3);
  for (int i = 0; i < 200; ++i) {
    Object* o = w.createObject("C");
    o->transform().setPosition(
        Vec3(rnd.range(-200.f, 200.f), rnd.range(0.f, 60.f), rnd.range(-200.f, 200.f)));
    o->addComponent<BoxCollider>()->size = Vec3(3, 2, 5);
  }
  w.frame(Time::kFixedStep);
  RaycastHit hit;
  int i = 0;
  for (auto _ : state) {
    const float a = static_cast<float>(i++ % 360) * 0.01745f;
    benchmark::DoNotOptimize(
        pw.raycast(Vec3(0, 30, 0), Vec3(std::cos(a), -0.1f, std::sin(a)), hit, 300));
  }
}
BENCHMARK(BM_RaycastAmong200)->Unit(benchmark::kMicrosecond);

}  // namespace
