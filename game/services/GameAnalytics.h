#pragma once
// Game events to the engine's analytics service (rows in the profile's analytics.db). One
// process-wide instance kept across scene loads; a later copy destroys itself at once. Every
// call is written to the services log ("analytics").
#include <string>

#include "engine/core/World.h"

class GameAnalytics : public rw::Component {
  RW_COMPONENT(GameAnalytics)
 public:
  static inline rw::Weak<GameAnalytics> instance;

  void PlayGameEvent();                              // custom "Play"
  void SelectedItemEvent(const std::string& _name);  // custom event named _name
  void OneStarEvent();                               // "1 star selected"
  void TwoStarEvent();                               // "2 stars selected"
  void ThreeStarEvent();                             // "3 stars selected"
  void ModeSelectionEvent(const std::string& _modeName);
  void LevelStartEvent(int _levelNUmber);
  void LevelCompleteEvent(int _levelNUmber);
  void LevelFailedEvent(int _levelNUmber);
  void TutorialStartEvent();
  void TutorialSkipEvent();
  void TutorialCompleteEvent();
  void TutorialStepsEvent(int _stepNumber);

  void onCreate() override;
  void onStart() override;  // first time: custom event named by the application's version

  static void describe(rw::TypeBuilder<GameAnalytics>& t) {
    t.method("PlayGameEvent", &GameAnalytics::PlayGameEvent)
        .method("SelectedItemEvent", &GameAnalytics::SelectedItemEvent)
        .method("OneStarEvent", &GameAnalytics::OneStarEvent)
        .method("TwoStarEvent", &GameAnalytics::TwoStarEvent)
        .method("ThreeStarEvent", &GameAnalytics::ThreeStarEvent)
        .method("ModeSelectionEvent", &GameAnalytics::ModeSelectionEvent)
        .method("LevelStartEvent", &GameAnalytics::LevelStartEvent)
        .method("LevelCompleteEvent", &GameAnalytics::LevelCompleteEvent)
        .method("LevelFailedEvent", &GameAnalytics::LevelFailedEvent)
        .method("TutorialStartEvent", &GameAnalytics::TutorialStartEvent)
        .method("TutorialSkipEvent", &GameAnalytics::TutorialSkipEvent)
        .method("TutorialCompleteEvent", &GameAnalytics::TutorialCompleteEvent)
        .method("TutorialStepsEvent", &GameAnalytics::TutorialStepsEvent);
  }

 private:
  bool isCopy_ = false;
};
