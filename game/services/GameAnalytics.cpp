/*
 * Passes game events on in two steps: a record in the services log under the method's own name,
 * then a call to the analytics service. Choices such as stars, items and modes go out as custom
 * events known by their text alone, while levels and tutorials use service calls of their own. The
 * event methods keep no state and filter nothing, so a repeated call sends a repeated event. Only
 * the version event at start depends on which instance was kept.
 */
#include "game/services/GameAnalytics.h"

#include "engine/core/Device.h"
#include "engine/services/Services.h"
#include "engine/services/ServicesLog.h"

namespace {
// With no arguments given, the log entry carries an empty array rather than null, so the arguments
// have one shape for every event.
void recordAnalytics(const char* call, nlohmann::json args = nlohmann::json::array()) {
  rw::ServicesLog::record("analytics", call, std::move(args));
}
rw::AnalyticsService& service() { return rw::Services::analytics(); }
}  // namespace

// The result is stored because onStart needs it: without the flag a copy could send the version
// event a second time.
void GameAnalytics::onCreate() { isCopy_ = !rw::keepSingleton(instance, this); }

void GameAnalytics::onStart() {
  if (isCopy_) return;
  // One event per launch, named by the version, so sessions can be split by release.
  const std::string& version = rw::Device::version();
  recordAnalytics("VersionEvent", nlohmann::json::array({version}));
  service().event(version);
}

void GameAnalytics::PlayGameEvent() {
  recordAnalytics("PlayGameEvent");
  service().event("Play");
}

// The name reaches the service unchanged, so an item called "Play" would count there as a
// PlayGameEvent; only the services log keeps the two apart.
void GameAnalytics::SelectedItemEvent(const std::string& _name) {
  recordAnalytics("SelectedItemEvent", nlohmann::json::array({_name}));
  service().event(_name);
}

void GameAnalytics::OneStarEvent() {
  recordAnalytics("OneStarEvent");
  service().event("1 star selected");
}

void GameAnalytics::TwoStarEvent() {
  recordAnalytics("TwoStarEvent");
  service().event("2 stars selected");
}

void GameAnalytics::ThreeStarEvent() {
  recordAnalytics("ThreeStarEvent");
  service().event("3 stars selected");
}

void GameAnalytics::ModeSelectionEvent(const std::string& _modeName) {
  recordAnalytics("ModeSelectionEvent", nlohmann::json::array({_modeName}));
  service().event(_modeName);
}

// The number is passed on as given, with no range check and no shift between counting from 0 and
// from 1.
void GameAnalytics::LevelStartEvent(int _levelNUmber) {
  recordAnalytics("LevelStartEvent", nlohmann::json::array({_levelNUmber}));
  service().levelStart(_levelNUmber);
}

void GameAnalytics::LevelCompleteEvent(int _levelNUmber) {
  recordAnalytics("LevelCompleteEvent", nlohmann::json::array({_levelNUmber}));
  service().levelComplete(_levelNUmber);
}

void GameAnalytics::LevelFailedEvent(int _levelNUmber) {
  recordAnalytics("LevelFailedEvent", nlohmann::json::array({_levelNUmber}));
  service().levelFail(_levelNUmber);
}

void GameAnalytics::TutorialStartEvent() {
  recordAnalytics("TutorialStartEvent");
  service().tutorialStart();
}

void GameAnalytics::TutorialSkipEvent() {
  recordAnalytics("TutorialSkipEvent");
  service().tutorialSkip();
}

void GameAnalytics::TutorialCompleteEvent() {
  recordAnalytics("TutorialCompleteEvent");
  service().tutorialComplete();
}

void GameAnalytics::TutorialStepsEvent(int _stepNumber) {
  recordAnalytics("TutorialStepsEvent", nlohmann::json::array({_stepNumber}));
  service().tutorialStep(_stepNumber);
}
