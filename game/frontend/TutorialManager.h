#pragma once
// Guides a first-time player from a welcome message to the missions button: after the welcome
// a mask leaves only that button reachable, and opening the missions removes the mask.
#include "engine/core/World.h"

class TutorialManager : public rw::Component {
  RW_COMPONENT(TutorialManager)
 public:
  // The guide of the loaded menu; a destroyed one (an earlier menu scene) counts as none.
  static inline rw::Weak<TutorialManager> instance;

  rw::Weak<rw::Object> Welcome_Message, maskingPanel, missionIndicator, missionButton, EpisodePanel,
      tutorialIndicator, hangarIndicator, hangarButton;

  void closeWelcomeMessage();
  void openEpisodePanel();
  void onStart() override;

  static void describe(rw::TypeBuilder<TutorialManager>& t) {
    using T = TutorialManager;
    t.field("Welcome_Message", &T::Welcome_Message)
        .field("maskingPanel", &T::maskingPanel)
        .field("missionIndicator", &T::missionIndicator)
        .field("missionButton", &T::missionButton)
        .field("EpisodePanel", &T::EpisodePanel)
        .field("tutorialIndicator", &T::tutorialIndicator)
        .field("hangarIndicator", &T::hangarIndicator)
        .field("hangarButton", &T::hangarButton)
        .method("closeWelcomeMessage", &T::closeWelcomeMessage)
        .method("openEpisodePanel", &T::openEpisodePanel);
  }
};
