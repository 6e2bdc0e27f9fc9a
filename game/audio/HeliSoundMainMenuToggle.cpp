/*
 * Touches the AudioSource only when the pages' visibility changes; isDone is true while the hidden
 * state is the one last handled.
 */
#include "game/audio/HeliSoundMainMenuToggle.h"

#include "engine/audio/AudioSource.h"
#include "game/audio/SoundSettings.h"

void HeliSoundMainMenuToggle::applySoundSetting() {
  if (auto* s = getComponent<rw::AudioSource>()) s->setEnabled(!soundMuted());
}

void HeliSoundMainMenuToggle::onStart() {
  applySoundSetting();
  // With a page already open, the next late update therefore applies the setting again.
  isDone = true;
}

void HeliSoundMainMenuToggle::onLateUpdate() {
  const bool shown = (mainbar && mainbar->activeInHierarchy()) ||
                     (HeliShopBar && HeliShopBar->activeInHierarchy());
  if (!shown && !isDone) {
    isDone = true;
    if (auto* s = getComponent<rw::AudioSource>()) s->setEnabled(false);
  } else if (shown && isDone) {
    isDone = false;
    applySoundSetting();
  }
}
