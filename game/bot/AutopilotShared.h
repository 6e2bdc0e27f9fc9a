#pragma once
// What the autopilot's parts share: the tags enemy units carry and flat distances.
#include "engine/math/Types.h"

namespace autopilot {

inline constexpr const char* kEnemyTags[] = {"tank",    "enemyheli", "warship", "watchtower",
                                             "antenna", "turret",    "truck",   "enemy"};

// Metres on the ground plane, heights ignored.
inline float flatDistance(rw::Vec3 a, rw::Vec3 b) {
  return glm::length(rw::Vec2(a.x - b.x, a.z - b.z));
}

}  // namespace autopilot
