/*
 * Runs an endless drop, wait and clear cycle in a coroutine, while onUpdate() counts the crates
 * that still exist.
 */
#include "game/demo/DemoDirector.h"

#include "engine/core/Log.h"
#include "engine/scene/Content.h"

void DemoDirector::onStart() { startSequence(Show()); }

void DemoDirector::onUpdate() {
  Alive = 0;
  for (auto& c : crates_) Alive += c ? 1 : 0;
}

rw::Sequence DemoDirector::Show() {
  rw::Object* crate = rw::loadTemplate(CrateTemplate);
  // Without the template the sequence ends here and Phase keeps its starting value.
  if (!crate) co_return;
  for (int wave = 1;; ++wave) {
    Phase = "dropping";
    rw::log::info("demo: wave {} drops {} crates", wave, CratesPerWave);
    for (int i = 0; i < CratesPerWave; ++i) {
      rw::Vec3 at = transform().position() +
                    rw::Vec3(world().random(rw::World::RandomStream::Effects).range(-4.f, 4.f), 6,
                             world().random(rw::World::RandomStream::Effects).range(-4.f, 4.f));
      crates_.push_back(world().instantiate(*crate, at, rw::kIdentity)->weak());
      ++Spawned;
      // Also waits after the last crate: three crates and the default pause make 3 * 0.25 + 1.5 =
      // 2.25 seconds per wave.
      co_await rw::seconds(0.25f);
    }
    Phase = "waiting";
    co_await rw::seconds(WaveSeconds);
    Phase = "clearing";
    rw::log::info("demo: wave {} cleared", wave);
    for (auto& c : crates_)
      if (c) world().destroy(c.get());
    crates_.clear();
    co_await rw::nextFrame();
  }
}
