/*
 * Holds the lookups that need the complete GameManager class, for callers that only have its
 * forward declaration.
 */
#include "game/mission/MissionState.h"

#include "game/mission/GameManager.h"

template <>
const rw::TypeInfo& rw::typeOf<GameManager>() {
  // Built once, on the first call.
  static const TypeInfo info = buildType<GameManager>();
  return info;
}

rw::Weak<GameManager> findMission(const rw::World& world) {
  return world.findObjectOfType<GameManager>();
}

std::optional<GameState> missionState(const rw::Weak<GameManager>& mission) {
  if (const GameManager* gm = mission.get()) return gm->CurrentGameState;
  return std::nullopt;
}
