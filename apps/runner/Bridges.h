#pragma once
// Script lines that reach the engine's input and widget layers.
#include <nlohmann/json.hpp>

#include <string>

#include "engine/math/Types.h"

namespace rw {
class World;
}

namespace rw::runner {

void feedKey(World& world, const std::string& name, bool down);
void feedTouch(World& world, int finger, Vec2 pixels, const std::string& phase);
void feedTilt(World& world, Vec3 g);
bool clickWidget(World& world, const std::string& path, std::string* error);
nlohmann::json queryWidget(World& world, const std::string& path, const std::string& prop,
                           std::string* error);

}  // namespace rw::runner
