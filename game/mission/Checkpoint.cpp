/*
 * Keeps listeners under increasing ids and calls them when a collider enters the trigger.
 */
#include "game/mission/Checkpoint.h"

#include "engine/core/Log.h"

int Checkpoint::addListener(Listener fn) {
  listeners_.emplace_back(nextId_, std::move(fn));
  return nextId_++;
}

void Checkpoint::removeListener(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void Checkpoint::CheckpointActivated() {
  // Iterates a copy, since a listener that adds or removes listeners would invalidate iterators
  // into listeners_.
  const auto copy = listeners_;
  for (const auto& [id, fn] : copy)
    if (fn) fn();
}

void Checkpoint::onTriggerEnter(rw::Collider&) {
  rw::log::info("Activate");
  if (hasListeners()) CheckpointActivated();
}
