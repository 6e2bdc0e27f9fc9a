/*
 * Each update steps the object in a straight line toward the stored destination and derives the
 * velocity from the step really taken. setDestination() turns motion on and resetPath() turns it
 * off; arriving does not, so hasPath() stays true at the goal. Velocity is cleared first in every
 * update, so an agent that stops or has arrived reports zero.
 */
#include "engine/ext/NavAgent.h"

#include <algorithm>

#include "engine/math/MathUtil.h"

namespace rw {

bool NavAgent::setDestination(Vec3 destination) {
  destination_ = destination;
  hasPath_ = true;
  return true;
}

void NavAgent::resetPath() {
  hasPath_ = false;
  velocity_ = Vec3(0);
}

float NavAgent::remainingDistance() const {
  if (!hasPath_) return 0;
  const Vec3 d = destination_ - transform().position();
  return glm::length(Vec2(d.x, d.z));
}

void NavAgent::onUpdate() {
  velocity_ = Vec3(0);
  const float dt = time().deltaTime();
  if (!hasPath_ || isStopped || dt <= 0) return;
  const Vec3 pos = transform().position();
  const Vec3 flat(destination_.x - pos.x, 0, destination_.z - pos.z);
  const float remaining = glm::length(flat);
  // Capped at what is left before the stopping distance: speed 3.5, dt 0.1 and 0.2 m to go give
  // 0.2, not 0.35. Already inside that distance the result is negative and the agent stays put.
  const float travel = std::min(std::max(speed, 0.f) * dt, remaining - stoppingDistance);
  if (travel <= 0 || remaining <= 0) return;
  const Vec3 dir = flat / remaining;
  // Reaching the point exactly avoids creeping toward it forever.
  const Vec3 next = stoppingDistance <= 0 && travel >= remaining
                        ? Vec3(destination_.x, pos.y, destination_.z)
                        : pos + dir * travel;
  transform().setPosition(next);
  velocity_ = (next - pos) / dt;
  if (updateRotation)
    transform().setRotation(math::rotateTowards(transform().rotation(), math::lookRotation(dir),
                                                std::max(angularSpeed, 0.f) * dt));
}

}  // namespace rw
