/*
 * Draws the reticle on the overlay during play, choosing the texture and the tint left behind by
 * whether the weapons currently report a hit object.
 */
#include "game/player/Crosshair.h"

#include "engine/ui/Overlay.h"
#include "game/mission/MissionState.h"
#include "game/player/HeliWeapons.h"
#include "game/player/HelicopterController.h"

// The side is a tenth of the screen height. On a 1920 x 1080 screen with a 64 x 64 texture the
// result is x 862.08, y 570.48 and side 108.
rw::Rect Crosshair::reticleRect(rw::Vec2 screen, rw::Vec2 texture) {
  const float side = 0.1f * screen.y;
  return {0.45f * screen.x - 0.03f * texture.x, 0.53f * screen.y - 0.03f * texture.y, side, side};
}

void Crosshair::onCreate() {
  if (!instance) instance = this;
  gameManager = findMission(world());
}

void Crosshair::onStart() {
  if (rw::Object* p = world().findWithTag("Player")) heli = p->getComponent<HelicopterController>();
}

void Crosshair::onOverlay() {
  if (missionState(gameManager) != GameState::GamePlay) return;
  rw::Overlay& o = rw::overlay();
  if (o.hidden()) return;
  if (!heliWeapons) heliWeapons = world().findObjectOfType<HeliWeapons>();
  o.setTint(rw::Color{1, 1, 1, 0.8f});
  // Measured from aim1 for both textures, so the reticle does not jump when the aim finds
  // something.
  const rw::Rect r = reticleRect(o.screenSize(), o.textureSize(aim1));
  const HeliWeapons* w = heliWeapons.get();
  if (w && w->currentHitObject) {
    if (!aim2.empty()) o.texture(r, aim2);
    // Set after the reticle is drawn, which itself keeps the pale white tint from above.
    o.setTint(rw::Color{1, 0, 0, 1});
  } else {
    if (!aim1.empty()) o.texture(r, aim1);
    o.setTint(rw::Color{0, 1, 0, 1});
  }
}

void Crosshair::describe(rw::TypeBuilder<Crosshair>& t) {
  t.field("aim1", &Crosshair::aim1)
      .field("aim2", &Crosshair::aim2)
      .field("line", &Crosshair::line)
      .field("gameManager", &Crosshair::gameManager)
      .field("heli", &Crosshair::heli)
      .field("heliWeapons", &Crosshair::heliWeapons);
}
