#pragma once
// One checkpoint of a chain: any collider entering its trigger raises CheckpointActivated, to
// whoever listens (the CheckpointController). Listeners may come and go from inside the event.
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/World.h"

class Checkpoint : public rw::Component {
  RW_COMPONENT(Checkpoint)
 public:
  using Listener = std::function<void()>;

  // Returns an id for removeListener.
  int addListener(Listener fn);
  void removeListener(int id);
  bool hasListeners() const { return !listeners_.empty(); }
  // Calls every listener present when it starts.
  void CheckpointActivated();

  void onTriggerEnter(rw::Collider& other) override;

  static void describe(rw::TypeBuilder<Checkpoint>& t) {
    t.method("CheckpointActivated", &Checkpoint::CheckpointActivated);
  }

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 1;
};
