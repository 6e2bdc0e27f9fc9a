#pragma once
// The older level-mission texts: the mission line, the level-complete dialog and a level counter
// ("Level") in the settings store. Its operations are bound to scene widgets.
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/Widgets.h"

struct LevelManager {
  RW_STRUCT(LevelManager)
  std::string LevelName;
  int LevelTime = 0;
  std::string MissionMessage;
  float TargetMissionValue = 0;
  int TrafficAmount = 0;
  static void describe(rw::TypeBuilder<LevelManager>& t) {
    t.field("LevelName", &LevelManager::LevelName)
        .field("LevelTime", &LevelManager::LevelTime)
        .field("MissionMessage", &LevelManager::MissionMessage)
        .field("TargetMissionValue", &LevelManager::TargetMissionValue)
        .field("TrafficAmount", &LevelManager::TrafficAmount);
  }
};

class LevelSystem : public rw::Component {
  RW_COMPONENT(LevelSystem)
 public:
  std::vector<LevelManager> LevelsData;
  std::vector<rw::Weak<rw::Object>> Levels;  // element i is level i + 1
  rw::Weak<rw::Text> Mission, CompleteMessage, NextLevel, DisplayMissionInGame;

  // The first LevelSystem of the scene, looked up on first use; null when there is none.
  static LevelSystem* instance();

  void ActivateLevel();
  void DisplayMissionInfo(const std::string& msg);
  void SetMission(const std::string& msg);
  void GameCompletDialog(int level);
  void UpdateNames();
  void onCreate() override;

  static void describe(rw::TypeBuilder<LevelSystem>& t) {
    using L = LevelSystem;
    t.field("LevelsData", &L::LevelsData)
        .field("Levels", &L::Levels)
        .field("Mission", &L::Mission)
        .field("CompleteMessage", &L::CompleteMessage)
        .field("NextLevel", &L::NextLevel)
        .field("DisplayMissionInGame", &L::DisplayMissionInGame)
        .method("ActivateLevel", &L::ActivateLevel)
        .method("DisplayMissionInfo", &L::DisplayMissionInfo)
        .method("SetMission", &L::SetMission)
        .method("GameCompletDialog", &L::GameCompletDialog)
        .method("UpdateNames", &L::UpdateNames);
  }

 private:
  static inline rw::Weak<LevelSystem> instance_;
};
