/*
 * Converts between world space, the camera's viewport and screen pixels, and keeps the camera
 * listed in its world's RenderWorld while enabled. Matrices and points are computed afresh from
 * the transform, the public fields and the screen size on each call, so there is no cached state
 * to invalidate. World points go forward through the view-projection matrix; viewport points come
 * back through viewDirection instead of an inverted matrix.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"

namespace rw {

Camera* Camera::main() {
  RenderWorld* rworld = RenderWorld::current();
  if (!rworld) return nullptr;
  for (Camera* c : rworld->cameras())
    if (c->object().tag == "MainCamera") return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  RenderWorld* rworld = RenderWorld::current();
  return rworld ? rworld->camerasByDepth() : std::vector<Camera*>{};
}

void Camera::onEnable() { world().system<RenderWorld>().add(this); }
void Camera::onDisable() { world().system<RenderWorld>().remove(this); }

Vec4 Camera::pixelRect() const {
  const Vec2 s = Screen::size();
  return Vec4(rect.x * s.x, rect.y * s.y, rect.z * s.x, rect.w * s.y);
}

float Camera::aspect() const {
  const Vec4 r = pixelRect();
  return r.w > 0 && r.z > 0 ? r.z / r.w : 1.f;
}

Mat4 Camera::viewMatrix() const {
  const Transform& t = transform();
  // The conjugate inverts a unit quaternion. Object scale is left out, so scaling the object does
  // not distort the view.
  const Mat4 rotInv = glm::mat4_cast(glm::conjugate(t.rotation()));
  return rotInv * glm::translate(Mat4(1), -t.position());
}

Mat4 Camera::projectionMatrix() const {
  const float fov = glm::radians(glm::clamp(fieldOfView, 0.01f, 179.f));
  const float n = std::max(nearClipPlane, 1e-4f);
  // Keeps far beyond near, since the projection divides by their difference: near 0.3 with far 0.1
  // gives far 0.3003.
  const float f = std::max(farClipPlane, n * 1.001f);
  return glm::perspectiveLH_NO(fov, aspect(), n, f);
}

Vec3 Camera::worldToViewportPoint(Vec3 world) const {
  const Vec4 clip = viewProjectionMatrix() * Vec4(world, 1);
  // For this projection clip.w is the camera-space z, the depth along forward.
  float w = clip.w;
  // Keeps the sign of w while avoiding a division by zero; the returned depth is the unclamped
  // value.
  if (std::fabs(w) < 1e-6f) w = w < 0 ? -1e-6f : 1e-6f;
  return Vec3(clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, clip.w);
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
  const Vec3 v = worldToViewportPoint(world);
  return Vec3(viewportToScreenPoint(Vec2(v)), v.z);
}

Vec2 Camera::viewportToScreenPoint(Vec2 v) const {
  const Vec4 r = pixelRect();
  return Vec2(r.x + v.x * r.z, r.y + v.y * r.w);
}

Vec2 Camera::screenToViewportPoint(Vec2 p) const {
  const Vec4 r = pixelRect();
  return Vec2(r.z > 0 ? (p.x - r.x) / r.z : 0.f, r.w > 0 ? (p.y - r.y) / r.w : 0.f);
}

Vec3 Camera::viewDirection(Vec2 viewport) const {
  const float tanHalf = std::tan(glm::radians(glm::clamp(fieldOfView, 0.01f, 179.f)) * 0.5f);
  // z stays 1, so multiplying by a distance gives depth along forward, not length along the ray.
  // With a 90 degree field of view and aspect 1, viewport (1, 0.5) gives (1, 0, 1).
  return Vec3((viewport.x * 2 - 1) * tanHalf * aspect(), (viewport.y * 2 - 1) * tanHalf, 1);
}

Vec3 Camera::viewportToWorldPoint(Vec3 v) const {
  const Transform& t = transform();
  return t.position() + t.rotation() * (viewDirection(Vec2(v)) * v.z);
}

Vec3 Camera::screenToWorldPoint(Vec3 p) const {
  return viewportToWorldPoint(Vec3(screenToViewportPoint(Vec2(p)), p.z));
}

Ray Camera::viewportPointToRay(Vec2 viewport) const {
  const Transform& t = transform();
  const Vec3 d = viewDirection(viewport);
  return Ray{t.position() + t.rotation() * (d * nearClipPlane), glm::normalize(t.rotation() * d)};
}

Ray Camera::screenPointToRay(Vec2 pixels) const {
  return viewportPointToRay(screenToViewportPoint(pixels));
}

}  // namespace rw
