/*
 * Keeps toasts in a list and drops each one when its seconds of unscaled time have run out.
 */
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/services/LocalServices.h"

namespace rw {

void LocalToasts::show(const std::string& text, float seconds) {
  log::info("Toast Created: {}", text);
  // ServicesSystem calls advance() every frame; without it toasts would not expire.
  if (World* w = World::current()) w->system<ServicesSystem>();
  toasts_.push_back({nextId_++, text, seconds});
}

void LocalToasts::advance(float unscaledSeconds) {
  for (Toast& t : toasts_) t.remaining -= unscaledSeconds;
  std::erase_if(toasts_, [](const Toast& t) { return t.remaining <= 0; });
}

}  // namespace rw
