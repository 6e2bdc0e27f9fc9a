/*
 * Walks the checkpoint list by index, moving the listener, the arrow's target and visibility
 * together from one checkpoint to the next. CurrentCheckpoint and listenerId_ form a pair that
 * leaveCurrent clears as one.
 */
#include "game/mission/CheckpointController.h"

#include "game/mission/Checkpoint.h"
#include "game/mission/LookAtTargetController.h"

void CheckpointController::onStart() {
  if (CheckpointsList.empty()) return;
  for (auto& c : CheckpointsList)
    if (Checkpoint* cp = c.get()) cp->object().setActive(false);
  CheckpointId = 0;
  makeCurrent(CheckpointsList[0].get());
}

void CheckpointController::onDestroy() { leaveCurrent(); }

// Hides the current checkpoint and stops listening to it.
void CheckpointController::leaveCurrent() {
  if (Checkpoint* cur = CurrentCheckpoint.get()) {
    cur->object().setActive(false);
    cur->removeListener(listenerId_);
  }
  listenerId_ = 0;
  CurrentCheckpoint = nullptr;
}

void CheckpointController::makeCurrent(Checkpoint* next) {
  // This runs inside the old checkpoint's event, whose listener is removed here; the event loops
  // over a copy, so that is allowed.
  leaveCurrent();
  if (!next) return;
  // The checkpoint stores this callback, so it holds the controller weakly.
  rw::Weak<CheckpointController> self = this;
  listenerId_ = next->addListener([self] {
    if (CheckpointController* c = self.get()) c->onCheckpointActivated();
  });
  CurrentCheckpoint = next;
  if (LookAtTargetController* a = Arrow.get()) a->Target = next->object().weak();
  next->object().setActive(true);
}

void CheckpointController::onCheckpointActivated() {
  ++CheckpointId;
  if (CheckpointId < static_cast<int>(CheckpointsList.size())) {
    makeCurrent(CheckpointsList[static_cast<size_t>(CheckpointId)].get());
    return;
  }
  leaveCurrent();
  if (LookAtTargetController* a = Arrow.get()) a->object().setActive(false);
}
