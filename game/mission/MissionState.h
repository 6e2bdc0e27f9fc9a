#pragma once
// The mission state without the mission controller. Units, players, audio and cameras read
// whether a mission is in play, paused or over through this header; only code that needs more
// of the controller (its panels, counters or buttons) includes GameManager.h.
#include <optional>

#include "engine/core/World.h"

class GameManager;

// Values are stored and reported as numbers (the simulator's `state`): keep them.
enum class GameState {
  GamePause = 0,
  GameFail = 1,
  GameComplete = 2,
  GamePlay = 3,
  GameStarting = 4
};

// The scene's mission controller (the first active one), or an empty handle.
rw::Weak<GameManager> findMission(const rw::World& world);

// The state of the controller behind `mission`; empty once it is gone or when it was never set.
std::optional<GameState> missionState(const rw::Weak<GameManager>& mission);

// A component may describe a Weak<GameManager> field without the class: the type description is
// built in MissionState.cpp, where the class is complete.
template <>
const rw::TypeInfo& rw::typeOf<GameManager>();
