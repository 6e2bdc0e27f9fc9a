/*
 * Steers an arrow to one pickup at a time and destroys pickups near the collector. onUpdate picks
 * a target through checkObject, turns the arrow to it and collects it; onFixedUpdate sweeps all
 * pickups by distance, the target included. Both may mark the same object in one frame, so the
 * code tests destroying() before it uses a pickup. targetObject is shared with onOverlay, which
 * draws the marker for it.
 */
#include "game/units/DirForPlayer.h"

#include "game/mission/GameManager.h"
#include "game/units/EdgeMarker.h"

namespace {

const rw::Color kPickupMarker{0.25f, 0.82f, 0.25f, 1};  // the supplies' radar green

// Children still in play (one collected this frame stays a child until the frame ends).
template <class Fn>
void forEachPickup(const rw::Object& pickups, Fn fn) {
  for (rw::Object* c : pickups.children())
    if (!c->destroying()) fn(*c);
}

bool anyPickup(const rw::Object& pickups) {
  bool any = false;
  forEachPickup(pickups, [&](rw::Object&) { any = true; });
  return any;
}

}  // namespace

rw::Vec3 DirForPlayer::collector() const {
  const rw::Object* p = parent.get();
  return (p ? p : &object())->transform().position();
}

void DirForPlayer::onStart() {
  if (rw::Object* c = object().child(0)) Child = c->weak();
  if (rw::Object* p = object().parent()) parent = p->weak();
  // Deactivating does not leave the function, so gameManager_ is still set below.
  if (!ParentObj) object().setActive(false);
  gameManager_ = world().findObjectOfType<GameManager>();
}

void DirForPlayer::onOverlay() {
  const GameManager* gm = gameManager_.get();
  const rw::Object* t = targetObject.get();
  if (!gm || gm->CurrentGameState != GameManager::GameState::GamePlay || !t || t->destroying())
    return;
  if (const rw::Camera* cam = units::missionCamera(gm))
    units::edgeMarker(*cam, t->transform().position(), kPickupMarker);
}

rw::Object* DirForPlayer::checkObject(const rw::Object& pickups) const {
  const rw::Vec3 from = collector();
  rw::Object* best = nullptr;
  float bestDistance = 0;
  forEachPickup(pickups, [&](rw::Object& c) {
    const float d = glm::distance(from, c.transform().position());
    // Strict comparison keeps the earlier child on a tie: distances 5, 3, 3 choose the second
    // child.
    if (!best || d < bestDistance) {
      best = &c;
      bestDistance = d;
    }
  });
  return best;
}

void DirForPlayer::ObjectDistanceCheck(const rw::Object& pickups) {
  const rw::Vec3 from = collector();
  forEachPickup(pickups, [&](rw::Object& c) {
    // Destroying inside the loop is possible because a destroyed child stays in the list until the
    // frame ends.
    if (glm::distance(from, c.transform().position()) <= kCollect) world().destroy(&c);
  });
}

void DirForPlayer::onUpdate() {
  const rw::Object* pickups = ParentObj.get();
  if (!pickups || !anyPickup(*pickups)) {
    object().setActive(false);  // all collected
    return;
  }
  rw::Object* t = targetObject.get();
  // The target is kept until it is collected or gone, so a pickup that becomes nearer does not
  // take over. The frame that chooses a target ends here; the arrow turns to it from the next
  // update.
  if (!t || t->destroying()) {
    t = checkObject(*pickups);
    targetObject = t;
    return;
  }
  if (rw::Object* arrow = Child.get()) arrow->transform().lookAt(t->transform().position());
  if (glm::distance(collector(), t->transform().position()) <= kCollect) {
    world().destroy(t);
    targetObject = nullptr;
  }
}

void DirForPlayer::onFixedUpdate() {
  if (const rw::Object* pickups = ParentObj.get()) ObjectDistanceCheck(*pickups);
}

void DirForPlayer::describe(rw::TypeBuilder<DirForPlayer>& t) {
  using C = DirForPlayer;
  t.field("ParentObj", &C::ParentObj)
      .field("Child", &C::Child)
      .field("parent", &C::parent)
      .field("targetObject", &C::targetObject);
}
