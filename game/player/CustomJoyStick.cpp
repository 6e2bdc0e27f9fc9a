/*
 * Turns one tracked finger into a stick deflection during play. onUpdate first looks for a finger
 * to grab, then follows it by id and writes Horizontal and Vertical, which the flight model reads;
 * onOverlay draws the base and knob from the same positions. Losing the finger, lifting it or
 * disabling the component goes through release, which zeroes the output.
 */
#include "game/player/CustomJoyStick.h"

#include "engine/input/Input.h"
#include "engine/ui/Overlay.h"
#include "game/mission/GameManager.h"
#include "game/player/HeliController.h"

using rw::Vec2;

void CustomJoyStick::onStart() {
  const rw::Input& in = rw::input();
  bounds = rw::Vec4(0, 0, 0.4f * in.screenWidth(), static_cast<float>(in.screenHeight()));
  InitialPos = Vec2(85.8f, 150);
  IsTouchDetected = IsDrawTexture = false;
  DetectTouchInBounds = true;
  // The game manager is expected on this same object; without it gamePlay stays false and the
  // stick neither reads touches nor draws.
  gameManager = getComponent<GameManager>();
  if (GameManager* gm = gameManager.get())
    if (rw::Object* p = gm->MyPlayer.get()) heliController = p->getComponent<HeliController>();
}

bool CustomJoyStick::gamePlay() const {
  const GameManager* gm = gameManager.get();
  return gm && gm->CurrentGameState == GameManager::GameState::GamePlay;
}

bool CustomJoyStick::inBounds(Vec2 p) const {
  return p.x >= bounds.x && p.x <= bounds.x + bounds.z && p.y >= bounds.y &&
         p.y <= bounds.y + bounds.w;
}

void CustomJoyStick::release() {
  IsTouchDetected = IsDrawTexture = false;
  DetectTouchInBounds = true;
  Horizontal = Vertical = 0;
  fingerIndex = -1;
}

// Without this the flight model would go on reading the last Vertical of a stick that no longer
// updates.
void CustomJoyStick::onDisable() {
  if (IsTouchDetected) release();
}

void CustomJoyStick::onUpdate() {
  if (!gamePlay()) return;
  const rw::Input& in = rw::input();
  if (!IsTouchDetected) {
    const HeliController* hc = heliController.get();
    // Nitro or a height change blocks only a new grab; a finger already tracked keeps the stick.
    const bool busy = hc && (hc->IsNitro || hc->ChangeHeight);
    // Every qualifying touch takes the stick in turn, so the last one wins.
    for (const rw::Touch& t : in.touches()) {
      if (busy || !inBounds(t.position)) continue;
      if (t.phase == rw::TouchPhase::Ended || t.phase == rw::TouchPhase::Canceled) continue;
      IsTouchDetected = IsDrawTexture = true;
      DetectTouchInBounds = false;
      fingerIndex = t.fingerId;
      // The stick centres on the landing point, so the output starts at zero wherever the finger
      // comes down.
      InitialPos = t.position;
      positionForStick = InitialPos;
    }
    if (!IsTouchDetected) return;
  }
  // The tracked finger by its id: other fingers coming and going never move the stick.
  const rw::Touch* t = in.findTouch(fingerIndex);
  if (!t) {
    release();
    return;
  }
  // A finger that slides out of the area keeps the last deflection until it returns or lifts.
  if (!inBounds(t->position)) {
    if (t->phase == rw::TouchPhase::Ended || t->phase == rw::TouchPhase::Canceled) release();
    return;
  }
  Vec2 offset = t->position - InitialPos;
  const float len = glm::length(offset);
  // Shortens the drag to MovementRange but keeps its direction. With a range of 60, a drag of (80,
  // 60) has length 100 and becomes (48, 36), giving outputs of 0.8 and 0.6.
  if (len > MovementRange && len > 0) offset *= MovementRange / len;
  positionForStick = InitialPos + offset;
  Horizontal = offset.x / MovementRange;
  Vertical = offset.y / MovementRange;
  // Comes last so that the lifting frame ends with zero output, not with the deflection just
  // computed.
  if (t->phase == rw::TouchPhase::Ended || t->phase == rw::TouchPhase::Canceled) release();
}

void CustomJoyStick::onOverlay() {
  if (!gamePlay()) return;
  rw::Overlay& o = rw::overlay();
  const Vec2 screen = o.screenSize();
  const float W = screen.x, H = screen.y;
  const float w = bg.empty() ? 0.055f * W : o.textureSize(bg).x;
  // Touch positions count up from the bottom and the overlay counts down from the top, hence H
  // minus y.
  if (!BgStatic.empty())
    o.texture(rw::Rect{InitialPos.x - w, H - InitialPos.y - w, 0.1f * W, 0.1f * W}, BgStatic);
  if (IsDrawTexture && !bg.empty())
    o.texture(rw::Rect{positionForStick.x - w / 2.65f, H - positionForStick.y - w / 2.65f,
                       0.055f * W, 0.055f * W},
              bg);
}

void CustomJoyStick::describe(rw::TypeBuilder<CustomJoyStick>& t) {
  using J = CustomJoyStick;
  t.field("Horizontal", &J::Horizontal)
      .field("Vertical", &J::Vertical)
      .field("MovementRange", &J::MovementRange)
      .field("bounds", &J::bounds)
      .field("InitialPos", &J::InitialPos)
      .field("positionForStick", &J::positionForStick)
      .field("IsTouchDetected", &J::IsTouchDetected)
      .field("IsDrawTexture", &J::IsDrawTexture)
      .field("DetectTouchInBounds", &J::DetectTouchInBounds)
      .field("fingerIndex", &J::fingerIndex)
      .field("bg", &J::bg)
      .field("BgStatic", &J::BgStatic)
      .field("gameManager", &J::gameManager)
      .field("heliController", &J::heliController);
}
