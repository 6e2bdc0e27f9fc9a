/*
 * Shows and hides the guide's objects by the IsTutorial key: 0 brings up the welcome at start, 1
 * opens the episodes directly, and other values clear the mask and mission pointers first.
 */
#include "game/frontend/TutorialManager.h"

#include "engine/store/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/frontend/MenuWidgets.h"
#include "game/frontend/ProfileKeys.h"

using menu::show;

void TutorialManager::onStart() {
  // A guide that is still alive keeps the slot.
  if (!instance) instance = this;
  if (rw::prefs().getInt(keys::IsTutorial) == 0) show(Welcome_Message, true);
}

void TutorialManager::closeWelcomeMessage() {
  show(Welcome_Message, false);
  show(maskingPanel, true);
  show(missionIndicator, true);
  show(missionButton, true);
}

void TutorialManager::openEpisodePanel() {
  if (rw::prefs().getInt(keys::IsTutorial) == 1) {
    show(EpisodePanel, true);
    if (rw::Object* p = EpisodePanel.get())
      if (rw::Image* bg = p->getComponent<rw::Image>()) bg->setEnabled(false);
    show(tutorialIndicator, false);
  } else {
    show(maskingPanel, false);
    show(missionIndicator, false);
    show(missionButton, false);
    show(EpisodePanel, true);
  }
}
