#include "game/mission/NextWaveForLevel.h"

#include <algorithm>
#include <iterator>

#include "engine/core/Log.h"
#include "game/mission/GameManager.h"
#include "game/mission/ValuesSettingScript.h"

void NextWaveForLevel::onStart() {
  for (auto& wave : AllWaves)
    if (rw::Object* o = wave.get()) o->setActive(false);
  gameManager = world().findObjectOfType<GameManager>();
  GameManager* gm = gameManager.get();
  if (!gm) {
    rw::log::warn("waves {}: no GameManager in the scene", object().name);
    return;
  }
  selectedLevel = gm->CurrentLvl;
  valuesSettingScript = gm->getComponent<ValuesSettingScript>();
}

namespace {

// Warships down before the second and later waves, per level; 0 for no warship gate.
int warshipGate(int level) { return level == 9 ? 1 : level == 10 ? 2 : 0; }

}  // namespace

int NextWaveForLevel::warshipsOwed(int w) const {
  if (!enabled() || WaveIndex < 1 || WaveIndex >= static_cast<int>(AllWaves.size())) return 0;
  return std::max(0, warshipGate(selectedLevel) - w);
}

bool NextWaveForLevel::releaseRule(int k, int w) {
  if (k < targetEnemies) return false;
  switch (selectedLevel) {
    case 8:
      targetEnemies += targetEnemies == 0 ? 2 : 4;
      return true;
    case 9:
    case 10: {
      // The first wave at once; every later one also waits for enough warships down. "At
      // least": sinking one more than needed must never block the waves.
      const bool first = WaveIndex == 0;
      if (!first && w < warshipGate(selectedLevel)) return false;
      targetEnemies += first ? 2 : (selectedLevel == 9 ? 4 : 6);
      return true;
    }
    case 11:
      targetEnemies += 3;
      return true;
    case 12: {
      // Quotas 3, 7, 11, 16, by the wave being released: a double kill that skips a count
      // must not let the remaining waves out on consecutive frames.
      static constexpr int kSteps[] = {3, 4, 4, 5};
      const int i = std::min(WaveIndex, static_cast<int>(std::size(kSteps)) - 1);
      targetEnemies += kSteps[std::max(i, 0)];
      return true;
    }
    default: {
      // As many kills as the wave being released has units.
      const size_t i = static_cast<size_t>(WaveIndex);
      rw::Object* wave = i < AllWaves.size() ? AllWaves[i].get() : nullptr;
      targetEnemies += wave ? static_cast<int>(wave->childCount()) : 0;
      return true;
    }
  }
}

void NextWaveForLevel::onLateUpdate() {
  GameManager* gm = gameManager.get();
  if (!gm || gm->CurrentGameState != GameManager::GameState::GamePlay) return;
  if (selectedLevel < 1 || selectedLevel > 20) return;
  if (WaveIndex < 0 || WaveIndex >= static_cast<int>(AllWaves.size())) {
    // Nothing (more) to release: a level object with no waves set, or an index moved past them.
    setEnabled(false);
    return;
  }
  const ValuesSettingScript* v = valuesSettingScript.get();
  const int k = v ? v->GetNumberOfEnemyHeli() : 0;
  const int w = v ? v->getNumberOfWarships() : 0;
  if (releaseRule(k, w)) release();
}

void NextWaveForLevel::release() {
  if (rw::Object* wave = AllWaves[static_cast<size_t>(WaveIndex)].get()) wave->setActive(true);
  ++WaveIndex;
  if (GameManager* gm = gameManager.get()) gm->CallWaveText("Wave " + std::to_string(WaveIndex));
  if (WaveIndex >= static_cast<int>(AllWaves.size())) setEnabled(false);
}
