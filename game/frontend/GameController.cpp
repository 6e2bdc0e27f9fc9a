#include "game/frontend/GameController.h"

#include "game/frontend/MenuWidgets.h"
#include "game/frontend/SelectPlane.h"

void GameController::onStart() {
  menu::show(aircraftcontroller, true);
  // An out-of-range pick falls back to the first plane rather than leaving none.
  const int n = static_cast<int>(planes.size());
  const int chosen =
      SelectPlane::plane_Num >= 0 && SelectPlane::plane_Num < n ? SelectPlane::plane_Num : 0;
  for (int i = 0; i < n; ++i) {
    if (i == chosen)
      menu::show(planes[i], true);
    else if (rw::Object* o = planes[i].get())
      world().destroy(o);
  }
}
