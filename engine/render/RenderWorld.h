#pragma once
// What the backend draws, per world: the enabled cameras, lights, model renderers and water
// surfaces (each registers while it is active and enabled) and the scene's RenderSettings.
// Lists keep enable order. Main thread only; pointers are valid until the component is disabled.
#include <vector>

#include "engine/core/World.h"
#include "engine/render/RenderSettings.h"

namespace rw {

class Camera;
class Light;
class ModelRenderer;
class WaterSurface;

class RenderWorld : public System {
 public:
  explicit RenderWorld(World& world) { (void)world; }

  // The current world's (made on first use), or null when there is no world.
  static RenderWorld* current();

  const std::vector<Camera*>& cameras() const { return cameras_; }
  // Draw order: lowest depth first, ties in enable order.
  std::vector<Camera*> camerasByDepth() const;
  const std::vector<Light*>& lights() const { return lights_; }
  const std::vector<ModelRenderer*>& renderers() const { return renderers_; }
  const std::vector<WaterSurface*>& waters() const { return waters_; }

  RenderSettings& settings() { return settings_; }
  // The settings' sun while it is enabled, else the first enabled directional light, else null.
  Light* sun() const;
  // Renderers the camera sees: layer in its culling mask and world bounds inside its frustum.
  void cull(const Camera& camera, std::vector<ModelRenderer*>& out) const;

  void sceneUnloaded() override { settings_ = RenderSettings{}; }

  // Registration, from the components' enable and disable hooks.
  void add(Camera* c) { cameras_.push_back(c); }
  void add(Light* l) { lights_.push_back(l); }
  void add(ModelRenderer* r) { renderers_.push_back(r); }
  void add(WaterSurface* w) { waters_.push_back(w); }
  void remove(Camera* c) { erase(cameras_, c); }
  void remove(Light* l) { erase(lights_, l); }
  void remove(ModelRenderer* r) { erase(renderers_, r); }
  void remove(WaterSurface* w) { erase(waters_, w); }

 private:
  template <class T>
  static void erase(std::vector<T*>& v, T* p) {
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i] == p) {
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  }

  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  std::vector<ModelRenderer*> renderers_;
  std::vector<WaterSurface*> waters_;
  RenderSettings settings_;
};

}  // namespace rw
