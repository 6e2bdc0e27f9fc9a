/*
 * Passes scripted keys, touches, tilts and widget requests on to the world's Input system and the
 * engine's widget functions. A touch whose phase is unknown is dropped with a warning.
 */
#include "apps/runner/Bridges.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

namespace rw::runner {

void feedKey(World& world, const std::string& name, bool down) {
  world.system<Input>().feedKey(name, down);
}

void feedTouch(World& world, int finger, Vec2 pixels, const std::string& phase) {
  auto p = parseTouchPhase(phase);
  if (!p) {
    log::warn("touch: unknown phase \"{}\"", phase);
    return;
  }
  world.system<Input>().feedTouch(finger, pixels, *p);
}

void feedTilt(World& world, Vec3 g) { world.system<Input>().feedAccelerometer(g); }

bool clickWidget(World& world, const std::string& path, std::string* error) {
  // The rw:: qualifier selects the engine's function; the bare name would also match this one.
  return rw::clickWidget(world, path, error);
}

nlohmann::json queryWidget(World& world, const std::string& path, const std::string& prop,
                           std::string* error) {
  return rw::queryWidget(world, path, prop, error);
}

}  // namespace rw::runner
