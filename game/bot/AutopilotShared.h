#pragma once
// What the autopilot's parts share: the tags enemy units carry, flat distances, jets.
#include "engine/core/World.h"
#include "engine/math/Types.h"
#include "game/units/EnemyAircraftMovement.h"

namespace autopilot {

inline constexpr const char* kEnemyTags[] = {"tank",    "enemyheli", "warship", "watchtower",
                                             "antenna", "turret",    "truck",   "enemy"};

// Metres on the ground plane, heights ignored.
inline float flatDistance(rw::Vec3 a, rw::Vec3 b) {
  return glm::length(rw::Vec2(a.x - b.x, a.z - b.z));
}

// A jet: an enemy aircraft faster than a gunship (about 10 m/s). It circles wide and far, so
// it is fought only while it passes in front, never chased.
inline bool isJet(const rw::Object& o) {
  const EnemyAircraftMovement* fly = o.getComponent<EnemyAircraftMovement>();
  return fly && fly->FinalSpeed > 15;
}

}  // namespace autopilot
