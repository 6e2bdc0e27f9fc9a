#include "game/frontend/HangarController.h"

#include "engine/ext/CameraRig.h"
#include "engine/store/Prefs.h"
#include "game/frontend/MenuManager.h"
#include "game/frontend/MenuWidgets.h"
#include "game/frontend/ProfileKeys.h"

using menu::show;

void HangarController::onStart() {
  if (!instance) instance = this;
  catalogue_ = heli_catalogue::tryLoad();
  // The current menu's chosen helicopter, as the two menus share the fleet's first models.
  after(kFirstFrameDelay, [this] { frame(rw::prefs().getInt(keys::currentheli)); });
}

// Points the main rig at the object named after catalogue entry `aircraft` (the hangar's
// objects carry the catalogue's names); the aircraft's own name when the catalogue lacks it.
void HangarController::frame(int aircraft) {
  std::string name;
  if (catalogue_ && aircraft >= 0 && aircraft < catalogue_->count())
    name = catalogue_->helicopters[aircraft].HeliName;
  else if (MenuManager* m = MenuManager::instance.get();
           m && aircraft >= 0 && aircraft < static_cast<int>(m->aircrafts.size()))
    name = m->aircrafts[aircraft].aircraftName;
  rw::Object* target = name.empty() ? nullptr : world().find(name);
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
