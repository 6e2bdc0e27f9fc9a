#pragma once
// The process's settings store. The program opens it once at start-up (the simulator from
// --profile, the desktop build from its default folder); until then, and in tests, a
// memory-only store stands in so nothing ever writes to a player's real profile by accident.
#include <memory>

#include "engine/store/SettingsStore.h"

namespace rw {

SettingsStore& prefs();
// Takes over the store; the previous one is saved and closed.
void setPrefs(std::unique_ptr<SettingsStore> store);

}  // namespace rw
