#pragma once
// Instruction cards shown one at a time: 0.1 s of play after the previous card was dismissed the
// mission is held (state GameStarting) and the next card shows until the player taps. Cards are
// used only when the profile says level 1 was the last level played.
#include <vector>

#include "engine/core/World.h"

class GameManager;

class InstructionsScript : public rw::Component {
  RW_COMPONENT(InstructionsScript)
 public:
  static constexpr float kCardDelay = 0.1f;  // seconds of play before the next card
  static constexpr int kMissileAlertCard = 4;

  rw::Weak<rw::Object> InstructionsPanel;
  std::vector<rw::Weak<rw::Object>> Instructions;
  rw::Weak<rw::Object> MissileAlert;  // shown together with card kMissileAlertCard
  bool IsShowInstructions = false;
  bool IsGameStarted = false;
  float daltaTime = 0;
  int CurrentInstruction = 0;
  rw::Weak<GameManager> gameManager;  // found at start

  void onStart() override;
  void onUpdate() override;

  static void describe(rw::TypeBuilder<InstructionsScript>& t);

 private:
  void showCard(bool on);
};
