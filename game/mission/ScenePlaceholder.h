#pragma once
// Stand-in for a scene that is not built yet (start-up loader, main menu, tutorial): it says so
// on screen (scene content) and offers the way on. With After above 0 it opens BuildSceneIndex
// after that many seconds of game time; LoadNow() opens it at once (bound to a button).
#include "engine/core/World.h"

class ScenePlaceholder : public rw::Component {
  RW_COMPONENT(ScenePlaceholder)
 public:
  int BuildSceneIndex = 1;
  float After = 0;  // seconds; 0 waits for LoadNow()
  float timer = 0;

  void LoadNow();
  void onUpdate() override;

  static void describe(rw::TypeBuilder<ScenePlaceholder>& t) {
    t.field("BuildSceneIndex", &ScenePlaceholder::BuildSceneIndex)
        .field("After", &ScenePlaceholder::After)
        .field("timer", &ScenePlaceholder::timer)
        .method("LoadNow", &ScenePlaceholder::LoadNow);
  }

 private:
  bool loading_ = false;
};
