/*
 * Shapes the engine loop's volume and pitch from the controller's engine force during GamePlay and
 * stops it in other states. Stick boosts are set in the late update, so onUpdate applies them a
 * frame later.
 */
#include "game/player/HeliSounds.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "game/audio/SoundSettings.h"
#include "game/mission/GameManager.h"
#include "game/player/CustomJoyStick.h"
#include "game/player/HeliController.h"

void HeliSounds::onStart() {
  if (!source) source = getComponent<rw::AudioSource>();
  if (!controller)
    for (rw::Object* o = &object(); o && !controller; o = o->parent())
      controller = o->getComponent<HeliController>();
  gameManager_ = world().findObjectOfType<GameManager>();
  if (GameManager* gm = gameManager_.get()) joystick_ = gm->getComponent<CustomJoyStick>();
  // The mute setting is sampled once here; onUpdate tests only the flag.
  if (soundMuted()) {
    isSilent = true;
    if (rw::AudioSource* s = source.get()) s->setEnabled(false);
  }
}

void HeliSounds::onUpdate() {
  rw::AudioSource* s = source.get();
  const HeliController* hc = controller.get();
  if (isSilent || !s || !hc) return;
  const GameManager* gm = gameManager_.get();
  if (!gm || gm->CurrentGameState != GameManager::GameState::GamePlay) {
    if (s->isPlaying()) s->stop();
    return;
  }
  const float ratio = hc->GetEngineForceValue();
  s->loop = true;
  if (!s->isPlaying()) s->play();
  // Ratio 0.5 with the stick pushed gives 0.5 * (0.2 + 0.3) = 0.25; ratio 0 is silent while the
  // loop keeps running.
  s->volume = ratio * (VolumeVal + (ratio < 0.4f ? 0.15f : 0.3f));
  s->pitch = ratio + hc->accelerationSpeed + PitchValue + 0.1f;
}

void HeliSounds::onLateUpdate() {
  const CustomJoyStick* j = joystick_.get();
  const bool pushed = j && (std::fabs(j->Horizontal) >= 0.2f || std::fabs(j->Vertical) >= 0.2f);
  PitchValue = pushed ? 0.5f : 0;
  VolumeVal = pushed ? 0.2f : 0;
}
