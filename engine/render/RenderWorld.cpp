/*
 * Answers queries over the registered components: camera order, the light that acts as sun, and
 * the renderers a camera sees.
 */
#include "engine/render/RenderWorld.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ModelRenderer.h"

namespace rw {

RenderWorld* RenderWorld::current() {
  World* w = World::current();
  return w ? &w->system<RenderWorld>() : nullptr;
}

std::vector<Camera*> RenderWorld::camerasByDepth() const {
  std::vector<Camera*> out = cameras_;
  std::stable_sort(out.begin(), out.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

Light* RenderWorld::sun() const {
  if (Light* s = settings_.sun.get(); s && s->isActiveAndEnabled()) return s;
  for (Light* l : lights_)
    if (l->type == LightType::Directional) return l;
  return nullptr;
}

void RenderWorld::cull(const Camera& camera, std::vector<ModelRenderer*>& out) const {
  const Frustum f = camera.frustum();
  for (ModelRenderer* r : renderers_) {
    const int layer = r->object().layer;
    // The range test comes first because shifting a 32-bit mask by a count outside 0..31 is
    // undefined. Layer 3 is seen when mask bit 3 (value 8) is set.
    if (layer < 0 || layer > 31 || !(static_cast<uint32_t>(camera.cullingMask) >> layer & 1u))
      continue;
    // Appends only; earlier contents of out stay.
    if (f.intersects(r->worldBounds())) out.push_back(r);
  }
}

}  // namespace rw
