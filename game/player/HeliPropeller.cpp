/*
 * Spins a rotor each physics step in proportion to the controller's engine-force value: at 1 with
 * a 0.02 s step, 1000 * 0.02 turns it 20 degrees.
 */
#include "game/player/HeliPropeller.h"

#include "game/player/HeliController.h"

void HeliPropeller::onCreate() {
  if (controller) return;
  for (rw::Object* o = &object(); o && !controller; o = o->parent())
    controller = o->getComponent<HeliController>();
  // Fallback when no parent carries a controller.
  if (!controller) controller = world().findObjectOfType<HeliController>();
}

void HeliPropeller::onFixedUpdate() {
  const HeliController* hc = controller.get();
  if (!hc) return;
  const float degrees = 1000 * hc->GetEngineForceValue() * world().time().fixedDeltaTime();
  transform().rotate(RotorType == 0 ? rw::Vec3(0, degrees, 0) : rw::Vec3(0, 0, degrees),
                     rw::Space::Self);
}
