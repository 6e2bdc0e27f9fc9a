/*
 * Works out where UI objects land on the screen. A canvas turns the screen size into a scale and a
 * root node, and each UiRect below it derives its node from its parent's. layoutOf() collects the
 * chain of parents and then applies childNode() from the canvas down; nothing is cached between
 * calls.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

namespace rw {

const std::vector<std::string>& textAnchorNames() {
  static const std::vector<std::string> names = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                 "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                 "LowerLeft",  "LowerCenter",  "LowerRight"};
  return names;
}

float Canvas::scaleFor(Vec2 screen) const {
  if (scaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  if (scaleMode == ScaleMode::Expand)
    return std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
  const float m = matchWidthOrHeight < 0 ? 0 : (matchWidthOrHeight > 1 ? 1 : matchWidthOrHeight);
  const float lw = std::log2(screen.x / referenceResolution.x);
  const float lh = std::log2(screen.y / referenceResolution.y);
  // Blending logarithms treats doubling and halving alike. A width ratio of 2 and a height ratio
  // of 0.5 give 1 and -1; at m = 0.5 they cancel out and the scale is 1.
  return std::exp2(lw + (lh - lw) * m);
}

void Canvas::onEnable() { world().system<UiSystem>().addCanvas(this); }
void Canvas::onDisable() {
  if (auto* ui = world().findSystem<UiSystem>()) ui->removeCanvas(this);
}

Rect UiRect::screenRect() const {
  return screenRectOf(object(), world().system<Input>().screenSize());
}

Rect UiNode::screen() const {
  Vec2 a = toScreen(Vec2(local.x, local.y));
  Vec2 b = toScreen(Vec2(local.x + local.w, local.y + local.h));
  // A negative scale swaps the corners, so min and abs keep the size positive.
  return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

UiNode canvasNode(const Canvas& canvas, Vec2 screen) {
  const float s = canvas.scaleFor(screen);
  UiNode n;
  // Measured in canvas units: 1920 pixels at scale 2 are 960 units.
  n.local = Rect{0, 0, screen.x / s, screen.y / s};
  n.scale = Vec2(s, s);
  return n;
}

UiNode childNode(const UiNode& parent, const Object& o) {
  const UiRect* r = o.getComponent<UiRect>();
  // An object without a UiRect is transparent to layout.
  if (!r) return parent;
  const Rect& p = parent.local;
  const Vec2 pmin(p.x, p.y), psize(p.w, p.h);
  const Vec2 amin = pmin + psize * r->anchorMin;
  const Vec2 amax = pmin + psize * r->anchorMax;
  // With equal anchors the size is sizeDelta alone; otherwise sizeDelta is added to the span
  // between them.
  const Vec2 size = amax - amin + r->sizeDelta;
  const Vec2 pivotPos = amin + (amax - amin) * r->pivot + r->anchoredPosition;
  const Vec2 min = pivotPos - size * r->pivot;
  UiNode n;
  n.local = Rect{min.x, min.y, size.x, size.y};
  const Vec3 ls = o.transform().localScale();
  const Vec2 k(ls.x, ls.y);
  // Scaling about the pivot: screen = parent(pivot + k * (u - pivot)).
  n.scale = parent.scale * k;
  // Keeps the pivot in place: at parent scale 1, pivot 100 and k 0.5 the offset grows by 50, and
  // 50 + 0.5 * 100 is 100 again.
  n.offset = parent.offset + parent.scale * pivotPos * (Vec2(1, 1) - k);
  return n;
}

bool layoutOf(const Object& o, Vec2 screen, UiNode* out, const Canvas** canvasOut) {
  // The chain from o up to the outermost canvas; UI trees are shallow.
  const Object* chain[64];
  int n = 0;
  const Object* rootAt = nullptr;
  const Canvas* canvas = nullptr;
  int rootIndex = -1;
  for (const Object* p = &o; p && n < 64; p = p->parent()) {
    chain[n] = p;
    if (const Canvas* c = p->getComponent<Canvas>()) {
      // Later matches overwrite earlier ones, so the outermost canvas wins. Parents beyond 64
      // levels are not looked at.
      canvas = c;
      rootAt = p;
      rootIndex = n;
    }
    ++n;
  }
  // `out` is left untouched without a canvas.
  if (!rootAt) return false;
  UiNode node = canvasNode(*canvas, screen);
  for (int i = rootIndex - 1; i >= 0; --i) node = childNode(node, *chain[i]);
  *out = node;
  if (canvasOut) *canvasOut = canvas;
  return true;
}

Rect screenRectOf(const Object& o, Vec2 screen) {
  UiNode n;
  return layoutOf(o, screen, &n) ? n.screen() : Rect{};
}

}  // namespace rw
