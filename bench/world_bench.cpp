// Cost of the queries a busy frame makes many times: a terrain ray, finds by tag, world
// positions of parts deep in a hierarchy.
#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/HeightField.h"

namespace {

using namespace rw;

// A mission-sized height field (2 km square, 4 m cells) and the aim ray of a helicopter 40 m up:
// half the rays dip onto the hills ahead, half pass over them and leave the terrain's bounds.
void BM_TerrainAimRay4km(benchmark::State& state) {
  World w;
  PhysicsWorld& pw = w.system<PhysicsWorld>();
  HeightField::Generator g;
  g.seed = 5;
  g.amplitude = 30;
  Object* terrain = w.createObject("Terrain");
  terrain->addComponent<TerrainCollider>()->setHeightField(
      std::make_shared<const HeightField>(HeightField::generate(513, 513, 4, g)));
  w.frame(Time::kFixedStep);
  RaycastHit hit;
  int i = 0, hits = 0;
  for (auto _ : state) {
    const float a = static_cast<float>(i % 360) * 0.01745f;
    const float dip = i++ % 2 ? -0.08f : 0.02f;
    hits += pw.raycast(Vec3(1024, 40, 1024), Vec3(std::cos(a), dip, std::sin(a)), hit, 4000);
  }
  state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(i);
}
BENCHMARK(BM_TerrainAimRay4km)->Unit(benchmark::kMicrosecond);

// 3000 objects (1000 units of three parts); 100 units tagged "enemy", 200 more across nine other
// tags. One find of all the objects with one tag, as the autopilot and the weapons make several
// times a frame.
void BM_FindAllWithTagAmong3000(benchmark::State& state) {
  World w;
  const char* tags[] = {"enemy", "enemyheli", "supplies", "target", "ally",
                        "tower", "boat",      "bunker",   "truck",  "soldier"};
  for (int i = 0; i < 1000; ++i) {
    Object* unit = w.createObject("Unit");
    Object* body = w.createObject("Body", unit);
    w.createObject("Turret", body);
    if (i % 10 == 0) unit->tag = tags[0];
    if (i % 10 > 7) unit->tag = tags[1 + (i / 10) % 9];
  }
  size_t found = 0;
  for (auto _ : state) found += w.findAllWithTag("enemy").size();
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FindAllWithTagAmong3000)->Unit(benchmark::kMicrosecond);

class BenchUnit : public Component {
  RW_COMPONENT(BenchUnit)
};
class BenchTank : public BenchUnit {
  RW_COMPONENT(BenchTank)
};
class BenchPart : public Component {
  RW_COMPONENT(BenchPart)
};

// The same 3000 objects with a component on every part; 100 units are tanks (a derived type).
// One find of every tank, as the autopilot makes several a frame; with range 1 an object is made
// before each find, so the find misses its cache and rebuilds the answer from the type index.
void BM_FindObjectsOfTypeAmong3000(benchmark::State& state) {
  World w;
  for (int i = 0; i < 1000; ++i) {
    Object* unit = w.createObject("Unit");
    Object* body = w.createObject("Body", unit);
    body->addComponent<BenchPart>();
    w.createObject("Turret", body)->addComponent<BenchPart>();
    if (i % 10 == 0)
      unit->addComponent<BenchTank>();
    else
      unit->addComponent<BenchUnit>();
  }
  const bool changing = state.range(0) != 0;
  size_t found = 0;
  for (auto _ : state) {
    if (changing) w.createObject("Spark");
    found += w.findObjectsOfType<BenchTank>().size();
  }
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FindObjectsOfTypeAmong3000)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// World positions of 1000 parts three levels down, read 5 times a frame while one unit in ten
// moves: most reads come from the cache. Reported per read.
void BM_WorldPositionDepth3(benchmark::State& state) {
  World w;
  std::vector<Object*> units, parts;
  for (int i = 0; i < 1000; ++i) {
    Object* unit = w.createObject("Unit");
    unit->transform().setPosition(Vec3(static_cast<float>(i), 0, 0));
    Object* body = w.createObject("Body", unit);
    body->transform().setLocalPosition(Vec3(0, 1, 0));
    Object* part = w.createObject("Gun", body);
    part->transform().setLocalPosition(Vec3(0, 0, 2));
    part->transform().setLocalEulerAngles(Vec3(0, 30, 0));
    units.push_back(unit);
    parts.push_back(part);
  }
  int frame = 0;
  Vec3 sum(0);
  for (auto _ : state) {
    for (size_t i = frame++ % 10; i < units.size(); i += 10)
      units[i]->transform().translate(Vec3(0, 0, 0.1f), Space::World);
    for (int r = 0; r < 5; ++r)
      for (Object* p : parts) sum += p->transform().position();
  }
  benchmark::DoNotOptimize(sum);
  state.counters["per_read"] = benchmark::Counter(
      5000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WorldPositionDepth3)->Unit(benchmark::kMicrosecond);

}  // namespace
