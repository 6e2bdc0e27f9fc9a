/*
 * Starts the copy's source once, then checks it each late frame and destroys the copy when the
 * voice has ended.
 */
#include "game/audio/AutoDestroySoundSource.h"

#include "game/audio/SoundSettings.h"
#include "game/mission/MissionState.h"

void AutoDestroySoundSource::setGameManager(const rw::Weak<GameManager>& gm) {
  gamemanager = gm;
  shouldDestroy = true;
}

void AutoDestroySoundSource::onStart() {
  if (soundMuted()) {
    world().destroy(&object());
    return;
  }
  if (!source) source = getComponent<rw::AudioSource>();
  if (source) source->play();
}

void AutoDestroySoundSource::onLateUpdate() {
  // A voice paused below also reports not playing; isSoundResume keeps it from being taken for
  // finished.
  if (!source || (!source->isPlaying() && !isSoundResume)) {
    world().destroy(&object());
    return;
  }
  if (!shouldDestroy) return;
  // With no mission state to read, the sound counts as in play.
  const GameState state = missionState(gamemanager).value_or(GameState::GamePlay);
  if (state == GameState::GamePlay || state == GameState::GameStarting) {
    if (!source->isPlaying()) source->play();  // resumes a paused voice where it was
    isSoundResume = false;
  } else if (source->isPlaying()) {
    isSoundResume = true;
    source->pause();
  }
}
