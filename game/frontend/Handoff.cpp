/*
 * Makes the hand-off values reachable by name, through an initializer that runs as the program
 * starts.
 */
#include "game/frontend/Handoff.h"

#include "engine/core/Globals.h"

namespace {
// Registered by name so tools (--handoff NAME=V, handoff:NAME) reach them.
const bool handoffRegistered = [] {
  // The registry gets addresses, which stay valid because these are static members.
  rw::ProcessValues::add("SelectedLevel", &Handoff::SelectedLevel);
  rw::ProcessValues::add("currentSelectedheli", &Handoff::currentSelectedheli);
  rw::ProcessValues::add("LevelReward", &Handoff::LevelReward);
  rw::ProcessValues::add("RewardedIndex", &Handoff::RewardedIndex);
  rw::ProcessValues::add("FromGamePlayToHome", &Handoff::FromGamePlayToHome);
  rw::ProcessValues::add("ControlIndex", &Handoff::ControlIndex);
  rw::ProcessValues::add("LevelDifficulty", &Handoff::LevelDifficulty);
  // The prefix keeps this apart from the SelectedLevel registered above, a separate variable.
  rw::ProcessValues::add("MainMenuManager.SelectedLevel", &Handoff::LegacySelectedLevel);
  return true;
}();
}  // namespace
