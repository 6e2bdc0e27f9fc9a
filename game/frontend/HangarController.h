#pragma once
// The aircraft menu's hangar: camera rigs that fly to the chosen aircraft, and the purchase of
// the aircraft shown. virtualCam1 frames the chosen aircraft, virtualCam2 is the overview, and
// virtualCam3 holds one fly-over rig per aircraft, used for the cut to a newly chosen one.
// The rigs find the aircraft by the current menu's catalogue names.
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "game/frontend/HeliCatalogue.h"

class HangarController : public rw::Component {
  RW_COMPONENT(HangarController)
 public:
  static constexpr float kFirstFrameDelay = 3;  // s before the rig frames the chosen aircraft
  static constexpr float kFlyOverSeconds = 2;

  static inline rw::Weak<HangarController> instance;

  rw::Weak<rw::Object> virtualCam1, virtualCam2;
  std::vector<rw::Weak<rw::Object>> virtualCam3;

  void changeHangar(int num);
  void purchaseAircraft();
  int shown() const { return planeNum; }

  void onStart() override;
  static void describe(rw::TypeBuilder<HangarController>& t);

 private:
  void frame(int aircraft);
  int planeNum = 0;
  std::shared_ptr<const HeliCatalogueData> catalogue_;
};
