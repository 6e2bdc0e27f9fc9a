#pragma once
// The autopilot (`--bot`, script `bot on`): plays a mission through the player's own inputs only
// – taps on the HUD's buttons, keys and the tilt – and reads the world to decide, never writes
// it. A tap goes through the UI's own click, so a hidden or non-interactable button is never
// pressed. It flies the tilt scheme: forward held, the tilt turning toward the chosen
// objective and setting the aim, which is also the climb.
//
// One per world, made when the autopilot is switched on. It decides at the end of a frame, on
// fixed ticks of time from the scene's load (kTicksPerSecond: the first frame ending at or past
// each), and holds its inputs in between; they take effect from the next frame's input pass.
// So it reads the world at the same instants and its inputs cover the same stretches of time at
// any frame rate.
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/math/Types.h"
#include "game/mission/MissionButton.h"

class GameManager;
class HeliController;

class Autopilot : public rw::System {
 public:
  explicit Autopilot(rw::World& world) : world_(world) {}

  static bool enabled;    // process-wide switch
  static void install();  // registers the switch with the automation interface

  void endFrame() override;
  void sceneUnloaded() override;

  // What it is doing, for tools and tests ("briefing", "takeoff", "attack", "collect", ...).
  const std::string& activity() const { return activity_; }

 private:
  struct Goal {
    rw::Object* object = nullptr;
    enum Kind { None, Enemy, Crate, Zone, Point } kind = None;
    rw::Vec3 at{0};  // where a Point goal lies (no object)
  };
  void key(const char* name, bool down);
  static constexpr int kTicksPerSecond = 30;
  void press(const char* name);  // down now, up two ticks later
  // Taps the shown HUD button of the mission that sends `button`; false when none could be
  // pressed (hidden, inactive or not interactable).
  bool tap(const GameManager& gm, MissionButton button);
  void tilt(float turn, float aim);
  float steerError(float heading, float bearing);  // degrees to turn, signed
  void releaseAll();
  Goal chooseGoal(GameManager& gm) const;  // prefers lastGoal_
  void fly(GameManager& gm, const Goal& goal);
  bool pullAway(GameManager& gm);  // true while it flies away from a crowd of enemies
  void approachCrate(const HeliController& hc, rw::Vec3 crate, float dist, float error);

  // Missions with allies on the move and enemy lanes (AutopilotMissions.cpp). Each returns a
  // goal when its mission asks for one now, else a goal with no kind.
  // Escorts and allies brought home: fight what threatens the moving allies or the road ahead
  // of them, otherwise stay with them.
  Goal guardAlliesGoal(GameManager& gm, const Goal& usual) const;
  // Defence: the enemy unit nearest to the end of its lane first, unless all are far off.
  Goal defenceGoal(GameManager& gm, const Goal& usual) const;
  // The escort's complete button, once it shows.
  bool finishEscort(const GameManager& gm);
  // Jets: one is fought while it passes in front within reach, for a short while and near
  // where the pass began, then left alone for a time; the usual goal otherwise.
  Goal interceptGoal(GameManager& gm, const Goal& usual);

  rw::World& world_;
  std::string activity_ = "off";
  std::vector<std::string> held_;
  std::vector<std::pair<std::string, int>> taps_;  // key, clock_ at which it is let go
  // The time of the current tick in sixtieths of a second: the timers below count in these.
  int clock_ = 0;
  int64_t tick_ = -1;  // the last tick decided on
  double epoch_ = 0;   // unscaled time of the last scene load: ticks count from there
  int clockBase_ = 0;  // clock_ at that load, so clock_ never runs back
  int lastStartPress_ = -1000, lastFlare_ = -1000, lastRepair_ = -1000, lastMissile_ = -1000,
      lastBomb_ = -1000;
  // The missile buttons are pressed in turn, one per press: which one comes next does not hang
  // on the tick at which the goal came into line.
  unsigned missileTurn_ = 0;
  int holdSince_ = -1;  // clock_ at which it began to hover in a zone, or -1
  int retreatUntil_ = -1000;
  rw::Weak<rw::Object> lastGoal_;
  float retreatBearing_ = 0;
  float turnSide_ = 1;  // the way the last turn went, kept when the goal is dead astern
  // The jet on the gun, when the pass began (game seconds) and where, and the time until
  // which no jet is taken on again.
  struct Interception {
    rw::Weak<rw::Object> jet;
    double since = 0, restUntil = -1;
    rw::Vec3 from{0};
  } intercept_;
};
