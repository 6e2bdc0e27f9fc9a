#pragma once
// The aiming reticle, drawn on the overlay while the mission is in play: `aim1` when the weapons'
// aim sphere finds nothing, `aim2` when it touches an object. It leaves the overlay tint green
// (nothing in the aim) or red (something in the aim) for whatever the pass draws after it, so
// the lock marks drawn later in the same pass take that colour.
#include <string>

#include "engine/core/World.h"
#include "engine/ui/UiTypes.h"

class GameManager;
class HelicopterController;
class HeliWeapons;

class Crosshair : public rw::Component {
  RW_COMPONENT(Crosshair)
 public:
  // The first one created; tests false once it is gone.
  static inline rw::Weak<Crosshair> instance;

  std::string aim1;  // texture path: nothing in the aim
  std::string aim2;  // texture path: something in the aim
  std::string line;  // texture path; not drawn
  rw::Weak<GameManager> gameManager;
  rw::Weak<HelicopterController> heli;  // on the object tagged "Player"
  rw::Weak<HeliWeapons> heliWeapons;    // found by type when first needed

  // Reticle rectangle in overlay pixels (origin top-left) for a screen of W x H and an aim1
  // texture of w x h pixels.
  static rw::Rect reticleRect(rw::Vec2 screen, rw::Vec2 texture);

  void onCreate() override;
  void onStart() override;
  void onOverlay() override;

  static void describe(rw::TypeBuilder<Crosshair>& t);
};
