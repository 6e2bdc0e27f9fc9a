#pragma once
// A view into the world. Conventions: left-handed, +Y up, +Z forward (the camera looks along its
// object's forward). Viewport coordinates are 0..1 inside the camera's own rect, origin
// bottom-left; screen coordinates are pixels of the whole Screen, origin bottom-left. Depth (z of
// the projected points) is the distance in metres along the camera's forward; negative behind.
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Geometry.h"
#include "engine/render/Material.h"

namespace rw {

enum class CameraClear { Skybox, SolidColor, DepthOnly };

class Camera : public Component {
  RW_COMPONENT(Camera)
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  float depth = 0;  // draw order: lower first; a later camera draws over an earlier one
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  Vec4 rect{0, 0, 1, 1};  // x, y, width, height on the screen, 0..1
  CameraClear clearFlags = CameraClear::Skybox;
  int cullingMask = -1;     // bit per layer; -1 draws every layer
  MaterialRef skyMaterial;  // empty: the scene's sky (RenderSettings)

  // The first enabled camera whose object is tagged "MainCamera" (in enable order), or null.
  static Camera* main();
  // Enabled cameras of the current world in draw order (depth, then enable order).
  static std::vector<Camera*> allCameras();

  // [SECTION] Viewport
  Vec4 pixelRect() const;  // x, y, width, height in pixels
  float aspect() const;    // width / height of pixelRect

  // [SECTION] Matrices. View: world to camera space (+Z forward). Projection: GL clip space with
  // z in -1..1 (near maps to -1).
  Mat4 viewMatrix() const;
  Mat4 projectionMatrix() const;
  Mat4 viewProjectionMatrix() const { return projectionMatrix() * viewMatrix(); }
  Frustum frustum() const { return Frustum::fromViewProjection(viewProjectionMatrix()); }

  // [SECTION] Points. x and y of a point behind the camera (z <= 0) are mirrored and only the
  // sign of z is meaningful.
  Vec3 worldToViewportPoint(Vec3 world) const;
  Vec3 worldToScreenPoint(Vec3 world) const;
  // z of the argument is the distance along forward.
  Vec3 viewportToWorldPoint(Vec3 viewport) const;
  Vec3 screenToWorldPoint(Vec3 screen) const;
  Vec2 screenToViewportPoint(Vec2 pixels) const;
  Vec2 viewportToScreenPoint(Vec2 viewport) const;
  // Rays start on the near plane and have unit direction.
  Ray viewportPointToRay(Vec2 viewport) const;
  Ray screenPointToRay(Vec2 pixels) const;

  void onEnable() override;
  void onDisable() override;

  static void describe(TypeBuilder<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("depth", &Camera::depth)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("rect", &Camera::rect)
        .field("clearFlags", &Camera::clearFlags, {"skybox", "solidColor", "depthOnly"})
        .field("cullingMask", &Camera::cullingMask)
        .field("skyMaterial", &Camera::skyMaterial);
  }

 private:
  Vec3 viewDirection(Vec2 viewport) const;  // camera space, z = 1
};

}  // namespace rw
