#include "game/player/PlayerHeightSetting.h"

#include <algorithm>

#include "engine/core/Layers.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/frontend/Handoff.h"
#include "game/mission/ValuesSettingScript.h"
#include "game/player/HeliController.h"

void PlayerHeightSetting::onStart() {
  IsExitCollider = true;
  if (!controller)
    for (rw::Object* o = object().parent(); o && !controller; o = o->parent())
      controller = o->getComponent<HeliController>();
  // Rays must not stop at the helicopter's own colliders, nor at shots in flight: a missile
  // passing through a ray for a frame would lift the ceiling, or not, by the frame rate.
  if (layerMask == -1)
    if (HeliController* hc = controller.get())
      layerMask = static_cast<int>(rw::Layers::kAll & ~(1u << hc->object().layer) &
                                   ~rw::Layers::mask({"Ignore Raycast"}));
  // The ceiling of the level being flown (the helicopter's number is no level).
  if (ValuesSettingScript* v = world().findObjectOfType<ValuesSettingScript>())
    HeightToReturn =
        static_cast<float>(v->heightRow(std::max(1, Handoff::SelectedLevel) - 1).maxHeliHeight);
}

void PlayerHeightSetting::onUpdate() {
  HeliController* hc = controller.get();
  if (!hc || !hc->inGamePlay()) return;
  const float dt = world().time().deltaTime();
  if (IsExitCollider)
    hc->HeliMaxHeight = rw::math::smoothStepPerFrame(hc->HeliMaxHeight, HeightToReturn, dt, 2);

  const rw::Vec3 from = transform().position();
  float hits[3] = {-1, -1, -1};
  bool any = false;
  const auto& markers = object().children();
  for (size_t i = 0; i < markers.size() && i < 3; ++i) {
    const rw::Vec3 dir = rw::math::normalizeSafe(markers[i]->transform().position() - from);
    rw::RaycastHit hit;
    if (rw::physics::raycast(from, dir, hit, 25, static_cast<uint32_t>(layerMask))) {
      hits[i] = hit.distance;
      any = true;
    }
  }
  if (!any) {
    IsExitCollider = true;
    return;
  }
  IsExitCollider = false;
  const bool near =
      std::any_of(std::begin(hits), std::end(hits), [](float d) { return d >= 0 && d <= 18; });
  hc->IsChangingHeightDuringLowerCollider = near;
  if (!near) return;
  const float y = hc->transform().position().y;
  for (float d : hits)
    if (d >= 0 && d <= 18) hc->HeliMaxHeight = hc->MaxHeight = y + (20 - d);
}
