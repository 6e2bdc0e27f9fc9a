#pragma once
// The start-up scene's timer: writes the first-run keys, fills the loading bar and opens the
// main menu after `time` seconds of play time.
#include "engine/core/World.h"
#include "engine/ui/Widgets.h"

class LoadSpecificLevel : public rw::Component {
  RW_COMPONENT(LoadSpecificLevel)
 public:
  int BuildSceneIndex = 1;           // the scene to open
  float time = 5;                    // seconds to wait
  float timer = 0;                   // elapsed
  rw::Weak<rw::Image> ProgressFill;  // optional bar, filled as timer / time
  rw::Weak<rw::Text> ProgressTxt;    // optional percentage

  void onStart() override;
  void onUpdate() override;

  static void describe(rw::TypeBuilder<LoadSpecificLevel>& t) {
    t.field("BuildSceneIndex", &LoadSpecificLevel::BuildSceneIndex)
        .field("time", &LoadSpecificLevel::time)
        .field("timer", &LoadSpecificLevel::timer)
        .field("ProgressFill", &LoadSpecificLevel::ProgressFill)
        .field("ProgressTxt", &LoadSpecificLevel::ProgressTxt);
  }

 private:
  bool requested_ = false;
};
