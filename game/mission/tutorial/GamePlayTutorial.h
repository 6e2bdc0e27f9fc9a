#pragma once
// The in-mission flight course: its panels and steps. Lives in the tutorial object of the mission
// scene (shown only while "IsTutorial" is 0) and in the tutorial scene. The gates are shown one at
// a time by the CheckPointController on the player helicopter; the HUD's buttons call the rest.
#include <string>

#include "engine/core/World.h"
#include "engine/ui/Widgets.h"

class GamePlayTutorial : public rw::Component {
  RW_COMPONENT(GamePlayTutorial)
 public:
  // The first one enabled; tests false once its object is gone.
  static inline rw::Weak<GamePlayTutorial> instance;
  // Enemies destroyed while the tutorial runs (raised by enemy damage; nothing reads it).
  static inline int enemyCount = 0;

  rw::Weak<rw::Object> gameplayPanel, tutorialPanel;
  rw::Weak<rw::Object> startbtn, startbtnArrow, forwardbtn;
  rw::Weak<rw::Object> checkpointfront, checkpointdown, checkpointleft, checkpointright;
  rw::Weak<rw::Object> congratsPanel;
  rw::Weak<rw::Object> groundTarget1, guidedMissileBtn;
  // Where the course puts the player helicopter when it starts; may be absent (left in place).
  rw::Weak<rw::Object> PlayerStart;
  // The course's line of instructions; it follows the step the player is on.
  rw::Weak<rw::Text> hint;
  float TakeOffHeight = 2;  // metres above the start: airborne, the TAKE OFF button goes
  int gatesLeft = 4;

  void startPanelActivation();
  void hideStartbtn();
  void startCheckpoint();
  void downCheckpoint();
  void leftCheckpoint();
  void rightCheckpoint();
  void lastGatePassed();
  void startFightingTutorial();
  void skipTutorial();

  void onEnable() override;
  void onStart() override;
  void onUpdate() override;

  static void describe(rw::TypeBuilder<GamePlayTutorial>& t);

 private:
  // Done on the first frame, after every flight controller has put the helicopter on its level's
  // pad in its own first-enabled step.
  bool placed_ = false;
  float startY_ = 0;
  bool courseStarted_ = false;
  void placePlayer();
  void gatePassed();
  void setHint(const std::string& text);
};
