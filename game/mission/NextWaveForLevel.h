#pragma once
// Releases a level's enemy waves one after another: each wave is a parent object whose
// children are its units, hidden until released. While the mission is in play, after each
// frame, the next wave comes once enough enemy helicopters are down (targetEnemies); each level
// has its own rule for how the quota grows (see releaseRule). The first wave comes on the first
// frame of play; each release shows the banner "Wave N". Disables itself after the last wave.
// One per level object that has waves; levels 1 to 20 only.
#include <vector>

#include "engine/core/World.h"

class GameManager;
class ValuesSettingScript;

class NextWaveForLevel : public rw::Component {
  RW_COMPONENT(NextWaveForLevel)
 public:
  std::vector<rw::Weak<rw::Object>> AllWaves;
  int WaveIndex = 0;      // next wave to release
  int targetEnemies = 0;  // enemy helicopters down before the next wave
  int selectedLevel = 0;
  rw::Weak<GameManager> gameManager;
  rw::Weak<ValuesSettingScript> valuesSettingScript;

  // Whether the level's rule releases the next wave now, given k enemy helicopters and w
  // warships destroyed; if so, adds the level's step to targetEnemies.
  bool releaseRule(int k, int w);
  // Warships still to sink, given w down, before the level's gate lets the next wave out; 0
  // on levels without a warship gate or once no wave is left to release.
  int warshipsOwed(int w) const;

  void onStart() override;
  void onLateUpdate() override;

  static void describe(rw::TypeBuilder<NextWaveForLevel>& t) {
    t.field("AllWaves", &NextWaveForLevel::AllWaves)
        .field("WaveIndex", &NextWaveForLevel::WaveIndex)
        .field("targetEnemies", &NextWaveForLevel::targetEnemies)
        .field("selectedLevel", &NextWaveForLevel::selectedLevel)
        .field("gameManager", &NextWaveForLevel::gameManager)
        .field("valuesSettingScript", &NextWaveForLevel::valuesSettingScript);
  }

 private:
  void release();
};
