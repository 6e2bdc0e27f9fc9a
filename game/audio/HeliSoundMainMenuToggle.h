#pragma once
// A menu helicopter's sound: silent outside the pages that show it (`mainbar`, `HeliShopBar`),
// and off whenever the "sound" key is non-zero.
#include "engine/core/World.h"

class HeliSoundMainMenuToggle : public rw::Component {
  RW_COMPONENT(HeliSoundMainMenuToggle)
 public:
  rw::Weak<rw::Object> mainbar;
  rw::Weak<rw::Object> HeliShopBar;
  bool isDone = false;

  void onStart() override;
  void onLateUpdate() override;

  static void describe(rw::TypeBuilder<HeliSoundMainMenuToggle>& t) {
    t.field("mainbar", &HeliSoundMainMenuToggle::mainbar)
        .field("HeliShopBar", &HeliSoundMainMenuToggle::HeliShopBar)
        .field("isDone", &HeliSoundMainMenuToggle::isDone);
  }

 private:
  void applySoundSetting();
};
