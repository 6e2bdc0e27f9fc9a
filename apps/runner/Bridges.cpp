#include "apps/runner/Bridges.h"

#include "engine/core/Log.h"

namespace rw::runner {

void feedKey(World&, const std::string& name, bool) {
  log::warn("key {}: no input layer in this build", name);
}
void feedTouch(World&, int, Vec2, const std::string&) {
  log::warn("touch: no input layer in this build");
}
void feedTilt(World&, Vec3) { log::warn("tilt: no input layer in this build"); }
bool clickWidget(World&, const std::string&, std::string* error) {
  *error = "no widget layer in this build";
  return false;
}
nlohmann::json queryWidget(World&, const std::string&, const std::string&, std::string* error) {
  *error = "no widget layer in this build";
  return nullptr;
}
void setScreenSize(World&, int, int) {}

}  // namespace rw::runner
