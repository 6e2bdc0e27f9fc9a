/*
 * Tracks a touch from its start through its last move, and when it ends compares the two x
 * positions to decide whether the player turns.
 */
#include "game/player/SimpleSwipe.h"

#include "engine/input/Input.h"

void SimpleSwipe::onUpdate() {
  for (const rw::Touch& t : world().system<rw::Input>().touches()) {
    if (t.phase == rw::TouchPhase::Began) {
      fp = lp = t.position;
    } else if (t.phase == rw::TouchPhase::Moved) {
      lp = t.position;
    } else if (t.phase == rw::TouchPhase::Ended) {
      // Positive for a leftward swipe: from x 300 to x 200 gives 100.
      const float d = fp.x - lp.x;
      rw::Object* p = player.get();
      if (!p) continue;
      if (d > kMinSwipe)
        p->transform().rotate(rw::Vec3(0, -90, 0));
      else if (d < -kMinSwipe)
        p->transform().rotate(rw::Vec3(0, 90, 0));
    }
  }
}
