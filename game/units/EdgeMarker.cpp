#include "game/units/EdgeMarker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Overlay.h"
#include "game/mission/GameManager.h"

namespace units {

namespace {

constexpr float kMargin = 0.05f;  // of the short side, from every edge
constexpr float kArrow = 0.075f;  // arrow size, of the short side
constexpr float kLabel = 0.026f;  // label height, of the short side

}  // namespace

std::string edgeArrowTexture(int i) {
  const int n = ((i % kEdgeArrowDirections) + kEdgeArrowDirections) % kEdgeArrowDirections;
  return std::string("Markers/EdgeArrow") + (n < 10 ? "0" : "") + std::to_string(n);
}

const rw::Camera* missionCamera(const GameManager* gm) {
  const rw::Object* o = gm ? gm->MyCamera.get() : nullptr;
  return o ? o->getComponent<rw::Camera>() : nullptr;
}

bool inView(const rw::Camera& cam, rw::Vec3 at) {
  const rw::Vec3 p = cam.worldToScreenPoint(at);
  const rw::Vec2 size = rw::Screen::size();
  return p.z > 0 && p.x >= 0 && p.x <= size.x && p.y >= 0 && p.y <= size.y;
}

bool edgeMarker(const rw::Camera& cam, rw::Vec3 at, rw::Color color, const std::string& label) {
  rw::Overlay& ov = rw::overlay();
  if (ov.hidden() || inView(cam, at)) return false;
  const rw::Vec2 size = ov.screenSize();
  const float shortSide = std::min(size.x, size.y);
  if (shortSide <= 0) return false;
  const rw::Vec2 centre = size * 0.5f;
  const rw::Vec3 p = cam.worldToScreenPoint(at);
  // Screen coordinates here have y up; behind the camera the projection is mirrored.
  rw::Vec2 dir = rw::Vec2(p.x, p.y) - centre;
  if (p.z <= 0) dir = -dir;
  if (glm::dot(dir, dir) < 1e-6f) dir = rw::Vec2(0, -1);  // straight behind: point down
  const float margin = kMargin * shortSide, arrow = kArrow * shortSide;
  const rw::Vec2 half = centre - rw::Vec2(margin + arrow * 0.5f);
  const float t = std::min(half.x / std::max(std::abs(dir.x), 1e-6f),
                           half.y / std::max(std::abs(dir.y), 1e-6f));
  const rw::Vec2 pos = centre + dir * t;
  const float angle = std::atan2(dir.y, dir.x);
  const int index =
      static_cast<int>(std::lround(angle / (2 * std::numbers::pi_v<float>)*kEdgeArrowDirections));

  // Overlay rectangles have y down.
  const float x = pos.x, y = size.y - pos.y;
  const rw::Color before = ov.tint();
  ov.setTint(color);
  ov.texture(rw::Rect{x - arrow / 2, y - arrow / 2, arrow, arrow}, edgeArrowTexture(index));
  ov.setTint(before);
  if (!label.empty()) {
    // Beside the arrow, on the side of the screen centre, on the overlay's dark backing.
    const rw::Vec2 in = glm::normalize(dir) * (-0.95f * arrow);
    const float h = kLabel * shortSide, w = h * 0.72f * static_cast<float>(label.size()) + h;
    const float lx = std::clamp(x + in.x - w / 2, margin, size.x - margin - w);
    const float ly = std::clamp(y - in.y - h / 2, margin, size.y - margin - h);
    rw::LabelStyle style;
    style.fontSize = static_cast<int>(std::lround(h * 0.7f));
    style.color = color;
    style.alignment = rw::TextAnchor::MiddleCenter;
    style.bold = true;
    style.backing = true;
    ov.label(rw::Rect{lx, ly, w, h}, label, style);
  }
  return true;
}

}  // namespace units
