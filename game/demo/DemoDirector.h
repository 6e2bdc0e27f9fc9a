#pragma once
#include <string>

#include "engine/core/Sequence.h"
#include "engine/core/World.h"

// Runs the demo as a timed sequence: drops copies of a crate template in waves, then clears
// them, then starts over.
class DemoDirector : public rw::Component {
  RW_COMPONENT(DemoDirector)
 public:
  std::string CrateTemplate = "Demo/Crate";
  int CratesPerWave = 3;
  float WaveSeconds = 1.5f;
  std::string Phase = "idle";
  int Spawned = 0;
  int Alive = 0;

  void onStart() override;
  void onUpdate() override;

  static void describe(rw::TypeBuilder<DemoDirector>& t) {
    t.field("CrateTemplate", &DemoDirector::CrateTemplate)
        .field("CratesPerWave", &DemoDirector::CratesPerWave)
        .field("WaveSeconds", &DemoDirector::WaveSeconds)
        .field("Phase", &DemoDirector::Phase)
        .field("Spawned", &DemoDirector::Spawned)
        .field("Alive", &DemoDirector::Alive);
  }

 private:
  rw::Sequence Show();
  std::vector<rw::Weak<rw::Object>> crates_;
};
