/*
 * Seeds the aircraft menu's settings keys: a key is written only when the store lacks it, so saved
 * progress survives later starts, and one save at the end covers the batch.
 */
#include "game/frontend/PlayerDataSet.h"

#include "engine/store/Prefs.h"
#include "game/frontend/MenuManager.h"
#include "game/frontend/ProfileKeys.h"

void PlayerDataSet::onStart() {
  auto& s = rw::prefs();
  auto defInt = [&](const std::string& key, int value) {
    if (!s.hasKey(key)) s.setInt(key, value);
  };
  defInt(keys::lastlevelplayed, 0);
  defInt(keys::goldBar, 0);
  defInt(keys::cash, 0);
  defInt(keys::aircraftMenuSound, 1);  // this menu's own switch; "sound" stays the game's
  defInt(keys::music, 1);
  defInt(keys::currentHeli, 0);
  defInt(keys::controller, 1);
  if (!s.hasKey(keys::graphics)) s.setString(keys::graphics, "Low");
  // Helicopter 0 starts owned, the others unowned.
  for (int i = 0; i < MenuManager::kFleet; ++i) defInt(keys::heliOwnedKey(i), i == 0 ? 1 : 0);
  s.save();
}
