#include "game/audio/AutoDestroySoundSource.h"

#include "game/audio/SoundManager.h"
#include "game/mission/GameManager.h"

void AutoDestroySoundSource::setGameManager(GameManager* gm) {
  gamemanager = gm;
  shouldDestroy = true;
}

void AutoDestroySoundSource::onStart() {
  if (SoundManager::muted()) {
    world().destroy(&object());
    return;
  }
  if (!source) source = getComponent<rw::AudioSource>();
  if (source) source->play();
}

void AutoDestroySoundSource::onLateUpdate() {
  if (!source || (!source->isPlaying() && !isSoundResume)) {
    world().destroy(&object());
    return;
  }
  if (!shouldDestroy) return;
  const auto state = gamemanager ? gamemanager->CurrentGameState : GameManager::GameState::GamePlay;
  if (state == GameManager::GameState::GamePlay || state == GameManager::GameState::GameStarting) {
    if (!source->isPlaying()) source->play();  // resumes a paused voice where it was
    isSoundResume = false;
  } else if (source->isPlaying()) {
    isSoundResume = true;
    source->pause();
  }
}
