#include "game/frontend/LevelSystem.h"

#include "engine/core/Log.h"
#include "engine/store/Prefs.h"
#include "game/frontend/MenuWidgets.h"
#include "game/frontend/ProfileKeys.h"

using menu::setText;

LevelSystem* LevelSystem::instance() {
  if (!instance_) instance_ = rw::world().findObjectOfType<LevelSystem>();
  return instance_.get();
}

void LevelSystem::onCreate() {
  if (rw::prefs().getString(keys::Mode).find("Career") == std::string::npos)
    setText(DisplayMissionInGame, "");
}

void LevelSystem::ActivateLevel() {
  // A profile that never reached a level plays the first one.
  const int level = rw::prefs().getInt(keys::Level, 1);
  if (level < 1 || level > static_cast<int>(Levels.size())) {
    rw::log::warn("level system: no level object for level {}", level);
    return;
  }
  if (rw::Object* o = Levels[level - 1].get()) o->setActive(true);
}

void LevelSystem::DisplayMissionInfo(const std::string& msg) { setText(DisplayMissionInGame, msg); }

void LevelSystem::SetMission(const std::string& msg) { setText(Mission, msg); }

void LevelSystem::GameCompletDialog(int level) {
  setText(CompleteMessage, "Level " + std::to_string(level) + " Complete");
  setText(NextLevel, "Next Level");
  auto& store = rw::prefs();
  const int current = store.getInt(keys::Level, 1);
  // Only completing the level the profile stands at moves it on: a replay of an older one or a
  // stale dialog never skips levels.
  if (level != current) return;
  store.setString(keys::levelUnlockedKey(current), "unlocked");
  store.setInt(keys::Level, current + 1);
  store.save();
}

void LevelSystem::UpdateNames() {
  for (size_t i = 0; i < LevelsData.size(); ++i)
    LevelsData[i].LevelName = "Level " + std::to_string(i + 1);
}
