#include "engine/store/Prefs.h"

namespace rw {
namespace {
std::unique_ptr<SettingsStore>& slot() {
  static std::unique_ptr<SettingsStore> s;
  return s;
}
}  // namespace

SettingsStore& prefs() {
  auto& s = slot();
  // An empty folder name cannot be created, so open() falls back to memory only.
  if (!s) s = SettingsStore::open("");
  return *s;
}

void setPrefs(std::unique_ptr<SettingsStore> store) { slot() = std::move(store); }

}  // namespace rw
