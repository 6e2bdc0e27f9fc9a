#include "game/frontend/HangarController.h"

#include "engine/ext/CameraRig.h"
#include "game/frontend/MenuManager.h"
#include "game/frontend/MenuWidgets.h"

using menu::show;

void HangarController::onStart() {
  if (!instance) instance = this;
  after(kFirstFrameDelay, [this] {
    if (MenuManager* m = MenuManager::instance.get()) frame(m->playerData.heliSelected);
  });
}

// Points the main rig at the aircraft by its catalogue name, as the hangar's objects are named.
void HangarController::frame(int aircraft) {
  MenuManager* m = MenuManager::instance.get();
  if (!m || aircraft < 0 || aircraft >= static_cast<int>(m->aircrafts.size())) return;
  rw::Object* target = world().find(m->aircrafts[aircraft].aircraftName);
  if (!target) return;
  if (rw::Object* cam = virtualCam1.get())
    if (rw::CameraRig* rig = cam->getComponent<rw::CameraRig>()) {
      rig->target = target;
      rig->lookAtTarget = target;
    }
}

void HangarController::changeHangar(int num) {
  if (num < 0 || num >= static_cast<int>(virtualCam3.size())) return;
  planeNum = num;
  show(virtualCam1, false);
  show(virtualCam3[num], true);
  after(kFlyOverSeconds, [this, num] {
    frame(num);
    show(virtualCam1, true);
    show(virtualCam3[num], false);
  });
}

void HangarController::purchaseAircraft() {
  MenuManager* m = MenuManager::instance.get();
  if (!m || planeNum < 0 || planeNum >= static_cast<int>(m->aircrafts.size())) return;
  const AircraftSO& a = m->aircrafts[planeNum];
  if (a.isPurchased) {  // owned already: choosing it costs nothing
    m->changeAircraft(planeNum);
    return;
  }
  // An exact balance pays.
  if (a.price > m->playerData.totalCash) {
    show(m->InSufficientFundsPanel, true);
    return;
  }
  m->recordPurchase(planeNum, a.price);
}

void HangarController::describe(rw::TypeBuilder<HangarController>& t) {
  using C = HangarController;
  t.field("virtualCam1", &C::virtualCam1)
      .field("virtualCam2", &C::virtualCam2)
      .field("virtualCam3", &C::virtualCam3)
      .field("planeNum", &C::planeNum)
      .method("changeHangar", &C::changeHangar)
      .method("purchaseAircraft", &C::purchaseAircraft);
}
