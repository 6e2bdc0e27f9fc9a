#include "game/frontend/MenuFocus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

namespace {

rw::Rect rectOf(const rw::Button& b) {
  const rw::UiRect* r = b.getComponent<rw::UiRect>();
  return r ? r->screenRect() : rw::Rect{};
}

}  // namespace

void MenuFocus::onUpdate() {
  rw::Input& in = rw::input();
  rw::UiSystem& ui = world().system<rw::UiSystem>();
  if (in.pointerPressed()) visible = false;

  // What a tap could reach now: shown, interactable, and not under another screen's backing.
  std::vector<rw::Button*> reachable;
  for (rw::Selectable* s : ui.selectables()) {
    auto* b = dynamic_cast<rw::Button*>(s);
    if (!b || !b->interactable || !b->object().activeInHierarchy()) continue;
    const rw::Rect r = rectOf(*b);
    if (r.w <= 0 || r.h <= 0 || ui.selectableAt(r.center()) != b) continue;
    reachable.push_back(b);
  }
  rw::Button* f = focused.get();
  if (f && std::find(reachable.begin(), reachable.end(), f) == reachable.end()) {
    focused = nullptr;
    // The screen changed under a keyboard user: the focus moves onto the new one.
    if (visible) move({0, 0}, reachable);
  }

  const struct {
    const char* key;
    rw::Vec2 dir;
  } arrows[] = {{"up", {0, 1}}, {"down", {0, -1}}, {"left", {-1, 0}}, {"right", {1, 0}}};
  for (const auto& a : arrows)
    if (in.keyPressed(a.key)) move(a.dir, reachable);
  if (in.keyPressed("return") || in.keyPressed("enter")) {
    if (visible && focused) {
      focused->pointerClick();
    } else {
      move({0, 0}, reachable);  // the first press shows where Enter would go
    }
  }
  placeFrame();
}

// The nearest button in the direction, favouring those in line; with no focus (or dir 0), the
// top-left one of the screen.
void MenuFocus::move(rw::Vec2 dir, const std::vector<rw::Button*>& reachable) {
  visible = true;
  rw::Button* from = focused.get();
  rw::Button* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (rw::Button* b : reachable) {
    const rw::Vec2 c = rectOf(*b).center();
    float score = 0;
    if (!from || (dir.x == 0 && dir.y == 0)) {
      score = c.x - 2 * c.y;  // top-left first (y grows upward)
    } else {
      if (b == from) continue;
      const rw::Vec2 d = c - rectOf(*from).center();
      const float along = d.x * dir.x + d.y * dir.y;
      if (along <= 1) continue;
      score = along + 2 * std::abs(d.x * dir.y - d.y * dir.x);
    }
    if (score < bestScore) {
      bestScore = score;
      best = b;
    }
  }
  if (best) focused = best;
}

void MenuFocus::placeFrame() {
  rw::UiRect* frame = FocusFrame.get();
  rw::Button* f = focused.get();
  const bool on = visible && f;
  focusedName = on ? f->object().name : "";
  if (!frame) return;
  frame->object().setActive(on);
  if (!on) return;
  const rw::Canvas* c = canvas.get();
  const float scale = c ? c->scaleFor(rw::input().screenSize()) : 1.f;
  const rw::Rect r = rectOf(*f);
  if (scale <= 0) return;
  frame->anchoredPosition = rw::Vec2(r.x, r.y) / scale - rw::Vec2(FramePadding);
  frame->sizeDelta = rw::Vec2(r.w, r.h) / scale + rw::Vec2(2 * FramePadding);
}
