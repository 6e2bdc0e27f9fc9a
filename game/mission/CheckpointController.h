#pragma once
// A chain of checkpoints flown in order: only the current one is shown, the arrow points at
// it, and touching it makes the next one current. After the last one the arrow is hidden.
#include <vector>

#include "engine/core/World.h"

class Checkpoint;
class LookAtTargetController;

class CheckpointController : public rw::Component {
  RW_COMPONENT(CheckpointController)
 public:
  std::vector<rw::Weak<Checkpoint>> CheckpointsList;
  rw::Weak<LookAtTargetController> Arrow;
  rw::Weak<Checkpoint> CurrentCheckpoint;
  int CheckpointId = 0;

  void onStart() override;
  void onDestroy() override;

  static void describe(rw::TypeBuilder<CheckpointController>& t) {
    t.field("CheckpointsList", &CheckpointController::CheckpointsList)
        .field("Arrow", &CheckpointController::Arrow)
        .field("CurrentCheckpoint", &CheckpointController::CurrentCheckpoint)
        .field("CheckpointId", &CheckpointController::CheckpointId);
  }

 private:
  void makeCurrent(Checkpoint* next);
  void leaveCurrent();
  void onCheckpointActivated();
  int listenerId_ = 0;  // on CurrentCheckpoint
};
