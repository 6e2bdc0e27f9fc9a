#include "game/units/EdgeMarker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/math/MathUtil.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Overlay.h"
#include "game/mission/GameManager.h"

namespace units {

namespace {

constexpr float kMargin = 0.05f;  // of the short side, from every edge
constexpr float kArrow = 0.075f;  // arrow size, of the short side
constexpr float kLabel = 0.036f;  // label height, of the short side
// The ring's half-axes, of the screen's width and height.
constexpr float kRingX = 0.40f, kRingY = 0.30f;
constexpr const char* kArrowPrefix = "Markers/EdgeArrow";

}  // namespace

std::string edgeArrowTexture(int i) {
  const int n = ((i % kEdgeArrowDirections) + kEdgeArrowDirections) % kEdgeArrowDirections;
  return std::string(kArrowPrefix) + (n < 10 ? "0" : "") + std::to_string(n);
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
  // Screen coordinates here have y up; behind the camera the projection is mirrored. Things
  // behind are shown in the lower half, pointing down and to their side ("turn round"), never
  // up, which would read as "above you".
  rw::Vec2 dir = rw::Vec2(p.x, p.y) - centre;
  if (p.z <= 0) {
    dir = -dir;
    dir.y = -std::abs(dir.y);
  }
  if (glm::dot(dir, dir) < 1e-6f) dir = rw::Vec2(0, -1);  // straight behind: point down
  const float margin = kMargin * shortSide, arrow = kArrow * shortSide;
  // On a ring inside the screen rather than at its very edge: the HUD owns the corners and the
  // bottom row of buttons, and markers are drawn under them.
  const rw::Vec2 edge = centre - rw::Vec2(margin + arrow * 0.5f);
  const rw::Vec2 ring(std::min(kRingX * size.x, edge.x), std::min(kRingY * size.y, edge.y));
  const auto onRing = [&](rw::Vec2 d) {
    return centre + d / std::sqrt(glm::dot(d / ring, d / ring));
  };
  // Markers (and their labels) already drawn this pass, so two things in one direction sit
  // side by side.
  const auto taken = [&](rw::Vec2 at) {
    const rw::Rect mine{at.x - arrow / 2, size.y - at.y - arrow / 2, arrow, arrow};
    for (const rw::OverlayCommand& c : ov.commands()) {
      const bool marker =
          c.kind == rw::OverlayCommand::Kind::Texture && c.texture.rfind(kArrowPrefix, 0) == 0;
      const bool label = c.kind == rw::OverlayCommand::Kind::Label && c.style.backing;
      if (!marker && !label) continue;
      const rw::Rect r = marker ? c.rect : rw::Overlay::labelBox(c);
      if (mine.x < r.x + r.w && r.x < mine.x + mine.w && mine.y < r.y + r.h &&
          r.y < mine.y + mine.h)
        return true;
    }
    return false;
  };
  const float angle = std::atan2(dir.y, dir.x);
  const float step = arrow * 1.1f / std::min(ring.x, ring.y);  // radians along the ring
  rw::Vec2 pos = onRing(dir);
  for (int i = 1; i <= 6 && taken(pos); ++i) {
    const float a = angle + step * static_cast<float>((i + 1) / 2) * (i % 2 ? 1.f : -1.f);
    pos = onRing(rw::Vec2(std::cos(a), std::sin(a)));
  }
  const int index = rw::math::saturatingCast<int>(
      std::round(angle / (2 * std::numbers::pi_v<float>)*kEdgeArrowDirections));

  // Overlay rectangles have y down.
  const float x = pos.x, y = size.y - pos.y;
  const rw::Color before = ov.tint();
  ov.setTint(color);
  ov.texture(rw::Rect{x - arrow / 2, y - arrow / 2, arrow, arrow}, edgeArrowTexture(index));
  ov.setTint(before);
  if (!label.empty()) {
    // Beside the arrow on the side of the screen centre (its right when it is at the middle of
    // the top or bottom), on the overlay's dark backing.
    const float h = kLabel * shortSide, w = h * 0.72f * static_cast<float>(label.size()) + h;
    const float side = pos.x > centre.x + arrow ? -1.f : 1.f;
    const float lx =
        std::clamp(x + side * (arrow * 0.45f + w / 2) - w / 2, margin, size.x - margin - w);
    const float ly = std::clamp(y - h / 2, margin, size.y - margin - h);
    rw::LabelStyle style;
    style.fontSize = rw::math::saturatingCast<int>(std::round(h * 0.7f));
    style.color = color;
    style.alignment = rw::TextAnchor::MiddleCenter;
    style.bold = true;
    style.backing = true;
    ov.label(rw::Rect{lx, ly, w, h}, label, style);
  }
  return true;
}

}  // namespace units
