/*
 * Adds gravity to Speed, then lowers the object; std::max stops the fall exactly at Ground.
 */
#include "game/demo/DemoFaller.h"

void DemoFaller::onUpdate() {
  rw::Vec3 p = transform().position();
  if (p.y <= Ground) return;
  Speed += Gravity * time().deltaTime();
  p.y = std::max(Ground, p.y - Speed * time().deltaTime());
  transform().setPosition(p);
}
