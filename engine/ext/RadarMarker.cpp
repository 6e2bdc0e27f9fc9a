/*
 * Markers and displays add themselves to a registry kept per world when enabled and take
 * themselves out when disabled. The static readers find that registry through the current world
 * and treat a missing world or registry as nothing to show. The registry holds raw pointers, so
 * each entry relies on onDisable() running before its component is destroyed.
 */
#include "engine/ext/RadarMarker.h"

#include <algorithm>

namespace rw {

namespace {

// The enabled markers of one world.
class RadarRegistry : public System {
 public:
  explicit RadarRegistry(World& world) { (void)world; }
  std::vector<RadarMarker*> markers;
  std::vector<RadarDisplay*> displays;
};

}  // namespace

std::vector<RadarMarker::View> RadarMarker::visibleMarkers() {
  std::vector<View> out;
  World* w = World::current();
  RadarRegistry* r = w ? w->findSystem<RadarRegistry>() : nullptr;
  if (!r) return out;
  for (const RadarMarker* m : r->markers)
    if (m->shown && m->markerSize > 0)
      out.push_back(View{m, m->transform().position(), m->markerSize, m->color});
  return out;
}

void RadarMarker::onEnable() { world().system<RadarRegistry>().markers.push_back(this); }

void RadarMarker::onDisable() {
  auto& list = world().system<RadarRegistry>().markers;
  // std::remove keeps the others in order, which visibleMarkers() needs to return them in enable
  // order.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

const RadarDisplay* RadarDisplay::current() {
  World* w = World::current();
  RadarRegistry* r = w ? w->findSystem<RadarRegistry>() : nullptr;
  // When the newest display is disabled, the one enabled before it takes over.
  return r && !r->displays.empty() ? r->displays.back() : nullptr;
}

void RadarDisplay::onEnable() { world().system<RadarRegistry>().displays.push_back(this); }

void RadarDisplay::onDisable() {
  auto& list = world().system<RadarRegistry>().displays;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

}  // namespace rw
