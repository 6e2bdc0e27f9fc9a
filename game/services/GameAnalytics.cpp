#include "game/services/GameAnalytics.h"

#include "engine/core/Device.h"
#include "engine/services/Services.h"
#include "engine/services/ServicesLog.h"

namespace {
void record(const char* call, nlohmann::json args = nlohmann::json::array()) {
  rw::ServicesLog::record("analytics", call, std::move(args));
}
rw::AnalyticsService& service() { return rw::Services::analytics(); }
}  // namespace

void GameAnalytics::onCreate() { isCopy_ = !rw::keepSingleton(instance, this); }

void GameAnalytics::onStart() {
  if (isCopy_) return;
  // One event per launch, named by the version, so sessions can be split by release.
  const std::string& version = rw::Device::version();
  record("VersionEvent", nlohmann::json::array({version}));
  service().event(version);
}

void GameAnalytics::PlayGameEvent() {
  record("PlayGameEvent");
  service().event("Play");
}

void GameAnalytics::SelectedItemEvent(const std::string& _name) {
  record("SelectedItemEvent", nlohmann::json::array({_name}));
  service().event(_name);
}

void GameAnalytics::OneStarEvent() {
  record("OneStarEvent");
  service().event("1 star selected");
}

void GameAnalytics::TwoStarEvent() {
  record("TwoStarEvent");
  service().event("2 stars selected");
}

void GameAnalytics::ThreeStarEvent() {
  record("ThreeStarEvent");
  service().event("3 stars selected");
}

void GameAnalytics::ModeSelectionEvent(const std::string& _modeName) {
  record("ModeSelectionEvent", nlohmann::json::array({_modeName}));
  service().event(_modeName);
}

void GameAnalytics::LevelStartEvent(int _levelNUmber) {
  record("LevelStartEvent", nlohmann::json::array({_levelNUmber}));
  service().levelStart(_levelNUmber);
}

void GameAnalytics::LevelCompleteEvent(int _levelNUmber) {
  record("LevelCompleteEvent", nlohmann::json::array({_levelNUmber}));
  service().levelComplete(_levelNUmber);
}

void GameAnalytics::LevelFailedEvent(int _levelNUmber) {
  record("LevelFailedEvent", nlohmann::json::array({_levelNUmber}));
  service().levelFail(_levelNUmber);
}

void GameAnalytics::TutorialStartEvent() {
  record("TutorialStartEvent");
  service().tutorialStart();
}

void GameAnalytics::TutorialSkipEvent() {
  record("TutorialSkipEvent");
  service().tutorialSkip();
}

void GameAnalytics::TutorialCompleteEvent() {
  record("TutorialCompleteEvent");
  service().tutorialComplete();
}

void GameAnalytics::TutorialStepsEvent(int _stepNumber) {
  record("TutorialStepsEvent", nlohmann::json::array({_stepNumber}));
  service().tutorialStep(_stepNumber);
}
