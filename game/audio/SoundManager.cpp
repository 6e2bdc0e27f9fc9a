/*
 * Plays a scene's sounds in two ways: long-lived sources are started and stopped in place, and
 * positional sounds become copies of a template made by PlayOneShot. onStart takes a snapshot of
 * the settings, finds the player and mission and picks the gun clip; onUpdate then keeps music and
 * radio chatter in step with the scene and mission state. Chatter is a loop between onUpdate,
 * which schedules a delayed RandomSoundPlay, and that method, which plays one clip and clears the
 * IsRandmsnd mark so the next can be scheduled.
 */
#include "game/audio/SoundManager.h"

#include "engine/core/Log.h"
#include "engine/scene/Content.h"
#include "game/audio/AutoDestroySoundSource.h"
#include "game/audio/SoundSettings.h"
#include "game/frontend/DesktopSettings.h"
#include "game/mission/MissionState.h"

// [SECTION] Index: helpers, first-enabled step, per-frame step, chatter, cues, one-shots.

namespace {
constexpr int kMenuScene = 1;
constexpr int kMissionScene = 2;
constexpr const char* kOneShotTemplate = "Sounds/OneShotSource";

bool playing(const rw::Weak<rw::AudioSource>& s) { return s && s->isPlaying(); }

void stopIfPlaying(const rw::Weak<rw::AudioSource>& s) {
  if (playing(s)) s->stop();
}

// Leaves a running voice alone, so a cue repeated every frame does not restart its clip.
void playUnlessPlaying(const rw::Weak<rw::AudioSource>& s) {
  if (s && !s->isPlaying()) s->play();
}

// The mission flight controller's pick of the gun sound, read through its described fields so
// this file does not depend on the player code.
bool bulletShootSoundIndexOf(const rw::Object& player, int& out) {
  // Each missing link (type, component, field, integer value) returns false with `out` untouched,
  // so the caller keeps the index it already had.
  const rw::TypeInfo* type = rw::Registry::find("HeliController");
  if (!type) return false;
  const rw::Component* c = player.getComponent(*type);
  if (!c) return false;
  const rw::FieldInfo* f = type->field("bulletShootSoundIndex");
  if (!f) return false;
  const rw::Json v = f->write(c);
  if (!v.is_number_integer()) return false;
  out = v.get<int>();
  return true;
}
}  // namespace

// [SECTION] First-enabled step
void SoundManager::onStart() {
  IsShouldPlayBGMusic = true;
  if (rw::AudioSource* music = BgMusic.get()) music->music = true;
  DesktopSettings::applyAudio(world());
  loadedScene = world().activeSceneIndex();
  // This snapshot steers onUpdate, while the cues call soundMuted() themselves each time.
  soundOn = !soundMuted();
  // Replaces whatever value the scene gave the field; RandomSoundPlay may later turn it off when
  // the clips run out.
  ShouldPlayRandomSound = radioChatterOn();
  player = world().findWithTag("Player");
  gameManager = findMission(world());
  if (loadedScene != kMenuScene) {
    if (player) bulletShootSoundIndexOf(*player, IndexBulletShootSound);
    if (!BulletShootSound.empty() && BulletFireSnd) {
      const int n = static_cast<int>(BulletShootSound.size());
      // The list is not empty here, so n - 1 is a valid index. With 3 clips, an index of 5 becomes
      // 2 and -1 becomes 0.
      if (IndexBulletShootSound < 0 || IndexBulletShootSound >= n) {
        rw::log::warn("SoundManager: gun sound {} out of range 0..{}, using the nearest",
                      IndexBulletShootSound, n - 1);
        IndexBulletShootSound = std::clamp(IndexBulletShootSound, 0, n - 1);
      }
      BulletFireSnd->clip = BulletShootSound[IndexBulletShootSound];
    }
  }
  // RandomSoundPlay erases from this working copy; GamePlayRandomSounds stays whole for a refill.
  RndmSoundList = GamePlayRandomSounds;
  // A template set by the scene wins; if the load fails too, PlayOneShot returns null and the
  // positional cues stay silent.
  if (!audioSource)
    if (rw::Object* t = rw::loadTemplate(kOneShotTemplate)) audioSource = t;
}

// [SECTION] Per-frame step
void SoundManager::onUpdate() {
  if (soundOn) {
    if (loadedScene == kMissionScene) {
      if (IsShouldPlayBGMusic) {
        if (BgMusic && !BgMusic->isPlaying()) {
          BgMusic->loop = true;
          BgMusic->play();
        }
      } else if (playing(BgMusic)) {
        BgMusic->loop = false;
        BgMusic->stop();
      }

      // Runs down only in the mission scene with soundOn set. It may end slightly below zero,
      // which the cues' "> 0" tests accept as expired.
      if (NiceShotSoundDelay > 0) NiceShotSoundDelay -= time().deltaTime();

      if (!ShouldPlayRandomSound) {
        if (RandomSoundSource) RandomSoundSource->object().setActive(false);
      } else if (RandomSoundSource) {
        // A missing mission state counts as paused here, so chatter stays quiet without a mission.
        const GameState state = missionState(gameManager).value_or(GameState::GamePause);
        if (state == GameState::GamePlay || state == GameState::GameStarting) {
          rw::Object& o = RandomSoundSource->object();
          if (!o.activeSelf()) o.setActive(true);
          // IsRandmsnd marks a call that is already pending. Without it, every silent frame of the
          // 1 to 3 second wait would schedule another clip.
          if (!RandomSoundSource->isPlaying() && !IsRandmsnd) {
            IsRandmsnd = true;
            RandomSoundPlayDelay = world().random(rw::World::RandomStream::Effects).range(1.f, 3.f);
            invoke("RandomSoundPlay", RandomSoundPlayDelay);
          }
        } else {
          // Only the voice stops; a call already scheduled is not cancelled here.
          stopIfPlaying(RandomSoundSource);
        }
      }
    }
  } else if (loadedScene == kMissionScene) {
    stopIfPlaying(BgMusic);
  }

  // The menu scene keeps its music going from here and, unlike the mission branch, does not set
  // the loop flag.
  if (loadedScene == kMenuScene) {
    if (soundOn)
      playUnlessPlaying(BgMusic);
    else
      stopIfPlaying(BgMusic);
  }
}

// [SECTION] Radio chatter
void SoundManager::RandomSoundPlay() {
  // The list runs empty after each clip has been drawn once; it is then refilled if repetition is
  // on, or chatter ends.
  if (RndmSoundList.empty()) {
    if (ShouldRepeatRndmSoundArray && !GamePlayRandomSounds.empty()) {
      RndmSoundList = GamePlayRandomSounds;
    } else {
      // Also the end of an empty list with repetition on: nothing to say, so chatter stops.
      ShouldPlayRandomSound = false;
      // Clearing the mark lets onUpdate schedule again if ShouldPlayRandomSound is turned back on
      // later.
      IsRandmsnd = false;
      if (RandomSoundSource) RandomSoundSource->object().setActive(false);
      return;
    }
  }
  // Indexing relies on range leaving out its upper bound: with 3 clips, i is 0, 1 or 2. The list
  // cannot be empty at this point.
  const int i = world()
                    .random(rw::World::RandomStream::Effects)
                    .range(0, static_cast<int>(RndmSoundList.size()));
  if (RandomSoundSource) {
    RandomSoundSource->loop = false;
    RandomSoundSource->clip = RndmSoundList[i];
    RandomSoundSource->play();
  }
  // Opens the way for the next call, though onUpdate still waits until this clip has stopped
  // playing.
  IsRandmsnd = false;
  // Must follow the clip assignment, as i refers to the list before the erase.
  RndmSoundList.erase(RndmSoundList.begin() + i);
}

void SoundManager::playRandomSounds() {}

// [SECTION] Cues
void SoundManager::PlayBGMusic() {
  if (soundMuted()) {
    stopIfPlaying(BgMusic);
    return;
  }
  if (BgMusic && !BgMusic->isPlaying()) {
    BgMusic->loop = true;
    BgMusic->play();
  }
}

void SoundManager::PlayButtonSound() {
  if (!soundMuted()) playUnlessPlaying(buttonclick);
}

void SoundManager::PlayTypingSound() {
  if (!soundMuted()) playUnlessPlaying(typeclick);
}

void SoundManager::PlayBulletFireSound() {
  if (soundMuted() || !BulletFireSnd) return;
  // All shots share this one source, so it is stopped first and each shot cuts off the one before.
  BulletFireSnd->stop();
  BulletFireSnd->play();
}

void SoundManager::PlayBombFireSound() {
  if (!soundMuted() && BombFireSound) BombFireSound->play();
}

void SoundManager::PlayMissileFireSound(int aa) {
  if (soundMuted()) return;
  switch (aa) {
    case 11:
      playUnlessPlaying(MissileFireSoundFast);
      break;
    case 12:
      playUnlessPlaying(MissileFireSoundMedium);
      break;
    case 13:
      playUnlessPlaying(MissileFireSoundSlow);
      break;
    case 1:
      stopIfPlaying(MissileFireSoundFast);
      break;
    case 2:
      stopIfPlaying(MissileFireSoundMedium);
      break;
    case 3:
      stopIfPlaying(MissileFireSoundSlow);
      break;
    default:
      break;
  }
}

void SoundManager::PlayMissileAlertSound(int aaa) {
  if (aaa == 1 && !soundMuted())
    playUnlessPlaying(MissileAlertSnd);
  else
    stopIfPlaying(MissileAlertSnd);
}

void SoundManager::PlayHeliAlarmSound(bool IsSoundPlay) {
  if (soundMuted()) return;  // a playing alarm keeps playing
  // An absent state compares unequal to GamePlay, so without a mission the alarm counts as out of
  // play.
  const bool inPlay = missionState(gameManager) == GameState::GamePlay;
  // Asking again while the alarm sounds in play matches neither branch and changes nothing. Out of
  // play, even a request to sound it stops it.
  if (IsSoundPlay && HeliAlarmSound && !HeliAlarmSound->isPlaying() && inPlay)
    HeliAlarmSound->play();
  else if (!IsSoundPlay || !inPlay)
    stopIfPlaying(HeliAlarmSound);
}

void SoundManager::PlayNiceShotSound(rw::Vec3 position) {
  // The delay is shared with PlayTargetDestroyedSound, so either cue silences both: after this one
  // sets 4, a target destroyed 3 seconds later makes no sound.
  if (soundMuted() || NiceShotSoundDelay > 0) return;
  NiceShotSoundDelay = 4;
  PlayOneShot(NiceShotSound, position, 0.5f, 1.f, "Nice Shot Sound Source", true);
}

void SoundManager::PlayTargetDestroyedSound(rw::Vec3 position) {
  if (soundMuted() || NiceShotSoundDelay > 0) return;
  // Set before PlayOneShot, so the wait begins even if no copy could be made.
  NiceShotSoundDelay = 4.5f;
  const float pitch = world().random(rw::World::RandomStream::Effects).range(0.65f, 1.f);
  PlayOneShot(TargetDestroyedSound, position, 0.1f, pitch, "Target Destroyed Sound Source", true);
}

void SoundManager::PlayBulletHitSound(rw::Vec3 position) {
  if (soundMuted()) return;
  auto& r = world().random(rw::World::RandomStream::Effects);
  // Drawing in separate statements fixes which random number goes to pitch and which to volume; as
  // call arguments, their order would be unspecified.
  const float pitch = r.range(0.65f, 2.f);
  const float volume = r.range(0.15f, 0.4f);
  PlayOneShot(BulletHitSound, position, volume, pitch);
}

void SoundManager::PlayEnemyMissileFireSound(rw::Vec3 position) {
  if (soundMuted()) return;
  auto& r = world().random(rw::World::RandomStream::Effects);
  const float pitch = r.range(0.7f, 1.f);
  const float volume = r.range(0.15f, 0.25f);
  PlayOneShot(EnemyMissileFireSound, position, volume, pitch);
}

void SoundManager::PlayArtillarySound(rw::Vec3 position) {
  if (soundMuted()) return;
  PlayOneShot(ArtillarySound, position,
              world().random(rw::World::RandomStream::Effects).range(0.15f, 0.4f), 1.f, {}, true);
}

void SoundManager::PlayBulletShootSound(rw::Vec3 position, float MinVol, float MaxVol) {
  if (soundMuted() || BulletShootSound.empty()) return;
  const int n = static_cast<int>(BulletShootSound.size());
  // Clamped again because the index is a public field, and onStart skips its own clamp in the menu
  // scene or when BulletFireSnd is unset.
  const int i = std::clamp(IndexBulletShootSound, 0, n - 1);
  auto& r = world().random(rw::World::RandomStream::Effects);
  const float volume = r.range(MinVol, MaxVol);
  const float pitch = r.range(0.65f, 1.3f);
  PlayOneShot(BulletShootSound[i], position, volume, pitch);
}

void SoundManager::PlayBlastSound(rw::Vec3 position) {
  if (soundMuted() || BlastSound.empty()) return;
  auto& r = world().random(rw::World::RandomStream::Effects);
  // The empty test above guarantees at least one clip to choose from.
  const rw::ClipRef& clip = BlastSound[r.range(0, static_cast<int>(BlastSound.size()))];
  const float volume = r.range(0.1f, 0.5f);
  const float pitch = r.range(0.65f, 2.f);
  PlayOneShot(clip, position, volume, pitch, "BlastSound");
}

void SoundManager::PlayMissilePassingSound(rw::Vec3 position) {
  if (soundMuted()) return;
  auto& r = world().random(rw::World::RandomStream::Effects);
  const float volume = r.range(0.2f, 0.8f);
  const float pitch = r.range(0.65f, 2.f);
  PlayOneShot(MissilePassingSound, position, volume, pitch);
}

void SoundManager::PlayBulletPassingSound(rw::Vec3 position) {
  if (soundMuted() || bulletPassingSound.empty()) return;
  auto& r = world().random(rw::World::RandomStream::Effects);
  const rw::ClipRef& clip =
      bulletPassingSound[r.range(0, static_cast<int>(bulletPassingSound.size()))];
  const float volume = r.range(0.5f, 1.f);
  const float pitch = r.range(0.65f, 2.f);
  PlayOneShot(clip, position, volume, pitch);
}

void SoundManager::PlaySupplyReceiveSound(rw::Vec3 position) {
  if (soundMuted()) return;
  PlayOneShot(SupplyReceiveSound, position, 1.f, 1.f, "SupplyReceiveSound");
}

void SoundManager::PlayEmptyGunSound(rw::Vec3 position) {
  // No mute test of its own: the copy's AutoDestroySoundSource removes it when muted. Pitch 0
  // holds the voice still, so this copy stays until the scene ends, as it always has.
  rw::Object* o = PlayOneShot(EmptyGunSound, position, 1.f, 0.f);
  (void)o;
}

// [SECTION] One-shots
rw::Object* SoundManager::PlayOneShot(const rw::ClipRef& clip, rw::Vec3 position, float volume,
                                      float pitch, const std::string& name, bool pausable) {
  if (!audioSource || clip.empty()) return nullptr;
  rw::Object* copy = world().instantiate(*audioSource, position, rw::Quat{1, 0, 0, 0});
  if (!copy) return nullptr;
  // The clip, volume and pitch need to be in place before the copy's AutoDestroySoundSource plays
  // the source in its onStart.
  if (auto* src = copy->getComponent<rw::AudioSource>()) {
    src->loop = false;
    src->clip = clip;
    src->volume = volume;
    src->pitch = pitch;
  }
  if (!name.empty()) copy->name = name;
  // Only these copies pause with the mission; others keep playing through a pause.
  if (pausable)
    if (auto* ad = copy->getComponent<AutoDestroySoundSource>()) ad->setGameManager(gameManager);
  // The copy destroys itself when its sound ends, so a caller should not hold this pointer across
  // frames.
  return copy;
}
