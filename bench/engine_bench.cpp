// Cost of the runtime itself: per-frame behaviour calls and template copies.
#include <benchmark/benchmark.h>

#include "engine/core/World.h"

namespace {

class Bob : public rw::Component {
  RW_COMPONENT(Bob)
 public:
  float Phase = 0;
  float Speed = 1;
  void onUpdate() override { Phase += Speed * 0.016f; }
  static void describe(rw::TypeBuilder<Bob>& t) {
    t.field("Phase", &Bob::Phase).field("Speed", &Bob::Speed);
  }
};

class Tag : public rw::Component {
  RW_COMPONENT(Tag)
 public:
  rw::Weak<rw::Object> Target;
  int Value = 0;
  static void describe(rw::TypeBuilder<Tag>& t) {
    t.field("Target", &Tag::Target).field("Value", &Tag::Value);
  }
};

// One frame of 1000 objects, each with one per-frame behaviour. Reported per behaviour call.
void BM_FrameWith1000Behaviours(benchmark::State& state) {
  rw::World w;
  for (int i = 0; i < 1000; ++i) w.createObject("o")->addComponent<Bob>();
  w.frame(1.0 / 60);
  for (auto _ : state) w.frame(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * 1000);
  state.counters["ns_per_behaviour"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 1000,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWith1000Behaviours);

// Copy and destroy of a 20-object template (a unit with parts), references inside it.
void BM_CopyAndDestroy20ObjectTemplate(benchmark::State& state) {
  rw::World w;
  rw::Object* root = w.createTemplate("Unit");
  root->addComponent<Bob>();
  rw::Object* parent = root;
  for (int i = 1; i < 20; ++i) {
    rw::Object* part = w.createTemplate("Part" + std::to_string(i), i % 4 ? parent : root);
    part->addComponent<Tag>()->Target = root;
    if (i % 2) part->addComponent<Bob>();
    parent = part;
  }
  for (auto _ : state) {
    rw::Object* copy = w.instantiate(*root, rw::Vec3(1, 2, 3), rw::kIdentity);
    w.destroy(copy);
    w.frame(1.0 / 60);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CopyAndDestroy20ObjectTemplate);

// The same frame cost with nothing in the world, to subtract from the copy figure.
void BM_EmptyFrame(benchmark::State& state) {
  rw::World w;
  for (auto _ : state) w.frame(1.0 / 60);
}
BENCHMARK(BM_EmptyFrame);

}  // namespace
