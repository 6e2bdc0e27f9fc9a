#pragma once
// Menu scene: music and hangar engine volume by the page the main menu shows. Reads the main
// menu's `Shop_Bar` and `EpisodesPanel` objects (MainMenuManagerNew, by its described fields)
// unless the scene sets them here.
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

class SoundController : public rw::Component {
  RW_COMPONENT(SoundController)
 public:
  rw::Weak<rw::AudioSource> mainBg;
  rw::Weak<rw::AudioSource> helisound;
  rw::Weak<rw::Object> Shop_Bar;       // optional; else MainMenuManagerNew.Shop_Bar
  rw::Weak<rw::Object> EpisodesPanel;  // optional; else MainMenuManagerNew.EpisodesPanel

  void onUpdate() override;

  static void describe(rw::TypeBuilder<SoundController>& t) {
    t.field("mainBg", &SoundController::mainBg)
        .field("helisound", &SoundController::helisound)
        .field("Shop_Bar", &SoundController::Shop_Bar)
        .field("EpisodesPanel", &SoundController::EpisodesPanel);
  }
};
