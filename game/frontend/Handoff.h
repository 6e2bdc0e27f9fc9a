#pragma once
// Menu-to-mission hand-off: process-wide values the menu writes before it loads a mission and
// the mission reads when its objects are created. Kept in memory only; they start from these
// defaults when the process starts and keep their last value across scene loads.
#include <string>

struct Handoff {
  static inline int SelectedLevel = 0;  // 1-based level number
  static inline int currentSelectedheli = 0;
  static inline int LevelReward = 600;
  static inline int RewardedIndex = 0;
  static inline int FromGamePlayToHome = 0;
  static inline int ControlIndex = 0;
  static inline float LevelDifficulty = 1.0f;
  // Owned by the older menu; the mission reads and writes it too.
  static inline int LegacySelectedLevel = 0;
};
