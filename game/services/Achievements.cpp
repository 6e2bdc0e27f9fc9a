/*
 * Turns setting names into configured service ids and reports unlocks, logging each request before
 * the sign-in check.
 */
#include "game/services/Achievements.h"

#include <set>

#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "engine/services/ServicesLog.h"

namespace achievements {

// An empty name, or one holding '/' or '~', comes back unchanged with no lookup or warning.
// Achievements are searched before leaderboards, so an id found there wins.
std::string id(std::string_view settingName) {
  const std::string name(settingName);
  if (name.empty() || name.find('/') != std::string::npos || name.find('~') != std::string::npos)
    return name;
  for (const char* group : {"/games/achievements/", "/games/leaderboards/"}) {
    std::string value = rw::ServiceSettings::string(group + name);
    if (!value.empty()) return value;
  }
  // Static, so a name is warned about once per run, not per call.
  static std::set<std::string> warned;
  if (warned.insert(name).second)
    rw::log::warn("games: no id configured for '{}' in content/services.json", name);
  return name;
}

void UnlockAchievement(const std::string& id) {
  rw::ServicesLog::record("games", "UnlockAchievement", nlohmann::json::array({id}));
  rw::GamesService& games = rw::Services::games();
  if (!games.signedIn()) return;
  games.reportProgress(id, 100.0, {});
}

}  // namespace achievements
