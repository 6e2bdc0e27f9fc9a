#pragma once
// On every one-shot copy: plays its source once and destroys the copy when the sound is over.
// With `shouldDestroy` (a pausable one-shot, set with the GameManager) it pauses while the
// mission is neither in play nor in the briefing and resumes from the same place afterwards.
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

class GameManager;

class AutoDestroySoundSource : public rw::Component {
  RW_COMPONENT(AutoDestroySoundSource)
 public:
  rw::Weak<rw::AudioSource> source;
  rw::Weak<GameManager> gamemanager;  // the scene's GameManager, for pausable one-shots
  bool shouldDestroy = false;         // follow the mission state
  bool isSoundResume = false;         // paused by this component

  // Hands over the GameManager; also sets shouldDestroy.
  void setGameManager(const rw::Weak<GameManager>& gm);

  void onStart() override;
  void onLateUpdate() override;

  static void describe(rw::TypeBuilder<AutoDestroySoundSource>& t) {
    t.field("source", &AutoDestroySoundSource::source)
        .field("shouldDestroy", &AutoDestroySoundSource::shouldDestroy)
        .field("isSoundResume", &AutoDestroySoundSource::isSoundResume);
  }
};
